// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "remminaimporter.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include "ssh/sshroute.h"
#include "ssh/sshsessionstore.h"

namespace {

// Undoes the escapes of a key-file string value (\s \n \t \r \\). Anything else stays as
// written, so a hand-made Windows-style path such as C:\keys\id survives.
QString unescape(const QString &value)
{
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString result;
    result.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(i + 1);
        switch (next.unicode()) {
        case 's':
            result += QLatin1Char(' ');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        case '\\':
            result += QLatin1Char('\\');
            break;
        default:
            result += c;
            result += next;
            break;
        }
        ++i;
    }
    return result;
}

// The keys of the [remmina] section as plain text. Remmina writes GLib key files: no
// quoting, and commas are ordinary characters (an INI reader would split "ls -la, pwd").
QHash<QString, QString> readProfile(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inSection = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        QString line = QString::fromUtf8(raw);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        int start = 0;
        while (start < line.size() && line.at(start).isSpace())
            ++start;
        line = line.mid(start);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.trimmed() == QLatin1String("[remmina]");
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (!inSection || equals < 0)
            continue;
        QString value = line.mid(equals + 1);
        start = 0;
        while (start < value.size() && value.at(start).isSpace())
            ++start;
        keys.insert(line.left(equals).trimmed(), unescape(value.mid(start)));
    }
    return keys;
}

// The SSH tunnel a profile goes through, as one jump host; none when the profile states none.
// One that could not be passed to ssh safely is kept, so the profile is refused for it rather
// than imported as a direct connection.
QStringList tunnelHop(const QHash<QString, QString> &keys)
{
    if (keys.value(QStringLiteral("ssh_tunnel_enabled")).trimmed() != QLatin1String("1"))
        return {};
    QString host;
    int port = 0;
    splitHostPort(keys.value(QStringLiteral("ssh_tunnel_server")).trimmed(), &host, &port);
    if (host.isEmpty())
        return {};
    QString hop = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port > 0)
        hop += QLatin1Char(':') + QString::number(port);
    const QString user = keys.value(QStringLiteral("ssh_tunnel_username")).trimmed();
    if (!user.isEmpty())
        hop = user + QLatin1Char('@') + hop;
    return {hop};
}

bool readCandidate(const QString &path, SSHSession &session)
{
    const QHash<QString, QString> keys = readProfile(path);
    if (keys.value(QStringLiteral("protocol")).toUpper() != QLatin1String("SSH"))
        return false;
    session = SSHSession();
    session.name = keys.value(QStringLiteral("name"));
    int port = 0;
    splitHostPort(keys.value(QStringLiteral("server")), &session.host, &port);
    if (port)
        session.port = port;
    session.username = keys.value(QStringLiteral("username"));
    const QString key = keys.value(QStringLiteral("ssh_privatekey"));
    if (!key.isEmpty()) {
        session.identityFile = key;
        session.authMethod = QStringLiteral("key");
    }
    session.startupCommand = keys.value(QStringLiteral("exec"));
    session.jumpHosts = tunnelHop(keys);
    return !session.host.isEmpty();
}

} // namespace

RemminaImporter::RemminaImporter(const SSHSessionStore &store) : store(store) {}

QVector<SSHSession> RemminaImporter::candidates(const QString &directory,
                                                QVector<SSHImportLeftOut> *leftOut) const
{
    QStringList directories;
    if (directory.isEmpty())
        directories << QDir::homePath() + QStringLiteral("/.local/share/remmina")
                    << QDir::homePath() + QStringLiteral("/.remmina");
    else
        directories << directory;

    QVector<SSHSession> candidates;
    for (const QString &path : qAsConst(directories)) {
        const QDir dir(path);
        if (!dir.exists())
            continue;
        const QStringList files = dir.entryList({QStringLiteral("*.remmina")}, QDir::Files, QDir::Unsorted);
        for (const QString &name : files) {
            SSHSession session;
            if (!readCandidate(dir.filePath(name), session))
                continue;
            const QString problem = SSHRoute::destinationError(session);
            if (problem.isEmpty())
                candidates.append(session);
            else if (leftOut)
                leftOut->append({session.name.isEmpty() ? name : session.name, problem});
        }
    }
    return store.withoutStored(candidates);
}
