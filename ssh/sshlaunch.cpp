// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshlaunch.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>

#include "ssh/sshconfig.h"
#include "ssh/sshextraoptions.h"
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
    const SSHConnectValues &was = s.imported;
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
    SSHConnectValues added;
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
QStringList aliasArguments(const SSHSession &s, const QString &defaultIdentityFile,
                           QString *problem = nullptr)
{
    const SSHConnectValues &was = s.imported;
    QStringList args;
    if (s.host != was.host) {
        if (!isPlainWord(s.host)) {
            if (problem)
                *problem = QStringLiteral("ssh cannot take the new host on top of the alias");
            return {};
        }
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
        SSHConnectValues jumps;
        jumps.jumpHosts = s.jumpHosts;
        const QStringList route = SSHRoute::routeArguments(jumps);
        args << (route.isEmpty() ? QStringList{QStringLiteral("-J"), QStringLiteral("none")} : route);
    }
    if (!aliasForwardArguments(s, args)) {
        if (problem)
            *problem = QStringLiteral("a forward from ~/.ssh/config was removed while others stay");
        return {};
    }
    if (s.forwardAgent != was.forwardAgent)
        args << (s.forwardAgent ? QStringLiteral("-A") : QStringLiteral("-a"));

    if (s.identitiesOnly != was.identitiesOnly)
        args << option(QStringLiteral("IdentitiesOnly"),
                       s.identitiesOnly ? QStringLiteral("yes") : QStringLiteral("no"));
    if (s.connectTimeout > 0 && s.connectTimeout != was.connectTimeout)
        args << option(QStringLiteral("ConnectTimeout"), QString::number(s.connectTimeout));
    if (s.serverAliveInterval > 0 && s.serverAliveInterval != was.serverAliveInterval)
        args << option(QStringLiteral("ServerAliveInterval"), QString::number(s.serverAliveInterval));

    args << SSHExtraOptions::arguments(s);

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

// The arguments of a session that connects by its address, every value of its own on the line.
QStringList addressArguments(const SSHSession &s, const QString &defaultIdentityFile)
{
    QStringList args;
    if (hasOwnPort(s.port))
        args << QStringLiteral("-p") << QString::number(s.port);

    // A password session never offers keys: the agent's and the default ones would use up the
    // server's MaxAuthTries before the password prompt is reached. A key session that names its
    // own key offers that key alone, for the same reason (once, when imported with that option).
    const QString key = s.identityFile.isEmpty() ? defaultIdentityFile : s.identityFile;
    if (s.authMethod == QLatin1String("password")) {
        args << passwordOnlyArguments();
    } else if (!key.isEmpty()) {
        args << QStringLiteral("-i") << homeExpanded(key);
        if (s.authMethod == QLatin1String("key") && !s.identityFile.isEmpty() && !s.identitiesOnly)
            args << QStringLiteral("-o") << QStringLiteral("IdentitiesOnly=yes");
    }

    args << SSHRoute::routeArguments(s);
    if (s.identitiesOnly)
        args << option(QStringLiteral("IdentitiesOnly"), QStringLiteral("yes"));
    if (s.connectTimeout > 0)
        args << option(QStringLiteral("ConnectTimeout"), QString::number(s.connectTimeout));
    if (s.serverAliveInterval > 0)
        args << option(QStringLiteral("ServerAliveInterval"), QString::number(s.serverAliveInterval));
    args << SSHExtraOptions::arguments(s);

    appendDestination(args, s.username.isEmpty() ? s.host : s.username + QLatin1Char('@') + s.host,
                      s.startupCommand);
    return args;
}

// A folder ssh takes in ControlPath as it is: no token (%), quote, space or control character.
bool isPlainFolder(const QString &folder)
{
    return folder.startsWith(QLatin1Char('/')) && std::all_of(folder.begin(), folder.end(), [](QChar c) {
               return c.isLetterOrNumber() || c == QLatin1Char('/') || c == QLatin1Char('.') ||
                      c == QLatin1Char('_') || c == QLatin1Char('-');
           });
}

// What the remote shell runs first in a pane that starts in `folder`, then the login shell in
// its place. The folder is single-quoted for the remote shell, which parses the command.
QString startInFolder(const QString &folder)
{
    QString quoted = folder;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QStringLiteral("cd -- '") + quoted + QStringLiteral("' 2>/dev/null; exec \"$SHELL\" -l");
}

} // namespace

QString sshControlPath(const SSHSession &destination, const QString &controlFolder)
{
    // What the master logs in with: a session edited since, or another session to the same
    // server, gets a master of its own.
    const SSHSession &d = destination;
    const QStringList identity{d.id,
                               d.host,
                               QString::number(d.port ? d.port : 22),
                               d.username,
                               d.sshAlias,
                               d.identityFile,
                               d.authMethod,
                               d.jumpHosts.join(QLatin1Char(',')),
                               QString::number(d.forwardAgent),
                               QString::number(d.identitiesOnly)};
    const QByteArray hash =
        QCryptographicHash::hash(identity.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256).toHex();
    return controlFolder + QLatin1Char('/') + QString::fromLatin1(hash.left(16));
}

QString sshAliasProblem(const SSHSession &session, const SSHConfig &userConfig)
{
    if (session.sshAlias.isEmpty())
        return QString();
    if (!SSHConfig::isDestinationHost(session.sshAlias) || !userConfig.namesHost(session.sshAlias))
        return QStringLiteral("~/.ssh/config no longer names \u201C%1\u201D").arg(session.sshAlias);
    QString problem;
    aliasArguments(session, QString(), &problem);
    return problem;
}

SSHLaunch sshLaunch(const SSHSession &destination, const SSHLaunchDefaults &defaults,
                    const SSHConfig &userConfig)
{
    SSHSession session = destination;
    const bool ownForwards = !session.localForwards.isEmpty() || !session.remoteForwards.isEmpty() ||
                             !session.dynamicForwards.isEmpty();
    if (defaults.withoutForwards) {
        session.localForwards.clear();
        session.remoteForwards.clear();
        session.dynamicForwards.clear();
    }
    // An imported session whose alias is gone from ~/.ssh/config would only have ssh look up
    // the alias as a host name and fail; it goes to its address as the session holds it.
    const bool throughAlias = !session.sshAlias.isEmpty() && SSHConfig::isDestinationHost(session.sshAlias) &&
                              userConfig.namesHost(session.sshAlias);
    // What ssh's configuration gives the destination ssh is handed, with the user named on
    // its command line.
    const SSHHostOptions configured =
        throughAlias
            ? userConfig.resolve(session.sshAlias,
                                 session.username != session.imported.username ? session.username : QString())
            : userConfig.resolve(session.host, session.username);
    const auto configSets = [&configured](const QString &keyword) {
        return configured.contains(keyword) || configured.uncertain.contains(keyword);
    };
    // Without a timeout a host that never answers leaves the terminal blank for minutes, and
    // without keep-alives a dead connection is noticed only when typed into; but the user's
    // own configuration knows its hosts better than a program-wide default.
    if (session.connectTimeout <= 0 && !configSets(QStringLiteral("connecttimeout")))
        session.connectTimeout = std::max(0, defaults.connectTimeout);
    if (session.serverAliveInterval <= 0 && !configSets(QStringLiteral("serveraliveinterval")))
        session.serverAliveInterval = std::max(0, defaults.serverAliveInterval);
    // A control character would end the command early on the remote side.
    const bool plainRemoteFolder = defaults.remoteFolder.startsWith(QLatin1Char('/')) &&
                                   std::none_of(defaults.remoteFolder.begin(), defaults.remoteFolder.end(),
                                                [](QChar c) { return c.category() == QChar::Other_Control; });
    if (session.startupCommand.isEmpty() && plainRemoteFolder && !configSets(QStringLiteral("remotecommand")))
        session.startupCommand = startInFolder(defaults.remoteFolder);

    // The remote command travels only inside the argument vector, so no shell ever parses the
    // session's fields.
    const auto connectionArguments = [&](const SSHSession &s) {
        const QStringList viaAlias = throughAlias ? aliasArguments(s, defaults.identityFile) : QStringList();
        return viaAlias.isEmpty() ? addressArguments(s, defaults.identityFile) : viaAlias;
    };
    SSHLaunch launch;
    launch.arguments = connectionArguments(session);
    const bool forwards = ownForwards || configSets(QStringLiteral("localforward")) ||
                          configSets(QStringLiteral("remoteforward")) ||
                          configSets(QStringLiteral("dynamicforward"));
    // Every further pane, duplicate, reconnect and transfer rides the first one's login. The
    // user's own multiplexing for the host is left as it is.
    if (defaults.controlPersist > 0 && isPlainFolder(defaults.controlFolder) &&
        !configSets(QStringLiteral("controlmaster")) && !configSets(QStringLiteral("controlpath"))) {
        const QStringList sharing =
            option(QStringLiteral("ControlMaster"), QStringLiteral("auto")) +
            option(QStringLiteral("ControlPath"), sshControlPath(destination, defaults.controlFolder)) +
            option(QStringLiteral("ControlPersist"),
                   QString::number(defaults.controlPersist) + QLatin1Char('s'));
        launch.arguments = sharing + launch.arguments;
        // The master may outlive the pane, and would hold its ports as long.
        if (forwards && !defaults.withoutForwards) {
            SSHSession withoutCommand = session;
            withoutCommand.startupCommand.clear();
            launch.cancelForwards = QStringList{QStringLiteral("-O"), QStringLiteral("cancel")} + sharing +
                                    connectionArguments(withoutCommand);
        }
    }
    // A command run without a terminal cannot be interactive (top, sudo, tmux), so it gets one
    // unless the configuration says how to decide that.
    if (!session.startupCommand.isEmpty() && !defaults.withoutTerminal &&
        !configSets(QStringLiteral("requesttty")))
        launch.arguments.prepend(QStringLiteral("-t"));
    // Splits of a session leave its forwards to its first pane, whose ports they would take.
    const QStringList clearForwards = option(QStringLiteral("ClearAllForwardings"), QStringLiteral("yes"));
    if (defaults.withoutForwards && forwards && !launch.arguments.contains(clearForwards.last()))
        launch.arguments = clearForwards + launch.arguments;
    return launch;
}
