// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "startup/instanceserver.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Takes requests on a local socket and answers them from the event loop. listen() sets up the
// socket and its notifier; acceptConnections() gives each peer the guard admits a Connection with
// a notifier and a timer of its own. readFrom() gathers bytes until they decode to a request,
// calls the handler and sends its reply. Each connection ends in finish(), either directly or
// through drop(), which also reports why.
struct InstanceServer::Connection
{
    int fd = -1;
    // Kept because the guard counts connections by process and needs it again on release.
    pid_t pid = 0;
    QSocketNotifier *notifier = nullptr;
    QTimer *deadline = nullptr;
    QByteArray received;
};

InstanceServer::InstanceServer(QObject *parent) : QObject(parent) {}

InstanceServer::~InstanceServer()
{
    // finish() takes the connection out of the list, which is what ends this loop.
    while (!connections.isEmpty())
        finish(connections.first());
    if (listener < 0)
        return;
    delete notifier;
    ::close(listener);
    // Only our own socket is taken away: a Kelvora that started while this one hung owns
    // the path now.
    struct stat now;
    const QByteArray name = QFile::encodeName(socketPath);
    if (::lstat(name.constData(), &now) == 0 && now.st_dev == socketDevice && now.st_ino == socketInode)
        ::unlink(name.constData());
}

bool InstanceServer::listen(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An object listens once: a second call fails and leaves the first socket alone. The name must
    // also leave room for its closing NUL.
    if (listener >= 0 || name.size() >= int(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(name.constData());
    // Only this user may connect; the folder is private as well.
    const mode_t oldMask = ::umask(0077);
    // bind creates the socket file with the mask applied. The mask belongs to the whole process,
    // so the old one is put back straight after, whether or not bind worked.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::umask(oldMask);
    struct stat made;
    // The file's device and inode are noted now, for the destructor to compare before it removes
    // the path.
    if (!bound || ::listen(fd, 16) != 0 || ::lstat(name.constData(), &made) != 0) {
        ::close(fd);
        return false;
    }
    // Members are set only once each step has worked, so after a failure the object still counts
    // as not listening.
    listener = fd;
    socketPath = path;
    socketDevice = made.st_dev;
    socketInode = made.st_ino;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &InstanceServer::acceptConnections);
    return true;
}

void InstanceServer::acceptConnections()
{
    // Takes the waiting connections until the guard has no more to give. For the two refusals the
    // guard has already closed the descriptor, so only the report is left to do here.
    for (;;) {
        const ConnectionGuard::Next next = guard.next(listener, notifier);
        if (next.verdict == ConnectionGuard::Verdict::None)
            return;
        if (next.verdict == ConnectionGuard::Verdict::OtherUser) {
            emit dropped(QStringLiteral("a process of another user"));
            continue;
        }
        if (next.verdict == ConnectionGuard::Verdict::TooMany) {
            emit dropped(QStringLiteral("too many connections"));
            continue;
        }
        const int fd = next.fd;
        auto *connection = new Connection;
        connection->fd = fd;
        connection->pid = next.pid;
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection->notifier, &QSocketNotifier::activated, this,
                [this, connection] { readFrom(connection); });
        // A peer that connects and says nothing must not hold a place for ever.
        connection->deadline = new QTimer(this);
        connection->deadline->setSingleShot(true);
        connect(connection->deadline, &QTimer::timeout, this,
                [this, connection] { drop(connection, QStringLiteral("no request in time")); });
        // Started once and not again when bytes arrive, so it limits the whole request: a peer
        // sending one byte a second is still dropped after five seconds.
        connection->deadline->start(requestTimeoutMs);
        connections.append(connection);
    }
}

void InstanceServer::readFrom(Connection *connection)
{
    char buffer[4096];
    // Reads until the socket has nothing more for now, and decodes only then.
    for (;;) {
        const ssize_t got = ::recv(connection->fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The peer has to keep its sending side open until it has the reply: an end of stream
        // found here drops the connection even if the bytes before it made a whole request.
        if (got <= 0) {
            drop(connection, QStringLiteral("closed before a whole request"));
            // drop() has deleted the connection, so it must not be touched after this.
            return;
        }
        connection->received.append(buffer, int(got));
        // Checked after each piece, so the buffer grows past the largest frame by no more than one
        // read.
        if (connection->received.size() > InstanceProtocol::headerSize + InstanceProtocol::maxPayload) {
            drop(connection, QStringLiteral("request too large"));
            return;
        }
    }
    InstanceRequest request;
    switch (InstanceProtocol::decodeRequest(connection->received, &request)) {
    case InstanceProtocol::Decoded::Incomplete:
        // The bytes stay in the connection and the notifier calls again when more arrive; the
        // deadline keeps running.
        return;
    case InstanceProtocol::Decoded::Malformed:
        drop(connection, QStringLiteral("malformed request"));
        return;
    case InstanceProtocol::Decoded::Complete:
        break;
    }
    // The handler may open windows: nothing more is read from this peer meanwhile.
    connection->notifier->setEnabled(false);
    // Without a handler the default reply goes out: refused, with an empty message.
    InstanceReply reply;
    if (handler)
        reply = handler(request);
    // The reply is a few hundred bytes into an empty socket buffer: one send takes it all.
    const QByteArray bytes = InstanceProtocol::encodeReply(reply);
    // A partial send counts as a failure too, since nothing here would send the rest later.
    if (::send(connection->fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size()) {
        drop(connection, QStringLiteral("the reply could not be sent"));
        return;
    }
    finish(connection);
}

void InstanceServer::drop(Connection *connection, const QString &reason)
{
    finish(connection);
    // Reported after finish(), so a slot finds the connection's place already free.
    emit dropped(reason);
}

// The one place where a connection is taken down. It must run once for each, as it closes the
// descriptor, gives the guard's place back and deletes the object; the caller's pointer is dead
// afterwards.
void InstanceServer::finish(Connection *connection)
{
    connections.removeOne(connection);
    // Both are deleted later: either may be the one whose signal is being delivered.
    connection->notifier->setEnabled(false);
    connection->notifier->deleteLater();
    // Stopped right away, so that the timeout cannot fire for a deleted connection before the
    // timer itself is gone.
    connection->deadline->stop();
    connection->deadline->deleteLater();
    ::close(connection->fd);
    guard.release(connection->pid);
    delete connection;
}
