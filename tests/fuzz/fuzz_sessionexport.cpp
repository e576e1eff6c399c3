// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// A sessions export from another machine, imported whole into a store that already holds
// records with the same ids: afterwards no two records share an id, every imported session
// is in a group that exists or in none, and each gives a safe ssh command line.
#include <QSet>

#include "fuzzsupport.h"
#include "ssh/sshsessionexchange.h"
#include "ssh/sshsessionstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzHome home;
    const QString file = home.reset(QStringLiteral("export.json"), data, size);
    SSHSessionExport content;
    QString error;
    if (!SSHSessionExchange::readExport(file, &content, &error))
        return 0;
    SSHSessionStore store(home.configDir() + QStringLiteral("/ssh_sessions.json"));
    SSHGroup group;
    group.id = QStringLiteral("g-000000000001");
    store.addGroup(group);
    SSHSession held;
    held.id = QStringLiteral("s-000000000001");
    held.host = QStringLiteral("held");
    store.addSession(held);
    SSHSessionExchange exchange(store);
    exchange.importSessions(content, exchange.importCandidates(content));

    QSet<QString> groupIds, sessionIds;
    for (const SSHGroup &g : store.groups()) {
        if (g.id.isEmpty() || groupIds.contains(g.id))
            __builtin_trap();
        groupIds.insert(g.id);
    }
    for (const SSHSession &s : store.sessions()) {
        if (s.id.isEmpty() || sessionIds.contains(s.id) ||
            (!s.groupId.isEmpty() && !groupIds.contains(s.groupId)))
            __builtin_trap();
        sessionIds.insert(s.id);
        checkSshArguments(launchArguments(s));
    }
    return 0;
}
