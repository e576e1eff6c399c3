// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "secrets/askpassserver.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "system/privatefolder.h"

namespace {

// A request is a token and a prompt; anything longer is not from the helper.
constexpr int maxRequest = 16 * 1024;

// Where the folders are made: $XDG_RUNTIME_DIR when it is private, else the temporary folder.
QByteArray baseFolder()
{
    // An unset variable and a folder that fails the check both lead to the temporary folder. The
    // sweep and listen() both ask here, so they look in the same place.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !PrivateFolder::check(QFile::decodeName(runtime)))
        return QFile::encodeName(QDir::tempPath());
    return runtime;
}

// Whether `socketName` is a socket nobody listens on any more.
bool isDeadSocket(const QByteArray &socketName)
{
    struct stat info;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // lstat does not follow a symbolic link, so a link to a socket does not count. The length test
    // leaves room for the zero byte that ends the path.
    if (::lstat(socketName.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        size_t(socketName.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only a refused connection proves that nobody listens; after any other error the socket is
    // left alone. errno is read before close() can change it.
    const bool refused =
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

} // namespace

AskpassServer::AskpassServer(QObject *parent) : QObject(parent) {}

AskpassServer::~AskpassServer()
{
    // A copy of the ids, because drop() erases from the hash while this loop runs.
    const QList<quint64> ids = connections.keys();
    for (quint64 id : ids)
        drop(id);
    // The paths are set only when listen() succeeded. The socket goes first, since rmdir removes
    // only an empty folder.
    if (listenFd >= 0) {
        ::close(listenFd);
        QFile::remove(path);
        QDir().rmdir(folder);
    }
}

void AskpassServer::removeLeftovers()
{
    const QString base = QFile::decodeName(baseFolder());
    const QStringList names = QDir(base).entryList({QStringLiteral("kelvora-askpass-*")},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QString folder = base + QLatin1Char('/') + name;
        const QByteArray socketName = QFile::encodeName(folder + QStringLiteral("/socket"));
        // Both tests must pass before anything is deleted, so a folder whose server still accepts
        // connections stays.
        if (!PrivateFolder::check(folder) || !isDeadSocket(socketName))
            continue;
        ::unlink(socketName.constData());
        ::rmdir(QFile::encodeName(folder).constData());
    }
}

bool AskpassServer::listen(QString *error)
{
    // A repeated call succeeds and keeps the existing socket, so a path already handed out stays
    // valid.
    if (listenFd >= 0)
        return true;
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    removeLeftovers();
    const QByteArray base = baseFolder();
    // mkdtemp makes a new folder, mode 0700, under a name nobody could have taken before.
    QByteArray name = base + "/kelvora-askpass-XXXXXX";
    // mkdtemp writes the chosen letters over the X's in place, so from here on `name` holds the
    // real folder.
    if (!mkdtemp(name.data()))
        return fail(QStringLiteral("cannot create a private folder in %1: %2")
                        .arg(QFile::decodeName(base), QString::fromLocal8Bit(std::strerror(errno))));
    if (!PrivateFolder::check(QFile::decodeName(name))) {
        rmdir(name.constData());
        return fail(QStringLiteral("%1 is not private").arg(QFile::decodeName(name)));
    }
    const QByteArray socketName = name + "/socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs a closing zero byte as well, so one exactly as long as sun_path is refused
    // too. The new folder is removed again, as on each later failure.
    if (size_t(socketName.size()) >= sizeof(address.sun_path)) {
        rmdir(name.constData());
        return fail(QStringLiteral("the socket path %1 is too long").arg(QFile::decodeName(socketName)));
    }
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The order matters: bind creates the socket file, chmod narrows it to its owner, and only
    // then does listen let anyone connect.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        chmod(socketName.constData(), 0600) != 0 || ::listen(fd, 16) != 0) {
        // The reason is saved first, because the cleanup calls below may overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        unlink(socketName.constData());
        rmdir(name.constData());
        return fail(QStringLiteral("cannot listen on %1: %2").arg(QFile::decodeName(socketName), why));
    }
    // The members are set only once every step has succeeded, so the destructor and a second call
    // never meet a half-made server.
    listenFd = fd;
    folder = QFile::decodeName(name);
    path = QFile::decodeName(socketName);
    listenNotifier = new QSocketNotifier(listenFd, QSocketNotifier::Read, this);
    connect(listenNotifier, &QSocketNotifier::activated, this, &AskpassServer::acceptConnections);
    return true;
}

void AskpassServer::acceptConnections()
{
    for (;;) {
        // The folder already keeps others out; the kernel's word on the peer settles it.
        const ConnectionGuard::Next next = guard.next(listenFd, listenNotifier);
        if (next.verdict == ConnectionGuard::Verdict::None)
            return;
        // A connection that is not admitted gets no entry, and the loop goes on to the next one
        // waiting.
        if (next.verdict != ConnectionGuard::Verdict::Admitted)
            continue;
        // Ids only count up, so a late answer to a dropped request finds nothing instead of
        // reaching a newer connection.
        const quint64 id = nextId++;
        Connection &connection = connections[id];
        connection.fd = next.fd;
        connection.pid = next.pid;
        connection.notifier = new QSocketNotifier(next.fd, QSocketNotifier::Read, this);
        // The handlers capture the id and look it up again, since a reference into the hash may
        // not outlive later inserts and erases.
        connect(connection.notifier, &QSocketNotifier::activated, this, [this, id] { readFrom(id); });
        connection.deadline = new QTimer(this);
        connection.deadline->setSingleShot(true);
        connect(connection.deadline, &QTimer::timeout, this, [this, id] { drop(id); });
        // Runs from acceptance and is not restarted by reads, so sending a little at a time does
        // not extend the 5000 ms.
        connection.deadline->start(requestTimeoutMs);
    }
}

void AskpassServer::readFrom(quint64 id)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(it->fd, buffer, sizeof(buffer));
        if (got > 0) {
            it->input.append(buffer, int(got));
            // The limit covers token, newline and prompt together: 16384 bytes pass, one more
            // drops the connection.
            if (it->input.size() > maxRequest) {
                drop(id);
                return;
            }
        } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            // Not the end of the request: what has arrived stays in `input`, and the notifier
            // calls again when there is more to read.
            return;
        } else if (got < 0) {
            drop(id);
            return;
        } else {
            // A read of zero means the helper has shut down its sending side; it can still receive
            // the reply.
            break;
        }
    }
    // The helper has said all it will: "<token>\n<prompt>".
    it->notifier->setEnabled(false);
    // From here the user may take any time to answer, so the deadline must not close the
    // connection.
    it->deadline->stop();
    const int newline = it->input.indexOf('\n');
    // Rejects a missing newline (-1) and an empty token (0). With "abc\nHello" the index is 3,
    // giving token "abc" and prompt "Hello"; later newlines stay in the prompt.
    if (newline <= 0) {
        drop(id);
        return;
    }
    const QString token = QString::fromLatin1(it->input.left(newline));
    const QString prompt = QString::fromUtf8(it->input.mid(newline + 1));
    const qint64 pid = it->pid;
    it->input.clear();
    // Must come last: a slot may reply during the emit, which drops the connection and leaves `it`
    // invalid. Otherwise the connection stays open until one of the replies.
    emit requestReceived(id, token, prompt, pid);
}

void AskpassServer::answer(quint64 id, const QByteArray &secret)
{
    // The helper takes the first byte as the code and prints the rest, so the secret needs no
    // length or terminator.
    reply(id, 'A', secret);
}

void AskpassServer::cancel(quint64 id)
{
    reply(id, 'C', QByteArray());
}

void AskpassServer::askInTerminal(quint64 id, bool echo)
{
    reply(id, echo ? 'E' : 'T', QByteArray());
}

void AskpassServer::reply(quint64 id, char code, const QByteArray &payload)
{
    auto it = connections.find(id);
    // A request that was already answered or dropped is ignored, so replying twice does no harm.
    if (it == connections.end())
        return;
    // Small enough for the socket's buffer; the helper waits for it to close.
    const int fd = it->fd;
    QByteArray message(1, code);
    message.append(payload);
    const int flags = fcntl(fd, F_GETFL);
    // Made blocking so that a full buffer makes send wait instead of ending the loop with part of
    // the answer sent.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const char *data = message.constData();
    qsizetype left = message.size();
    while (left > 0) {
        // MSG_NOSIGNAL turns a helper that has already exited into an error here; otherwise
        // SIGPIPE could end the whole program.
        const ssize_t sent = send(fd, data, size_t(left), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            break;
        data += sent;
        left -= sent;
    }
    // Clears the joined copy made here; the caller's payload is left as it was.
    std::memset(message.data(), 0, size_t(message.size()));
    // Also marks the end of the reply, since the helper reads until the socket closes.
    drop(id);
}

void AskpassServer::drop(quint64 id)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    // Deleted later: either may be the one whose signal is being delivered.
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    it->deadline->stop();
    it->deadline->deleteLater();
    ::close(it->fd);
    // Replies, timeouts, bad requests and the destructor all end here, so each admitted connection
    // is released once, with the pid the guard reported for it. It has to precede the erase, which
    // invalidates `it`.
    guard.release(pid_t(it->pid));
    connections.erase(it);
}
