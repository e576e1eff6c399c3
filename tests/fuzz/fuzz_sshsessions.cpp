// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// ssh_sessions.json as found on disk: load, every query, the ssh command line of every
// session, and one change, after which the file must be valid and must still hold every
// session it held before (or a copy of the unusable file must exist).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzzsupport.h"
#include "settings/jsonfile.h"
#include "ssh/sshsessionstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzHome home;
    const QString path = home.reset(QStringLiteral("ssh_sessions.json"), data, size);
    SSHSessionStore store(path);
    const int before = store.sessions().size();
    for (const SSHSession &session : store.sessions()) {
        (void)session.displayName();
        checkSshArguments(launchArguments(session));
        checkSshArguments(launchArguments(session, QStringLiteral("~/.ssh/id_ed25519")));
        (void)store.session(session.id);
        (void)store.sessionsInGroup(session.groupId);
    }
    for (const SSHGroup &group : store.groups())
        (void)store.group(group.id);
    (void)store.ungroupedSessions();

    SSHSession added;
    added.host = QStringLiteral("example.test");
    store.addSession(added);

    const JsonFile::ReadResult written = JsonFile::read(path);
    if (written.status != JsonFile::Status::Ok)
        __builtin_trap();
    if (written.object.value(QStringLiteral("sessions")).toArray().size() != before + 1)
        __builtin_trap();
    if (store.sessions().size() != before + 1)
        __builtin_trap();
    const bool wasObject =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size))).isObject();
    if (!wasObject && QDir(home.configDir()).entryList({QStringLiteral("ssh_sessions.json.bad-*")}).isEmpty())
        __builtin_trap();
    return 0;
}
