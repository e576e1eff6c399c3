// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshconfigimporter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>

#include <unistd.h>

#include "ssh/sshconfig.h"
#include "ssh/sshroute.h"
#include "ssh/sshsessionstore.h"

namespace {

bool isNone(const QString &value)
{
    return value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

QString localHostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}

// ssh's tokens for IdentityFile and RemoteCommand, for the destination as resolved so far.
QHash<QChar, QString> tokensFor(const SSHHostOptions &options, const SSHSession &session,
                                const QString &alias)
{
    const QString localUser = SSHConfig::localUserName();
    const QString host = session.host.toLower();
    const QString remoteUser = session.username.isEmpty() ? localUser : session.username;
    const QString port = QString::number(session.port ? session.port : 22);
    const QString thisHost = localHostName();
    const QString keyAlias = options.value(QStringLiteral("hostkeyalias"));
    const QByteArray hash =
        QCryptographicHash::hash((thisHost + host + port + remoteUser).toUtf8(), QCryptographicHash::Sha1);
    return {
        {QLatin1Char('C'), QString::fromLatin1(hash.toHex())},
        {QLatin1Char('d'), QDir::homePath()},
        {QLatin1Char('h'), host},
        {QLatin1Char('i'), QString::number(getuid())},
        {QLatin1Char('k'), keyAlias.isEmpty() ? alias : keyAlias},
        {QLatin1Char('L'), thisHost.section(QLatin1Char('.'), 0, 0)},
        {QLatin1Char('l'), thisHost},
        {QLatin1Char('n'), alias},
        {QLatin1Char('p'), port},
        {QLatin1Char('r'), remoteUser},
        {QLatin1Char('u'), localUser},
    };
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
void takeRoute(const SSHHostOptions &options, SSHSession &session, QStringList &notes)
{
    const QString jump = options.value(QStringLiteral("proxyjump"));
    if (!jump.isEmpty() && !isNone(jump)) {
        const QStringList hops = SSHRoute::splitJumpHosts(jump);
        bool valid = true;
        for (const QString &hop : hops)
            valid = valid && SSHRoute::jumpHostError(hop).isEmpty();
        if (valid)
            session.jumpHosts = hops;
        else
            notes << QStringLiteral("ProxyJump \"%1\" not imported").arg(jump);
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
    if (!command.isEmpty() && !isNone(command) && session.jumpHosts.isEmpty())
        notes << QStringLiteral("ProxyCommand not imported");
}

// The options ssh takes from the file besides address and route.
void takeOptions(const SSHHostOptions &options, SSHSession &session)
{
    const QString identitiesOnly = options.value(QStringLiteral("identitiesonly")).toLower();
    session.identitiesOnly =
        identitiesOnly == QLatin1String("yes") || identitiesOnly == QLatin1String("true");
    session.connectTimeout =
        std::max(0, SSHConfig::parseTime(options.value(QStringLiteral("connecttimeout"))));
    session.serverAliveInterval =
        std::max(0, SSHConfig::parseTime(options.value(QStringLiteral("serveraliveinterval"))));
}

// Says which values a `Match exec` block could have set instead, in the file's spelling.
QString uncertainNote(const SSHHostOptions &options)
{
    static const std::pair<const char *, const char *> names[] = {
        {"hostname", "HostName"},
        {"user", "User"},
        {"port", "Port"},
        {"identityfile", "IdentityFile"},
        {"proxyjump", "ProxyJump"},
        {"proxycommand", "ProxyCommand"},
        {"localforward", "LocalForward"},
        {"remoteforward", "RemoteForward"},
        {"dynamicforward", "DynamicForward"},
        {"forwardagent", "ForwardAgent"},
        {"remotecommand", "RemoteCommand"},
        {"identitiesonly", "IdentitiesOnly"},
        {"connecttimeout", "ConnectTimeout"},
        {"serveraliveinterval", "ServerAliveInterval"},
    };
    QStringList uncertain;
    for (const auto &name : names) {
        if (options.uncertain.contains(QLatin1String(name.first)))
            uncertain << QLatin1String(name.second);
    }
    if (uncertain.isEmpty())
        return QString();
    return QStringLiteral("A Match exec block, not run on import, may set %1 otherwise")
        .arg(uncertain.join(QStringLiteral(", ")));
}

// What `ssh <alias>` would use, as a session that connects through the alias.
SSHSession candidateFor(const SSHConfig &config, const QString &alias)
{
    const SSHHostOptions options = config.resolve(alias);
    SSHSession session;
    session.name = alias;
    session.sshAlias = alias;
    const QString hostName = options.value(QStringLiteral("hostname"));
    session.host =
        hostName.isEmpty() ? alias : SSHConfig::expandTokens(hostName, {{QLatin1Char('h'), alias}});
    if (options.contains(QStringLiteral("port"))) {
        bool ok = false;
        const int port = options.value(QStringLiteral("port")).toInt(&ok, 10);
        session.port = ok && port > 0 && port <= 65535 ? port : 0;
    }
    session.username = options.value(QStringLiteral("user"));
    const QHash<QChar, QString> tokens = tokensFor(options, session, alias);
    // A leading "~" of the identity stays for the connect step to expand.
    const QString identity = options.value(QStringLiteral("identityfile"));
    // A host that takes no key is a password host, whatever IdentityFile a wider block names.
    if (options.value(QStringLiteral("pubkeyauthentication")).toLower() == QLatin1String("no")) {
        session.authMethod = QStringLiteral("password");
    } else if (!identity.isEmpty()) {
        session.identityFile = SSHConfig::expandTokens(identity, tokens);
        session.authMethod = QStringLiteral("key");
    }
    // ssh runs a RemoteCommand as it runs a command given on its command line.
    const QString command = options.value(QStringLiteral("remotecommand"));
    if (!isNone(command))
        session.startupCommand = SSHConfig::expandTokens(command, tokens);
    QStringList notes;
    takeRoute(options, session, notes);
    takeOptions(options, session);
    const QString uncertain = uncertainNote(options);
    if (!uncertain.isEmpty())
        notes << uncertain;
    session.importNote = notes.join(QLatin1Char('\n'));
    session.imported = session.connectValues();
    return session;
}

// What makes two sessions run the same ssh: address, identity, route and command.
QString connectKey(const SSHSession &session)
{
    const QStringList parts{session.host,
                            QString::number(session.port ? session.port : 22),
                            session.username,
                            session.identityFile,
                            session.startupCommand,
                            session.jumpHosts.join(QLatin1Char(',')),
                            session.localForwards.join(QLatin1Char(' ')),
                            session.remoteForwards.join(QLatin1Char(' ')),
                            session.dynamicForwards.join(QLatin1Char(' ')),
                            session.forwardAgent ? QStringLiteral("A") : QString()};
    return parts.join(QChar(0));
}

} // namespace

SSHConfigImporter::SSHConfigImporter(const SSHSessionStore &store) : store(store) {}

QVector<SSHSession> SSHConfigImporter::candidates(const QString &path,
                                                  QVector<SSHImportLeftOut> *leftOut) const
{
    const SSHConfig config(path.isEmpty() ? SSHConfig::userConfigPath() : path);
    // Already saved is a stored session of the same name that runs the same thing; another
    // way to the same host is offered.
    QHash<QString, QVector<QString>> storedByName;
    for (const SSHSession &session : store.sessions())
        storedByName[session.name].append(connectKey(session));
    QVector<SSHImportLeftOut> left;
    QVector<SSHSession> offered;
    QSet<QString> seen;
    // Every alias of a Host line is a session of its own; one named in several lines is
    // offered once. Patterns only add to the hosts they match.
    for (const QStringList &patterns : config.hostLines()) {
        for (const QString &pattern : patterns) {
            if (seen.contains(pattern) || pattern.startsWith(QLatin1Char('!')) ||
                pattern == QLatin1String("*"))
                continue;
            seen.insert(pattern);
            if (!SSHConfig::isConcreteAlias(pattern)) {
                left.append({pattern, QStringLiteral("a pattern: it adds settings to the hosts it matches")});
                continue;
            }
            if (!SSHConfig::isDestinationHost(pattern)) {
                left.append({pattern, QStringLiteral("ssh does not take this name as a host")});
                continue;
            }
            SSHSession candidate = candidateFor(config, pattern);
            const QString problem = SSHRoute::destinationError(candidate);
            if (!problem.isEmpty()) {
                left.append({pattern, problem});
                continue;
            }
            const auto stored = storedByName.constFind(candidate.name);
            if (stored != storedByName.constEnd()) {
                if (stored->contains(connectKey(candidate))) {
                    left.append(
                        {candidate.name, QStringLiteral("already saved as '%1'").arg(candidate.name)});
                    continue;
                }
                const QString note =
                    QStringLiteral("A saved session is named '%1' too and connects differently")
                        .arg(candidate.name);
                candidate.importNote +=
                    (candidate.importNote.isEmpty() ? QString() : QStringLiteral("\n")) + note;
            }
            offered.append(candidate);
        }
    }
    if (leftOut)
        *leftOut = left;
    return offered;
}
