// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Import of the Host lines of an OpenSSH client configuration, each with what ssh would use.
#include "sshsessionstore.h"

#include <QDir>
#include <QSet>

#include <unistd.h>

#include "ssh/sshconfig.h"
#include "ssh/sshroute.h"

namespace {

// The identity as ssh would open it for this destination; a leading "~" stays for the
// connect step to expand.
QString identityFor(const SSHHostOptions &options, const SSHSession &session, const QString &alias)
{
    const QString identity = options.value(QStringLiteral("identityfile"));
    if (identity.isEmpty())
        return QString();
    const QString localUser = SSHConfig::localUserName();
    const QString remoteUser = session.username.isEmpty() ? localUser : session.username;
    return SSHConfig::expandTokens(identity,
                                   {
                                       {QLatin1Char('d'), QDir::homePath()},
                                       {QLatin1Char('u'), localUser},
                                       {QLatin1Char('h'), session.host.toLower()},
                                       {QLatin1Char('r'), remoteUser},
                                       {QLatin1Char('p'), QString::number(session.port ? session.port : 22)},
                                       {QLatin1Char('n'), alias},
                                       {QLatin1Char('i'), QString::number(getuid())},
                                   });
}

// ssh_config writes forwards as "port host:hostport" (two arguments) or "[bind:]port"; the
// command line joins them with ":". Entries Kelvora cannot pass on safely are left out.
QStringList forwardsFor(const SSHHostOptions &options, const QString &keyword, SSHRoute::ForwardKind kind)
{
    QStringList specs;
    for (const QStringList &arguments : options.all(keyword)) {
        const QString spec = arguments.join(QLatin1Char(':'));
        if (SSHRoute::forwardError(kind, spec).isEmpty() && !specs.contains(spec))
            specs << spec;
    }
    return specs;
}

// The route ssh would take: ProxyJump ("none" means a direct connection), forwards, agent.
void takeRoute(const SSHHostOptions &options, SSHSession &session)
{
    const QString jump = options.value(QStringLiteral("proxyjump"));
    if (!jump.isEmpty() && jump.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
        const QStringList hops = SSHRoute::splitJumpHosts(jump);
        bool valid = true;
        for (const QString &hop : hops)
            valid = valid && SSHRoute::jumpHostError(hop).isEmpty();
        if (valid)
            session.jumpHosts = hops;
        else
            session.importNote = QStringLiteral("ProxyJump \"%1\" not imported").arg(jump);
    }
    session.localForwards =
        forwardsFor(options, QStringLiteral("localforward"), SSHRoute::ForwardKind::Local);
    session.remoteForwards =
        forwardsFor(options, QStringLiteral("remoteforward"), SSHRoute::ForwardKind::Remote);
    session.dynamicForwards =
        forwardsFor(options, QStringLiteral("dynamicforward"), SSHRoute::ForwardKind::Dynamic);
    session.forwardAgent =
        options.value(QStringLiteral("forwardagent")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    // ssh uses the first of ProxyJump and ProxyCommand it meets; a command is never run or kept.
    const QString command = options.value(QStringLiteral("proxycommand"));
    if (!command.isEmpty() && command.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0 &&
        session.jumpHosts.isEmpty())
        session.importNote = QStringLiteral("ProxyCommand not imported");
}

SSHSession candidateFor(const SSHConfig &config, const QStringList &aliases)
{
    const QString &alias = aliases.first();
    const SSHHostOptions options = config.resolve(alias);
    SSHSession session;
    session.name = aliases.join(QLatin1Char(' '));
    const QString hostName = options.value(QStringLiteral("hostname"));
    session.host =
        hostName.isEmpty() ? alias : SSHConfig::expandTokens(hostName, {{QLatin1Char('h'), alias}});
    if (options.contains(QStringLiteral("port"))) {
        bool ok = false;
        const int port = options.value(QStringLiteral("port")).toInt(&ok, 10);
        session.port = ok && port > 0 && port <= 65535 ? port : 0;
    }
    session.username = options.value(QStringLiteral("user"));
    session.identityFile = identityFor(options, session, alias);
    if (!session.identityFile.isEmpty())
        session.authMethod = QStringLiteral("key");
    takeRoute(options, session);
    return session;
}

} // namespace

QVector<SSHSession> SSHSessionStore::importFromSSHConfig(const QString &path) const
{
    const SSHConfig config(path.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh/config") : path);
    QVector<SSHSession> candidates;
    QSet<QString> seen;
    for (const QStringList &patterns : config.hostLines()) {
        QStringList aliases;
        for (const QString &pattern : patterns) {
            if (SSHConfig::isConcreteAlias(pattern))
                aliases << pattern;
        }
        // An alias named in several blocks is offered once, with the first line that names it.
        if (aliases.isEmpty() || seen.contains(aliases.first()))
            continue;
        for (const QString &alias : qAsConst(aliases))
            seen.insert(alias);
        candidates.append(candidateFor(config, aliases));
    }
    return withoutStored(candidates);
}
