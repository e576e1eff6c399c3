// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsession.h"

#include <QDir>
#include <QUuid>

#include "ssh/sshroute.h"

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

    args << SSHRoute::routeArguments(*this);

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

void splitHostPort(const QString &text, QString *host, int *port)
{
    *host = text;
    *port = 0;
    const auto readPort = [](const QString &digits, int *value) {
        bool ok = false;
        const int number = digits.isEmpty() ? -1 : digits.toInt(&ok, 10);
        if (!ok || number < 0 || number > 65535 || !digits.at(0).isDigit())
            return false;
        *value = number;
        return true;
    };
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return;
        const QString rest = text.mid(close + 1);
        int number = 0;
        if (rest.isEmpty() || (rest.startsWith(QLatin1Char(':')) && readPort(rest.mid(1), &number))) {
            *host = text.mid(1, close - 1);
            *port = number;
        }
        return;
    }
    const int colon = text.indexOf(QLatin1Char(':'));
    // No colon, or more than one (an IPv6 address): all host. A leading one leaves no host.
    if (colon < 0 || text.indexOf(QLatin1Char(':'), colon + 1) >= 0)
        return;
    int number = 0;
    if (readPort(text.mid(colon + 1), &number)) {
        *host = text.left(colon);
        *port = number;
    }
}

SSHSession sessionForDestination(const QString &text)
{
    SSHSession session;
    QString rest = text.trimmed();
    // A host never holds "@", a user name may.
    const int at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        session.username = rest.left(at);
        rest = rest.mid(at + 1);
    }
    int port = 0;
    splitHostPort(rest, &session.host, &port);
    if (port)
        session.port = port;
    return session;
}

QString generateId(const QString &prefix)
{
    const QString hex = QUuid::createUuid().toString(QUuid::Id128);
    return prefix + QLatin1Char('-') + hex.left(12).toLower();
}
