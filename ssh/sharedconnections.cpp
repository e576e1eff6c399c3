// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "ssh/sharedconnections.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>

#include <memory>
#include <sys/un.h>
#include <unistd.h>

#include "system/privatefolder.h"

namespace {

// A socket's name in the folder (a 16-character hash) and the temporary suffix ssh adds while
// it makes the socket (a dot and 16 characters).
constexpr int socketNameRoom = 1 + 16 + 17;

bool fitsSocket(const QByteArray &folder)
{
    return folder.size() + socketNameRoom < int(sizeof(sockaddr_un::sun_path));
}

// Makes a new private folder under `base`; empty when that cannot be had.
QString makeIn(const QByteArray &base)
{
    if (base.isEmpty() || !base.startsWith('/'))
        return QString();
    QByteArray name = base + "/kelvora-ssh-XXXXXX";
    if (!fitsSocket(name) || !mkdtemp(name.data()))
        return QString();
    const QString folder = QFile::decodeName(name);
    if (!PrivateFolder::check(folder)) {
        ::rmdir(name.constData());
        return QString();
    }
    return folder;
}

} // namespace

SharedConnections::~SharedConnections()
{
    closeAll();
}

QString SharedConnections::folder()
{
    if (!path.isEmpty() && PrivateFolder::check(path))
        return path;
    // $XDG_RUNTIME_DIR is the user's own and goes at logout; the temporary folder stands in
    // when it is missing, open to others, or too deep for a socket's path.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    path = PrivateFolder::check(QFile::decodeName(runtime)) ? makeIn(runtime) : QString();
    if (path.isEmpty())
        path = makeIn(QFile::encodeName(QDir::tempPath()));
    return path;
}

void SharedConnections::closeAll()
{
    if (path.isEmpty())
        return;
    const QString folder = path;
    path.clear();
    if (!PrivateFolder::check(folder))
        return;
    const QStringList sockets = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden);
    // All at once, and waited for together: the program is quitting. No configuration file
    // is read, so none of the user's Match blocks runs for this.
    std::vector<std::unique_ptr<QProcess>> exits;
    for (const QString &name : sockets) {
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QStringLiteral("ssh"),
                       {QStringLiteral("-F"), QStringLiteral("/dev/null"), QStringLiteral("-o"),
                        QStringLiteral("ControlPath=") + folder + QLatin1Char('/') + name,
                        QStringLiteral("-O"), QStringLiteral("exit"), QStringLiteral("kelvora-master")});
        exits.push_back(std::move(process));
    }
    const QDeadlineTimer deadline(3000);
    for (const auto &process : exits) {
        if (!process->waitForFinished(int(qMax<qint64>(0, deadline.remainingTime())))) {
            process->kill();
            process->waitForFinished(500);
        }
    }
    // A master that did not answer can no longer be reached once its socket is gone, and ends
    // by itself after its grace period.
    for (const QString &name : QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden))
        QFile::remove(folder + QLatin1Char('/') + name);
    QDir().rmdir(folder);
}
