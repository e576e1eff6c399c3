// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

class SessionTabManager;

// Reads and writes session.json, the open tabs of the last run. Holds no state.
class WorkspaceStore
{
public:
    static QString filePath();

    // Writes the manager's tabs to session.json.
    void save(const SessionTabManager *tabs) const;
    // Reopens the tabs listed in session.json; false (and nothing opened) when it lists none.
    bool restore(SessionTabManager *tabs) const;
};
