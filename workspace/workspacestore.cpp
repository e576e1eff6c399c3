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
    return JsonFile::write(filePath(), state.toJson());
}

WorkspaceState WorkspaceStore::load() const
{
    const JsonFile::ReadResult file = JsonFile::read(filePath());
    if (file.status == JsonFile::Status::Malformed)
        JsonFile::keepAside(filePath());
    if (file.status != JsonFile::Status::Ok)
        return WorkspaceState();
    return WorkspaceState::fromJson(file.object);
}
