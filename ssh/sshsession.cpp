// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsession.h"

#include <QDir>
#include <QUuid>

#include <algorithm>

#include "ssh/sshconfig.h"
#include "ssh/sshroute.h"

namespace {

// 0 and 22 both mean "ssh's default port".
bool hasOwnPort(int port)
{
    return port != 0 && port != 22;
}

QString homeExpanded(const QString &path)
{
    return path.startsWith(QLatin1String("~/")) ? QDir::homePath() + path.mid(1) : path;
}

QStringList option(const QString &keyword, const QString &value)
{
    return {QStringLiteral("-o"), keyword + QLatin1Char('=') + value};
}

// What makes ssh ask for a password and offer no key.
QStringList passwordOnlyArguments()
{
    return option(QStringLiteral("PreferredAuthentications"),
                  QStringLiteral("keyboard-interactive,password")) +
           option(QStringLiteral("PubkeyAuthentication"), QStringLiteral("no"));
}

// The destination and the remote command, last on the line.
void appendDestination(QStringList &args, const QString &destination, const QString &command)
{
    // ssh reads options again after the destination, so a host, user or command taken from
    // an imported file such as "-oProxyCommand=..." must be fenced off as plain operands.
    if (destination.startsWith(QLatin1Char('-')) || command.startsWith(QLatin1Char('-')))
        args << QStringLiteral("--");
    args << destination;
    if (!command.isEmpty())
        args << command;
}

// Whether ssh reads "Keyword=value" back as exactly `value`: it splits an -o text as a line
// of its configuration (quotes, escapes, "#" comments), so only a plain word passes unchanged.
bool isPlainWord(const QString &value)
{
    static const QString special = QStringLiteral("\"'\\");
    return !value.isEmpty() && !value.startsWith(QLatin1Char('-')) && !value.startsWith(QLatin1Char('#')) &&
           std::none_of(value.begin(), value.end(), [](QChar c) {
               return c.isSpace() || c.category() == QChar::Other_Control || special.contains(c);
           });
}

// The forwards of a session that connects through its alias, on top of those ssh's
// configuration sets: the ones the user added. A forward the user removed cannot be taken
// away alone (ssh's ClearAllForwardings clears the command line's too), so that works only
// when none is left; false when the forwards cannot be said on top of the configuration.
bool aliasForwardArguments(const SSHSession &s, QStringList &args)
{
    const SSHImportedValues &was = s.imported;
    const std::pair<const QStringList &, const QStringList &> lists[] = {
        {s.localForwards, was.localForwards},
        {s.remoteForwards, was.remoteForwards},
        {s.dynamicForwards, was.dynamicForwards}};
    bool removed = false;
    bool left = false;
    for (const auto &list : lists) {
        left = left || !list.first.isEmpty();
        for (const QString &forward : list.second)
            removed = removed || !list.first.contains(forward);
    }
    if (removed) {
        if (left)
            return false;
        args << option(QStringLiteral("ClearAllForwardings"), QStringLiteral("yes"));
        return true;
    }
    SSHSession added;
    const auto newOnes = [](const QStringList &now, const QStringList &before) {
        QStringList result;
        for (const QString &forward : now) {
            if (!before.contains(forward))
                result << forward;
        }
        return result;
    };
    added.localForwards = newOnes(s.localForwards, was.localForwards);
    added.remoteForwards = newOnes(s.remoteForwards, was.remoteForwards);
    added.dynamicForwards = newOnes(s.dynamicForwards, was.dynamicForwards);
    args << SSHRoute::routeArguments(added);
    return true;
}

// The arguments of a session that connects through its alias: the alias as the destination,
// so ssh applies exactly the blocks `ssh <alias>` would, and an override for every value the
// user has changed since the import. A value cleared since means "as ssh's configuration
// says", as it does for any session, except where clearing is itself a choice: no jump host
// (-J none), no agent forwarding (-a), no forwards, no remote command. Empty when a change
// cannot be said on top of the configuration; the session then connects by its address.
QStringList aliasArguments(const SSHSession &s, const QString &defaultIdentityFile)
{
    const SSHImportedValues &was = s.imported;
    QStringList args;
    if (s.host != was.host) {
        if (!isPlainWord(s.host))
            return {};
        args << option(QStringLiteral("HostName"),
                       QString(s.host).replace(QLatin1Char('%'), QLatin1String("%%")));
    }
    if ((s.port ? s.port : 22) != (was.port ? was.port : 22))
        args << QStringLiteral("-p") << QString::number(s.port ? s.port : 22);
    // A password session offers no keys through its alias either: the configuration's and the
    // agent's would use up the server's attempts before the password prompt.
    if (s.authMethod == QLatin1String("password"))
        args << passwordOnlyArguments();
    // ssh tries a key given with -i before those of its configuration.
    else if (!s.identityFile.isEmpty() && s.identityFile != was.identityFile)
        args << QStringLiteral("-i") << homeExpanded(s.identityFile);
    else if (s.identityFile.isEmpty() && was.identityFile.isEmpty() && !defaultIdentityFile.isEmpty())
        args << QStringLiteral("-i") << homeExpanded(defaultIdentityFile);

    if (s.jumpHosts != was.jumpHosts) {
        SSHSession jumps;
        jumps.jumpHosts = s.jumpHosts;
        const QStringList route = SSHRoute::routeArguments(jumps);
        args << (route.isEmpty() ? QStringList{QStringLiteral("-J"), QStringLiteral("none")} : route);
    }
    if (!aliasForwardArguments(s, args))
        return {};
    if (s.forwardAgent != was.forwardAgent)
        args << (s.forwardAgent ? QStringLiteral("-A") : QStringLiteral("-a"));

    if (s.identitiesOnly != was.identitiesOnly)
        args << option(QStringLiteral("IdentitiesOnly"),
                       s.identitiesOnly ? QStringLiteral("yes") : QStringLiteral("no"));
    if (s.connectTimeout > 0 && s.connectTimeout != was.connectTimeout)
        args << option(QStringLiteral("ConnectTimeout"), QString::number(s.connectTimeout));
    if (s.serverAliveInterval > 0 && s.serverAliveInterval != was.serverAliveInterval)
        args << option(QStringLiteral("ServerAliveInterval"), QString::number(s.serverAliveInterval));

    // ssh refuses a command of its own next to a RemoteCommand of the configuration.
    QString command;
    if (s.startupCommand != was.startupCommand) {
        args << option(QStringLiteral("RemoteCommand"), QStringLiteral("none"));
        command = s.startupCommand;
    }
    QString destination = s.sshAlias;
    if (!s.username.isEmpty() && s.username != was.username)
        destination.prepend(s.username + QLatin1Char('@'));
    appendDestination(args, destination, command);
    return args;
}

} // namespace

QString SSHSession::displayName() const
{
    if (!name.isEmpty())
        return name;
    QString text;
    if (!username.isEmpty())
        text = username + QLatin1Char('@');
    // An IPv6 address goes in brackets where a port follows, so the port reads as one.
    const bool bracket = hasOwnPort(port) && host.contains(QLatin1Char(':'));
    text += bracket ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (hasOwnPort(port))
        text += QLatin1Char(':') + QString::number(port);
    return text;
}

QStringList SSHSession::sshArguments(const QString &defaultIdentityFile) const
{
    if (!sshAlias.isEmpty() && SSHConfig::isDestinationHost(sshAlias)) {
        const QStringList args = aliasArguments(*this, defaultIdentityFile);
        if (!args.isEmpty())
            return args;
    }
    QStringList args;
    if (hasOwnPort(port))
        args << QStringLiteral("-p") << QString::number(port);

    // A password session never offers keys: the agent's and the default ones would use up the
    // server's MaxAuthTries before the password prompt is reached. A key session that names its
    // own key offers that key alone, for the same reason (once, when imported with that option).
    const QString key = identityFile.isEmpty() ? defaultIdentityFile : identityFile;
    if (authMethod == QLatin1String("password")) {
        args << passwordOnlyArguments();
    } else if (!key.isEmpty()) {
        args << QStringLiteral("-i") << homeExpanded(key);
        if (authMethod == QLatin1String("key") && !identityFile.isEmpty() && !identitiesOnly)
            args << QStringLiteral("-o") << QStringLiteral("IdentitiesOnly=yes");
    }

    args << SSHRoute::routeArguments(*this);
    if (identitiesOnly)
        args << option(QStringLiteral("IdentitiesOnly"), QStringLiteral("yes"));
    if (connectTimeout > 0)
        args << option(QStringLiteral("ConnectTimeout"), QString::number(connectTimeout));
    if (serverAliveInterval > 0)
        args << option(QStringLiteral("ServerAliveInterval"), QString::number(serverAliveInterval));

    appendDestination(args, username.isEmpty() ? host : username + QLatin1Char('@') + host, startupCommand);
    return args;
}

SSHImportedValues SSHSession::connectValues() const
{
    SSHImportedValues values;
    values.host = host;
    values.port = port;
    values.username = username;
    values.identityFile = identityFile;
    values.startupCommand = startupCommand;
    values.jumpHosts = jumpHosts;
    values.localForwards = localForwards;
    values.remoteForwards = remoteForwards;
    values.dynamicForwards = dynamicForwards;
    values.forwardAgent = forwardAgent;
    values.identitiesOnly = identitiesOnly;
    values.connectTimeout = connectTimeout;
    values.serverAliveInterval = serverAliveInterval;
    return values;
}

HostPortParts splitHostPortParts(const QString &text, bool withUser)
{
    HostPortParts parts;
    parts.hostPort = text;
    const int at = withUser ? text.lastIndexOf(QLatin1Char('@')) : -1;
    if (at >= 0) {
        parts.hasUser = true;
        parts.user = text.left(at);
        parts.hostPort = text.mid(at + 1);
    }
    const QString &rest = parts.hostPort;
    parts.host = rest;
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            parts.shape = HostPortParts::Shape::UnclosedBracket;
            return parts;
        }
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) {
            parts.shape = HostPortParts::Shape::TextAfterBracket;
            return parts;
        }
        parts.shape = HostPortParts::Shape::Bracketed;
        parts.host = rest.mid(1, close - 1);
        parts.hasPort = !after.isEmpty();
        parts.port = after.mid(1);
        return parts;
    }
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return parts;
    if (rest.indexOf(QLatin1Char(':'), colon + 1) >= 0) {
        parts.shape = HostPortParts::Shape::BareIPv6;
        return parts;
    }
    parts.host = rest.left(colon);
    parts.hasPort = true;
    parts.port = rest.mid(colon + 1);
    return parts;
}

namespace {

// The host and port of a lenient reading: a port that is none (or a shape that is wrong)
// leaves the whole text as the host, and no port is 0.
void takeHostPort(const HostPortParts &parts, QString *host, int *port)
{
    *host = parts.hostPort;
    *port = 0;
    const bool usable =
        parts.shape == HostPortParts::Shape::Plain || parts.shape == HostPortParts::Shape::Bracketed;
    if (!usable)
        return;
    int number = 0;
    if (parts.hasPort) {
        bool ok = false;
        number = parts.port.isEmpty() ? -1 : parts.port.toInt(&ok, 10);
        if (!ok || number < 0 || number > 65535 || !parts.port.at(0).isDigit())
            return;
    }
    *host = parts.host;
    *port = number;
}

} // namespace

void splitHostPort(const QString &text, QString *host, int *port)
{
    takeHostPort(splitHostPortParts(text, false), host, port);
}

SSHSession sessionForDestination(const QString &text)
{
    SSHSession session;
    const HostPortParts parts = splitHostPortParts(text.trimmed());
    session.username = parts.user;
    int port = 0;
    takeHostPort(parts, &session.host, &port);
    if (port)
        session.port = port;
    return session;
}

QString generateId(const QString &prefix)
{
    const QString hex = QUuid::createUuid().toString(QUuid::Id128);
    return prefix + QLatin1Char('-') + hex.left(12).toLower();
}
