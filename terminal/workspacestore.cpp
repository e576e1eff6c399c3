// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "workspacestore.h"

#include <QJsonArray>

#include "settings/jsonfile.h"
#include "settings/settings.h"
#include "terminal/sessiontabmanager.h"

QString WorkspaceStore::filePath()
{
    return Settings::configDir() + QStringLiteral("/session.json");
}

void WorkspaceStore::save(const SessionTabManager *tabs) const
{
    JsonFile::write(filePath(), tabs->saveState());
}

bool WorkspaceStore::restore(SessionTabManager *tabs) const
{
    const JsonFile::ReadResult file = JsonFile::read(filePath());
    // The next close overwrites the file, so a damaged one is copied aside first.
    if (file.status == JsonFile::Status::Malformed)
        JsonFile::keepAside(filePath());
    if (file.status != JsonFile::Status::Ok)
        return false;
    if (file.object.value(QStringLiteral("tabs")).toArray().isEmpty())
        return false;
    tabs->restoreState(file.object);
    return true;
}
