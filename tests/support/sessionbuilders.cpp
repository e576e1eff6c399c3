// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "support/sessionbuilders.h"

#include "support/sshtestserver.h"

// Builds session and group records for tests from a few arguments. namedSession() and
// loginSession() both start from makeSession() and set further fields on the result, so a change
// there reaches them too.
SSHSession makeSession(const QString &id, const QString &groupId, const QString &host, const QString &user,
                       int port)
{
    SSHSession session;
    session.id = id;
    session.groupId = groupId;
    session.host = host;
    session.username = user;
    session.port = port;
    return session;
}

SSHGroup makeGroup(const QString &id, const QString &name, const QString &color, bool expanded)
{
    SSHGroup group;
    group.id = id;
    group.name = name;
    group.color = color;
    group.expanded = expanded;
    return group;
}

// The id stays empty, so a test that needs one sets it afterwards.
SSHSession namedSession(const QString &name, const QString &groupId)
{
    SSHSession session = makeSession(QString(), groupId, name + QStringLiteral(".example"));
    session.name = name;
    return session;
}

SSHSession loginSession(const SSHTestServer &server, const QString &command)
{
    // The port is read now and the key file is made by the server's start(), so start the server
    // before this call.
    SSHSession session = makeSession(QString(), QString(), server.host(), server.userName(), server.port());
    session.identityFile = server.userKeyPath();
    session.startupCommand = command;
    return session;
}
