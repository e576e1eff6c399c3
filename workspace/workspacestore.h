// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

#include "workspace/workspacestate.h"

// Reads and writes session.json, the open tabs of the last run. It holds only the tabs the last
// load left over (past WorkspaceState::maximumTerminals), which every save writes back.
class WorkspaceStore
{
public:
    static QString filePath();

    // Writes the state to session.json, followed by the tabs the last load left over (unless
    // the state brings its own). False when it could not be written; the failure is announced
    // through JsonFile::reporter().
    bool save(const WorkspaceState &state) const;
    // What session.json holds; no tabs when the file is missing or unusable. The next save
    // replaces the file, so a malformed one is copied aside first.
    WorkspaceState load();

private:
    QJsonArray leftOver;
};
