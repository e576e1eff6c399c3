// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Import of the Host blocks of an OpenSSH client configuration.
#include "sshsessionstore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Reads the Host blocks as candidates, in file order; pattern blocks are skipped.
QVector<SSHSession> readHostBlocks(QFile &file)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QVector<SSHSession> candidates;
    SSHSession current;
    bool open = false;
    const auto finish = [&] {
        if (open)
            candidates.append(current);
    };

    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch gap = whitespace.match(line);
        if (!gap.hasMatch())
            continue;
        const QString keyword = line.left(gap.capturedStart()).toLower();
        const QString value = line.mid(gap.capturedEnd()).trimmed();

        if (keyword == QLatin1String("host")) {
            finish();
            current = SSHSession();
            open = !value.contains(QLatin1Char('*')) && !value.contains(QLatin1Char('?'));
            if (open)
                current.name = value;
        } else if (!open) {
            continue;
        } else if (keyword == QLatin1String("hostname")) {
            current.host = value;
        } else if (keyword == QLatin1String("port")) {
            bool ok = false;
            const int port = value.toInt(&ok, 10);
            current.port = ok ? port : 0;
        } else if (keyword == QLatin1String("user")) {
            current.username = value;
        } else if (keyword == QLatin1String("identityfile")) {
            current.identityFile = value;
            current.authMethod = QStringLiteral("key");
        }
    }
    finish();
    return candidates;
}

} // namespace

QVector<SSHSession> SSHSessionStore::importFromSSHConfig(const QString &path) const
{
    QFile file(path.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh/config") : path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QVector<SSHSession> candidates = readHostBlocks(file);
    // A block without HostName connects to its alias, as `ssh alias` would; with several
    // aliases on the Host line, to the first.
    for (SSHSession &candidate : candidates) {
        if (candidate.host.isEmpty())
            candidate.host = candidate.name.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    }
    return withoutStored(candidates);
}
