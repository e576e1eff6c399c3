// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "startup/instanceclient.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Waits until `fd` is ready for `events`; false when the deadline passed first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    // A signal that interrupts the poll starts another round with the time left worked out anew,
    // so repeated signals cannot stretch the wait.
    for (;;) {
        pollfd entry{fd, events, 0};
        // poll takes a negative timeout as endless, so the value is kept at zero or above.
        const int ready = ::poll(&entry, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        // Errors and hang-ups count as ready too; the send or recv that follows then reports them.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Owns the descriptor, so each early return in send() closes it.
class Socket
{
public:
    Socket() : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    const int fd;
};

} // namespace

// One deadline covers connecting, writing and reading together. Each empty result returned here is
// NoAnswer, the default outcome.
InstanceClient::Result InstanceClient::send(const QString &path, const InstanceRequest &request,
                                            int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    Socket socket;
    // The name must be shorter than sun_path: the zeroed byte left after it ends the string.
    if (socket.fd < 0 || name.size() >= int(sizeof(address.sun_path)))
        return {};
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));

    // A local connect either succeeds at once or finds the listener's queue full (a hung
    // instance), which is tried again until the deadline.
    while (::connect(socket.fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        // A missing socket file or one nobody listens on fails here at once, without using up the
        // timeout.
        if (errno != EAGAIN && errno != EINTR)
            return {};
        if (deadline.hasExpired())
            return {};
        // A descriptor of -1 is ignored by poll, which makes this a plain 20 ms pause between
        // attempts.
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 20);
    }

    const QByteArray bytes = InstanceProtocol::encodeRequest(request);
    int sent = 0;
    while (sent < bytes.size()) {
        if (!waitFor(socket.fd, POLLOUT, deadline))
            return {};
        const ssize_t done =
            ::send(socket.fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        // The socket does not block, so a send may take only part of the bytes or none; the loop
        // goes on from what was taken.
        if (done < 0 && errno != EAGAIN && errno != EINTR)
            return {};
        if (done > 0)
            sent += int(done);
    }

    QByteArray received;
    for (;;) {
        InstanceReply reply;
        // Everything received so far is decoded again after each read; the first round sees an
        // empty buffer, which is Incomplete.
        const InstanceProtocol::Decoded decoded = InstanceProtocol::decodeReply(received, &reply);
        if (decoded == InstanceProtocol::Decoded::Malformed)
            return {};
        if (decoded == InstanceProtocol::Decoded::Complete)
            return {reply.accepted ? Outcome::Accepted : Outcome::Refused, reply.message};
        if (!waitFor(socket.fd, POLLIN, deadline))
            return {};
        char buffer[4096];
        const ssize_t got = ::recv(socket.fd, buffer, sizeof(buffer), 0);
        // Zero bytes means the peer closed before a whole reply came.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return {};
        if (got > 0)
            received.append(buffer, int(got));
        if (received.size() > InstanceProtocol::headerSize + InstanceProtocol::maxPayload)
            return {};
    }
}
