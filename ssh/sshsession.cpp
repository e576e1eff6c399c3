// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsession.h"

#include <QDir>
#include <QUuid>

namespace {

// 0 and 22 both mean "ssh's default port".
bool hasOwnPort(int port)
{
    return port != 0 && port != 22;
}

} // namespace

QString SSHSession::displayName() const
{
    if (!name.isEmpty())
        return name;
    QString text;
    if (!username.isEmpty())
        text = username + QLatin1Char('@');
    text += host;
    if (hasOwnPort(port))
        text += QLatin1Char(':') + QString::number(port);
    return text;
}

QStringList SSHSession::sshArguments(const QString &defaultIdentityFile) const
{
    QStringList args;
    if (hasOwnPort(port))
        args << QStringLiteral("-p") << QString::number(port);

    QString key = identityFile.isEmpty() ? defaultIdentityFile : identityFile;
    if (!key.isEmpty()) {
        if (key.startsWith(QLatin1String("~/")))
            key = QDir::homePath() + key.mid(1);
        args << QStringLiteral("-i") << key;
    }

    const QString destination = username.isEmpty() ? host : username + QLatin1Char('@') + host;
    // ssh reads options again after the destination, so a host, user or command taken from
    // an imported file such as "-oProxyCommand=..." must be fenced off as plain operands.
    if (destination.startsWith(QLatin1Char('-')) || startupCommand.startsWith(QLatin1Char('-')))
        args << QStringLiteral("--");
    args << destination;
    if (!startupCommand.isEmpty())
        args << startupCommand;
    return args;
}

QString generateId(const QString &prefix)
{
    const QString hex = QUuid::createUuid().toString(QUuid::Id128);
    return prefix + QLatin1Char('-') + hex.left(12).toLower();
}
