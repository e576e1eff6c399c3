// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "workspace/workspacestore.h"

#include "settings/jsonfile.h"
#include "settings/settings.h"

QString WorkspaceStore::filePath()
{
    return Settings::configDir() + QStringLiteral("/session.json");
}

bool WorkspaceStore::save(const WorkspaceState &state) const
{
    // The state's own leftovers win over the stored ones; the two lists are never merged.
    if (!state.leftOver.isEmpty() || leftOver.isEmpty())
        return JsonFile::write(filePath(), state.toJson());
    WorkspaceState written = state;
    written.leftOver = leftOver;
    return JsonFile::write(filePath(), written.toJson());
}

WorkspaceState WorkspaceStore::load()
{
    // Cleared before the early return below, so a failed read can't leave an earlier load's tabs
    // for the next save to write.
    leftOver = QJsonArray();
    const JsonFile::ReadResult file = JsonFile::read(filePath());
    if (file.status == JsonFile::Status::Malformed)
        JsonFile::keepAside(filePath());
    if (file.status != JsonFile::Status::Ok)
        return WorkspaceState();
    const WorkspaceState state = WorkspaceState::fromJson(file.object);
    // Remembered here so that saving a state without leftovers doesn't drop these tabs.
    leftOver = state.leftOver;
    return state;
}
