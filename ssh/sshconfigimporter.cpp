// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Import of the Host lines of an OpenSSH client configuration, each with what ssh would use.
#include "sshsessionstore.h"

#include <QDir>
#include <QSet>

#include <unistd.h>

#include "ssh/sshconfig.h"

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
