// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "startup/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/un.h>
#include <unistd.h>

#include "startup/instanceserver.h"
#include "system/privatefolder.h"

QString SingleInstance::displayKey(const QString &platform, const QString &x11Display,
                                   const QString &waylandDisplay)
{
    QString key;
    if (platform == QLatin1String("xcb")) {
        if (x11Display.isEmpty())
            return QString();
        // ":0" and ":0.0" are the same display; the screen number does not matter.
        key = QStringLiteral("x11-") +
              QString(x11Display).remove(QRegularExpression(QStringLiteral("\\.\\d+$")));
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        key = QStringLiteral("wayland-") +
              (waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay);
    } else {
        return QString();
    }
    // A file name of its own, whatever the variable held (an absolute socket path, a host).
    return key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_")).left(64);
}

QString SingleInstance::socketPath(const QString &key, QString *problem)
{
    if (key.isEmpty())
        return QString();
    QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty() || !runtime.startsWith(QLatin1Char('/'))) {
        runtime = QDir::tempPath() + QStringLiteral("/kelvora-%1").arg(::getuid());
        // Anyone may make that name first in a shared temporary folder; a folder in our own
        // cache cannot be taken that way. It names the machine, as a home may be shared.
        if (!PrivateFolder::make(runtime)) {
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
            QDir().mkpath(cache);
            runtime = cache + QStringLiteral("/kelvora-run-") +
                      QSysInfo::machineHostName()
                          .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"))
                          .left(32);
            if (!PrivateFolder::make(runtime, problem))
                return QString();
        }
    }
    const QString folder = runtime + QStringLiteral("/kelvora-") + key;
    if (!PrivateFolder::make(folder, problem))
        return QString();
    const QString path = folder + QStringLiteral("/socket");
    if (QFile::encodeName(path).size() >= int(sizeof(sockaddr_un::sun_path))) {
        *problem = QStringLiteral("%1 is too long for a socket").arg(path);
        return QString();
    }
    return path;
}

SingleInstance::SingleInstance(const QString &socketPath) : path(socketPath)
{
    if (path.isEmpty())
        return;
    const QByteArray lockName = QFile::encodeName(path + QStringLiteral(".lock"));
    lockFd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        path.clear();
        return;
    }
    // Another launch holds it only while it asks and starts to listen. One that hangs in
    // between is waited for no longer than it would be asked.
    const QDeadlineTimer deadline(3000);
    while (::flock(lockFd, LOCK_EX | LOCK_NB) != 0 && !deadline.hasExpired())
        ::poll(nullptr, 0, 10);
}

SingleInstance::~SingleInstance()
{
    release();
}

InstanceClient::Result SingleInstance::handOver(const InstanceRequest &request, int timeoutMs) const
{
    if (path.isEmpty())
        return {};
    return InstanceClient::send(path, request, timeoutMs);
}

InstanceServer *SingleInstance::listen(QObject *parent)
{
    if (path.isEmpty())
        return nullptr;
    auto *server = new InstanceServer(parent);
    if (!server->listen(path)) {
        delete server;
        server = nullptr;
    }
    release();
    return server;
}

void SingleInstance::release()
{
    if (lockFd >= 0)
        ::close(lockFd);
    lockFd = -1;
}
