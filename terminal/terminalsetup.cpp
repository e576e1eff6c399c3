// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminalsetup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include "system/sessionbus.h"

void quietTerminalLibrary()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

QTermWidget::KeyboardCursorShape cursorShapeForStyle(const QString &style)
{
    if (style == QLatin1String("underline"))
        return QTermWidget::KeyboardCursorShape::UnderlineCursor;
    if (style == QLatin1String("bar"))
        return QTermWidget::KeyboardCursorShape::IBeamCursor;
    return QTermWidget::KeyboardCursorShape::BlockCursor;
}

QString findSshAgentSocket(const QString &searchDir)
{
    const uid_t uid = getuid();
    // Another user may plant entries under a shared folder. Links are never followed (the
    // target could be swapped later), and only a private folder of ours holding a socket of
    // ours is taken: anything else could be a relay into someone else's agent.
    auto isPrivateFolder = [uid](const QString &path) {
        struct stat info;
        return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
               info.st_uid == uid && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    };
    auto isOwnSocket = [uid](const QString &path) {
        struct stat info;
        return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
               info.st_uid == uid;
    };
    // Unsorted on purpose: the first match in directory order wins, and nothing more is listed.
    QDirIterator dirs(searchDir, {QStringLiteral("ssh-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    while (dirs.hasNext()) {
        const QString folder = dirs.next();
        if (!isPrivateFolder(folder))
            continue;
        QDirIterator entries(folder, {QStringLiteral("agent.*")},
                             QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            const QString entry = entries.next();
            if (isOwnSocket(entry))
                return entry;
        }
    }
    return QString();
}

namespace {

// Variables of ours that the terminal's programs must not inherit at all.
const QStringList droppedVariables{QStringLiteral("CLAUDECODE")};

bool isDropped(const QString &entry)
{
    for (const QString &name : droppedVariables) {
        if (entry.startsWith(name + QLatin1Char('=')))
            return true;
    }
    return false;
}

} // namespace

QStringList terminalEnvironment(const QStringList &inherited, const QString &agentSearchDir)
{
    QStringList environment;
    bool hasAgent = false;
    bool hasLang = false;
    for (const QString &entry : inherited) {
        if (entry.startsWith(QLatin1String("TERM=")) || entry.startsWith(QLatin1String("COLORTERM=")) ||
            isDropped(entry))
            continue;
        hasAgent = hasAgent || entry.startsWith(QLatin1String("SSH_AUTH_SOCK="));
        hasLang = hasLang || entry.startsWith(QLatin1String("LANG="));
        environment << entry;
    }
    environment << QStringLiteral("TERM=xterm-256color") << QStringLiteral("COLORTERM=truecolor");
    // The terminal inherits Kelvora's own environment whatever is left out here, so the guard
    // takes back what only keeps Kelvora from starting a bus: the programs get the user's.
    if (!SessionBus::ownEntry().isEmpty())
        environment << QStringLiteral("KELVORA_NO_BUS=1");
    if (!hasLang)
        environment << QStringLiteral("LANG=en_US.UTF-8");
    if (!hasAgent) {
        const QString socket = findSshAgentSocket(agentSearchDir);
        if (!socket.isEmpty())
            environment << QStringLiteral("SSH_AUTH_SOCK=") + socket;
    }
    return environment;
}

QStringList terminalCommand(const QString &program, const QStringList &args)
{
    QStringList command{QStringLiteral("/usr/bin/env")};
    for (const QString &name : droppedVariables)
        command << QStringLiteral("-u") << name;
    return command << program << args;
}
