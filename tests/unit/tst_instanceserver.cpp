// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The socket through which a later launch hands its request to the running Kelvora: the
// frames both ways, malformed and oversized ones dropped without harm, a stale or hung
// socket taken over, a process of another user refused, and the private folder it lives in.
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "startup/instanceclient.h"
#include "startup/instanceprotocol.h"
#include "startup/instanceserver.h"
#include "startup/singleinstance.h"
#include "support/testdeadline.h"

// Lets the enum be a column of test data, which is stored in a QVariant. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(InstanceProtocol::Decoded)

namespace {

using Decoded = InstanceProtocol::Decoded;

// Lengths travel with the highest byte first: 258 becomes 00 00 01 02.
QByteArray number(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A request frame around hand-made fields.
QByteArray requestFrame(const QList<QByteArray> &fields, char version = 1)
{
    // Each field is its length in four bytes and then its content. The first is the folder, the
    // second the activation token, and the rest are arguments. For {"/home", ""} the payload has 4
    // + 5 + 4 = 13 bytes, and the ten bytes of header make it a frame of 23.
    QByteArray payload;
    for (const QByteArray &field : fields)
        payload += number(quint32(field.size())) + field;
    return QByteArray("KLVR") + version + 'Q' + number(quint32(payload.size())) + payload;
}

// A plain socket connected to `path`; -1 when nothing listens there.
int connectTo(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name is copied without its terminating NUL, which the zeroed structure supplies. The
    // path has to be shorter than sun_path, which holds 108 bytes on Linux.
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the peer has closed `fd` without sending anything.
bool closedWithoutReply(int fd)
{
    char byte;
    // recv() gives 0 only at the end of the stream. With nothing there yet it gives -1 because of
    // MSG_DONTWAIT, so callers ask again until it turns true; a byte of a reply gives 1 and counts
    // as false.
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Runs the blocking client on a thread while this one serves the event loop.
InstanceClient::Result sendFromThread(const QString &path, const InstanceRequest &request, int timeoutMs)
{
    // Written by the client thread and read only after the join, so it needs no lock. The atomic
    // flag just tells the wait when to end.
    InstanceClient::Result result;
    std::atomic<bool> done{false};
    std::thread client([&] {
        result = InstanceClient::send(path, request, timeoutMs);
        done = true;
    });
    // Waits longer than the client's own timeout, so an unanswered request comes back as a result
    // and not as this warning.
    if (!QTest::qWaitFor([&] { return done.load(); }, timeoutMs + scaledTimeout(10000)))
        qWarning("the client did not finish");
    // Joined even after the warning, since the thread still uses the locals of this function.
    client.join();
    return result;
}

// Accepts every request, counting them in `handled`.
void acceptCounting(InstanceServer &server, int *handled)
{
    // The server keeps the bare pointer, so the counter has to live as long as requests can
    // arrive.
    server.setHandler([handled](const InstanceRequest &) {
        ++*handled;
        return InstanceReply{true, QString()};
    });
}

// CPU time this process spent while the event loop ran for `ms`.
qint64 cpuMsWhileWaiting(int ms)
{
    auto used = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // User and system time together, in milliseconds: 1 s and 250,000 µs give 1000 + 250 =
        // 1250. System time matters, because a loop that retries a failing accept() spends much of
        // its time in the kernel.
        return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    };
    const qint64 before = used();
    // A plain event loop, as the program's: a test wait would sleep between rounds.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return used() - before;
}

} // namespace

class TestInstanceServer : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each row of data, so no test meets the socket
    // file of the one before.
    void init();
    void requestsAndRepliesSurviveTheTrip();
    void malformedFrames_data();
    void malformedFrames();
    void serverDropsBadPeersAndKeepsServing_data();
    void serverDropsBadPeersAndKeepsServing();
    void staleSocketIsTakenOver();
    void hungInstanceIsTakenOver();
    void peerOfAnotherUserIsRefused();
    void displayKeys_data();
    void displayKeys();
    void socketFolderMustBePrivate();
    void idleFloodIsCappedAndTheNextLaunchServed();
    void outOfDescriptorsPausesInsteadOfSpinning();
    void fallbackFolderTakenByAnotherGivesWay_data();
    void fallbackFolderTakenByAnotherGivesWay();

private:
    // One folder for the whole run, removed with the test object. Only the socket in it is cleared
    // between tests.
    QTemporaryDir dir;
    QString socketPath() const { return dir.path() + QStringLiteral("/socket"); }
};

void TestInstanceServer::init()
{
    QFile::remove(socketPath());
}

void TestInstanceServer::requestsAndRepliesSurviveTheTrip()
{
    InstanceServer server;
    QVERIFY(server.listen(socketPath()));
    // Asked right after listen(), before any client has connected: the file must be closed to
    // others from the start.
    QCOMPARE(QFileInfo(socketPath()).permissions() &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
             QFile::Permissions());
    InstanceRequest seen;
    server.setHandler([&seen](const InstanceRequest &request) {
        seen = request;
        // Refuses only requests with --connect, so that one handler gives both kinds of reply. The
        // text has an umlaut and quotes to show that it arrives unchanged.
        return InstanceReply{!request.arguments.contains(QStringLiteral("--connect")),
                             QStringLiteral("Kein Eintrag \"ü\"")};
    });

    // Arguments that joining or splitting on blanks would spoil: one with spaces, one that is not
    // ASCII, and an empty one at the end that must not get lost.
    const InstanceRequest asked{{QStringLiteral("-d"), QStringLiteral("dir with spaces/ä"), QString()},
                                QStringLiteral("/home/someone"),
                                QByteArrayLiteral("host;1234;_TIME5678")};
    InstanceClient::Result result = sendFromThread(socketPath(), asked, 5000);
    QCOMPARE(int(result.outcome), int(InstanceClient::Outcome::Accepted));
    QCOMPARE(seen.arguments, asked.arguments);
    QCOMPARE(seen.directory, asked.directory);
    QCOMPARE(seen.activationToken, asked.activationToken);

    result = sendFromThread(socketPath(), {{QStringLiteral("--connect"), QStringLiteral("x")}, QString(), {}},
                            5000);
    QCOMPARE(int(result.outcome), int(InstanceClient::Outcome::Refused));
    QCOMPARE(result.message, QStringLiteral("Kein Eintrag \"ü\""));
}

void TestInstanceServer::malformedFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Decoded>("expected");

    // Folder, empty token and one argument: a payload of 9 + 4 + 9 = 22 bytes in a frame of 32.
    // The cut rows are made from it.
    const QByteArray good = requestFrame({"/home", "", "--new"});
    QTest::newRow("whole") << good << Decoded::Complete;
    // All seven bytes are right as far as they go, but the length is not whole yet. Incomplete
    // means to keep reading, while Malformed ends the matter at once.
    QTest::newRow("header cut short") << good.left(7) << Decoded::Incomplete;
    QTest::newRow("payload cut short") << good.left(good.size() - 1) << Decoded::Incomplete;
    // A connection carries one request, so a byte too many is an error and not the start of a
    // second frame.
    QTest::newRow("bytes after the frame") << good + 'x' << Decoded::Malformed;
    QTest::newRow("not a frame") << QByteArray("GET / HTTP/1.0\r\n") << Decoded::Malformed;
    // Two bytes are enough to tell: the second already differs from the start of a frame, so there
    // is no reason to wait for the rest of the header.
    QTest::newRow("wrong start, short") << QByteArray("KX") << Decoded::Malformed;
    QTest::newRow("other version") << requestFrame({"/home", ""}, 2) << Decoded::Malformed;
    QTest::newRow("a reply, not a request")
        << InstanceProtocol::encodeReply({true, QString()}) << Decoded::Malformed;
    // One byte over the cap, with no payload behind it: the length in the header alone has to
    // decide.
    QTest::newRow("payload over the cap")
        << QByteArray("KLVR\x01Q") + number(InstanceProtocol::maxPayload + 1) << Decoded::Malformed;
    // The largest length four bytes can hold. Added to the ten bytes of header in 32 bits it would
    // wrap round to 9 and look like a tiny frame.
    QTest::newRow("length of 4 GiB") << QByteArray("KLVR\x01Q") + number(0xffffffffu) << Decoded::Malformed;
    // The payload has the eight bytes it announces, but the field inside claims 100 and only four
    // follow. Both lengths have to be checked.
    QTest::newRow("field longer than the payload")
        << QByteArray("KLVR\x01Q") + number(8) + number(100) + "abcd" << Decoded::Malformed;
    // Two bytes of payload cannot even hold the four-byte length of a field.
    QTest::newRow("field length cut short")
        << QByteArray("KLVR\x01Q") + number(2) + "ab" << Decoded::Malformed;
    // Folder and token must both be there, even if empty. The last row, with two empty fields, is
    // complete.
    QTest::newRow("no token field") << requestFrame({"/home"}) << Decoded::Malformed;
    QTest::newRow("empty payload") << requestFrame({}) << Decoded::Malformed;
    // A relative folder means something only in the process that sent it; the running instance has
    // a working directory of its own.
    QTest::newRow("relative folder") << requestFrame({"home", ""}) << Decoded::Malformed;
    QTest::newRow("invalid UTF-8 argument") << requestFrame({"/home", "", "\xff\xfe"}) << Decoded::Malformed;
    // C0 AF is "/" written in two bytes where one is enough. UTF-8 forbids this, and a decoder
    // that took it would let a slash pass checks made on the bytes.
    QTest::newRow("overlong UTF-8 slash") << requestFrame({"/home", "", "\xc0\xaf"}) << Decoded::Malformed;
    // The size is given because the constructor would otherwise stop at the NUL and leave just
    // "a".
    QTest::newRow("NUL in an argument")
        << requestFrame({"/home", "", QByteArray("a\0b", 3)}) << Decoded::Malformed;
    QTest::newRow("token with a space") << requestFrame({"/home", "a b"}) << Decoded::Malformed;
    QTest::newRow("token of 1 KiB") << requestFrame({"/home", QByteArray(1024, 'a')}) << Decoded::Malformed;
    QTest::newRow("no folder, no arguments") << requestFrame({"", ""}) << Decoded::Complete;
}

void TestInstanceServer::malformedFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Decoded, expected);
    InstanceRequest request;
    // Only the verdict is compared here; what a good frame decodes to is covered by the round trip
    // above.
    QCOMPARE(InstanceProtocol::decodeRequest(bytes, &request), expected);
}

void TestInstanceServer::serverDropsBadPeersAndKeepsServing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("closeWriting");
    QTest::addColumn<QString>("reason");

    // The peer keeps its side open here, so the server has to drop it because of the bytes and not
    // because the stream ended.
    QTest::newRow("garbage") << QByteArray(100, '\x07') << false << "malformed request";
    // A length of 1 GiB and nothing after it. The server must give up on the header, or it would
    // wait for a payload that does not come.
    QTest::newRow("cap in the header")
        << QByteArray("KLVR\x01Q") + number(1u << 30) << false << "malformed request";
    // Well-formed fields that never end: the server stops reading at the cap.
    QTest::newRow("endless stream") << QByteArray("KLVR\x01Q") + number(InstanceProtocol::maxPayload) +
                                           QByteArray(InstanceProtocol::maxPayload + 4096, 'a')
                                    << false << "request too large";
    // Twelve of the 23 bytes: the header and half of the first field's length. The missing rest is
    // a fault only once the peer has closed its side.
    QTest::newRow("half a frame, then gone")
        << requestFrame({"/home", ""}).left(12) << true << "closed before a whole request";
    QTest::newRow("nothing, then gone") << QByteArray() << true << "closed before a whole request";
}

void TestInstanceServer::serverDropsBadPeersAndKeepsServing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, closeWriting);
    QFETCH(QString, reason);

    InstanceServer server;
    QVERIFY(server.listen(socketPath()));
    int handled = 0;
    server.setHandler([&handled](const InstanceRequest &) {
        ++handled;
        return InstanceReply{true, QString()};
    });
    // Made before the peer connects, so that no drop can go unseen.
    QSignalSpy dropped(&server, &InstanceServer::dropped);

    const int fd = connectTo(socketPath());
    QVERIFY(fd >= 0);
    // On a thread because send() blocks once the socket's buffer is full, and the server empties
    // that buffer only while this thread runs the event loop.
    std::thread writer([fd, bytes, closeWriting] {
        qint64 sent = 0;
        while (sent < bytes.size()) {
            // May take fewer bytes than offered, hence the running offset. Without MSG_NOSIGNAL
            // the server closing in the middle of the stream would raise SIGPIPE and kill the
            // test.
            const ssize_t done =
                ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            // An error is expected in the endless row, where the server closes before everything
            // is sent.
            if (done <= 0)
                break;
            sent += done;
        }
        // Closes only the writing half: the server sees the end of the stream, while this side can
        // still read whether a reply comes.
        if (closeWriting)
            ::shutdown(fd, SHUT_WR);
    });
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), 1, scaledTimeout(10000));
    writer.join();
    // The signal's first argument is the reason, which shows that the peer was dropped by the
    // intended check and not by another one.
    QCOMPARE(dropped.first().first().toString(), reason);
    QTRY_VERIFY_WITH_TIMEOUT(closedWithoutReply(fd), scaledTimeout(5000));
    ::close(fd);
    QCOMPARE(handled, 0);

    // The next launch is served as if nothing had happened.
    QCOMPARE(int(sendFromThread(socketPath(), {}, 5000).outcome), int(InstanceClient::Outcome::Accepted));
    // The one request counted is the good one; the bad peer did not reach the handler.
    QCOMPARE(handled, 1);
}

void TestInstanceServer::staleSocketIsTakenOver()
{
    // What a crashed Kelvora leaves: the socket file, with nobody listening.
    {
        InstanceServer crashed;
        QVERIFY(crashed.listen(socketPath()));
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath());
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // bind() fails on a path that exists, so success here also shows that the server above removed
    // its file when it ended in good order. Closing a bound socket leaves the file behind, which
    // is the stale state wanted.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(socketPath()));

    QElapsedTimer asked;
    asked.start();
    // Called on this thread, since no server here needs the event loop: the kernel refuses the
    // connection by itself.
    QCOMPARE(int(InstanceClient::send(socketPath(), {}, 2000).outcome),
             int(InstanceClient::Outcome::NoAnswer));
    // Half of the 2000 ms allowed. The client has to take a refused connection as the answer
    // instead of trying until its time is up.
    QVERIFY2(asked.elapsed() < 1000, "a refused connection is no reason to wait");

    InstanceServer server;
    QVERIFY(server.listen(socketPath()));
    server.setHandler([](const InstanceRequest &) { return InstanceReply{true, QString()}; });
    QCOMPARE(int(sendFromThread(socketPath(), {}, 5000).outcome), int(InstanceClient::Outcome::Accepted));
}

void TestInstanceServer::hungInstanceIsTakenOver()
{
    // A Kelvora that listens but never gets round to answering.
    auto *hung = new InstanceServer;
    // It listens, but this thread blocks in send() and runs no event loop. The kernel completes
    // the connection from the backlog and the request goes unanswered, just as with a frozen
    // program.
    QVERIFY(hung->listen(socketPath()));
    QElapsedTimer asked;
    asked.start();
    QCOMPARE(int(InstanceClient::send(socketPath(), {}, 500).outcome),
             int(InstanceClient::Outcome::NoAnswer));
    // The client has to use its full time here, unlike with the stale socket: a slow instance may
    // still answer.
    QVERIFY(asked.elapsed() >= 500);

    InstanceServer server;
    // Takes over the path while the first server still holds its listening socket, so the file now
    // belongs to this one.
    QVERIFY(server.listen(socketPath()));
    server.setHandler([](const InstanceRequest &) { return InstanceReply{true, QString()}; });
    // When the hung one ends at last, it leaves the new socket alone.
    delete hung;
    // Removing the file by its path alone would take away the new server's socket, and later
    // launches would find nobody.
    QVERIFY(QFileInfo::exists(socketPath()));
    QCOMPARE(int(sendFromThread(socketPath(), {}, 5000).outcome), int(InstanceClient::Outcome::Accepted));
}

void TestInstanceServer::peerOfAnotherUserIsRefused()
{
    if (::getuid() != 0)
        QSKIP("needs root to connect as another user");
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no user nobody");
    // The folder is private in real use; here the other user must get as far as the socket.
    QTemporaryDir open(QStringLiteral("/tmp/kelvora-peer-XXXXXX"));
    QVERIFY(open.isValid());
    // Others may pass through the folder but not list it, which is enough to reach a socket whose
    // path is known.
    QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0711) == 0);
    const QString path = open.path() + QStringLiteral("/socket");
    InstanceServer server;
    QVERIFY(server.listen(path));
    // Connecting needs write permission on the socket file. With that granted, only the server's
    // look at the peer's user is left to refuse the child.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
    int handled = 0;
    server.setHandler([&handled](const InstanceRequest &) {
        ++handled;
        return InstanceReply{true, QString()};
    });
    QSignalSpy dropped(&server, &InstanceServer::dropped);

    // Everything the child needs is made before the fork: it only makes system calls.
    const QByteArray request = InstanceProtocol::encodeRequest({{QStringLiteral("--new")}, QString(), {}});
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Copied out of the record, since getpwnam() returns storage of its own that a later call may
    // overwrite.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid() would not be allowed.
        // The exit codes 10 and 11 tell a failed setup from a failed connection.
        if (::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(11);
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        char byte;
        // 0: closed without a word, as it should be; 12: an answer came.
        ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 12);
    }
    QVERIFY(child > 0);
    // Waiting here runs the event loop, in which the server accepts the child and closes it; until
    // then the child blocks in recv().
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), 1, scaledTimeout(10000));
    QCOMPARE(dropped.first().first().toString(), QStringLiteral("a process of another user"));
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only if the child ended by itself and not by a signal.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(handled, 0);
}

void TestInstanceServer::displayKeys_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("key");

    QTest::newRow("X11") << "xcb"
                         << ":0"
                         << ""
                         << "x11-_0";
    // The screen number is cut off, so both screens of one display share an instance.
    // WAYLAND_DISPLAY may be set as well, but for xcb it plays no part.
    QTest::newRow("X11, screen number") << "xcb"
                                        << ":0.1"
                                        << "wayland-1"
                                        << "x11-_0";
    QTest::newRow("X11 forwarded") << "xcb"
                                   << "localhost:10.0"
                                   << ""
                                   << "x11-localhost_10";
    // An empty key means that there is no display to share an instance on.
    QTest::newRow("X11 without a display") << "xcb"
                                           << ""
                                           << ""
                                           << "";
    QTest::newRow("Wayland") << "wayland"
                             << ":0"
                             << "wayland-1"
                             << "wayland-wayland-1";
    // The variant of the platform name counts as Wayland too, and an unset variable stands for
    // wayland-0, as it does in libwayland.
    QTest::newRow("Wayland, default socket") << "wayland-egl"
                                             << ""
                                             << ""
                                             << "wayland-wayland-0";
    // The key becomes part of a folder's name, so each slash turns into an underscore. The dots
    // may stay: without slashes, ".." is no step upwards.
    QTest::newRow("Wayland socket path") << "wayland"
                                         << ""
                                         << "/run/../x"
                                         << "wayland-_run_.._x";
    // The platform decides, not the variables: both are set here and the key is still empty.
    QTest::newRow("offscreen") << "offscreen"
                               << ":0"
                               << "wayland-0"
                               << "";
    QTest::newRow("minimal") << "minimal"
                             << ""
                             << ""
                             << "";
}

void TestInstanceServer::displayKeys()
{
    QFETCH(QString, platform);
    QFETCH(QString, x11);
    QFETCH(QString, wayland);
    QFETCH(QString, key);
    QCOMPARE(SingleInstance::displayKey(platform, x11, wayland), key);
}

void TestInstanceServer::socketFolderMustBePrivate()
{
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Points the lookup at the test's own folder, so the user's real runtime folder is left alone.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    const QString folder = dir.path() + QStringLiteral("/kelvora-x11-_5");
    const QByteArray folderName = QFile::encodeName(folder);
    QString problem;

    // This call also creates the folder, as the lstat() below confirms. It is the same folder the
    // later steps spoil one way at a time.
    QCOMPARE(SingleInstance::socketPath(QStringLiteral("x11-_5"), &problem),
             folder + QStringLiteral("/socket"));
    QVERIFY(problem.isEmpty());
    struct stat info;
    QCOMPARE(::lstat(folderName.constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0700));

    QCOMPARE(::chmod(folderName.constData(), 0755), 0);
    // The folder already exists now, so this shows that an existing one is checked on each call
    // and not just when it is made.
    QVERIFY(SingleInstance::socketPath(QStringLiteral("x11-_5"), &problem).isEmpty());
    QVERIFY2(problem.contains(QStringLiteral("open to other users")), qPrintable(problem));

    // A link is not followed, even to a private folder of this user.
    QCOMPARE(::rmdir(folderName.constData()), 0);
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    QCOMPARE(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), folderName.constData()), 0);
    // Cleared so that the next check cannot pass on the message of the step before.
    problem.clear();
    QVERIFY(SingleInstance::socketPath(QStringLiteral("x11-_5"), &problem).isEmpty());
    QVERIFY2(problem.contains(QStringLiteral("not a folder")), qPrintable(problem));
    QCOMPARE(::unlink(folderName.constData()), 0);

    // Only root can give a folder away. The mode stays 0700, so the owner is the one thing wrong
    // with it.
    if (::getuid() == 0) {
        QCOMPARE(::mkdir(folderName.constData(), 0700), 0);
        QCOMPARE(::chown(folderName.constData(), 65534, 65534), 0);
        problem.clear();
        QVERIFY(SingleInstance::socketPath(QStringLiteral("x11-_5"), &problem).isEmpty());
        QVERIFY2(problem.contains(QStringLiteral("another user")), qPrintable(problem));
    }
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so each is put back as it was.
    if (oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

void TestInstanceServer::idleFloodIsCappedAndTheNextLaunchServed()
{
    InstanceServer server;
    QVERIFY(server.listen(socketPath()));
    int handled = 0;
    acceptCounting(server, &handled);
    QSignalSpy dropped(&server, &InstanceServer::dropped);

    // From a thread: connect() waits while the backlog is full, and only this one accepts.
    constexpr int flood = 2000;
    // Filled by the thread and read here only after the join.
    std::vector<int> idle;
    std::atomic<bool> done{false};
    std::thread client([&] {
        for (int i = 0; i < flood; ++i)
            idle.push_back(connectTo(socketPath()));
        done = true;
    });
    const bool connected = QTest::qWaitFor([&] { return done.load(); }, scaledTimeout(60000));
    client.join();
    QVERIFY(connected);
    // Every connection succeeds, even those over the limit: the server accepts them and then
    // closes them, so the backlog keeps moving.
    QVERIFY(std::count(idle.begin(), idle.end(), -1) == 0);
    // One process is let in twice; the others are closed at once.
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), flood - InstanceServer::maxPerPeer, scaledTimeout(10000));
    QCOMPARE(dropped.last().first().toString(), QStringLiteral("too many connections"));
    // The two connections held open stay silent. Waiting for them must cost next to nothing, which
    // a loop that wakes up again and again would not manage.
    const qint64 cpu = cpuMsWhileWaiting(1000);
    QVERIFY2(cpu < 300, qPrintable(QStringLiteral("%1 ms of CPU in 1 s").arg(cpu)));

    // Once they are gone (the held two seen closing), a launch is served.
    for (int fd : idle)
        ::close(fd);
    // The closed ones were counted already; the held ones now end without a request and bring the
    // count to the full 2000. Waiting for that makes sure their places are free.
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), flood, scaledTimeout(10000));
    QCOMPARE(int(sendFromThread(socketPath(), {}, 5000).outcome), int(InstanceClient::Outcome::Accepted));
    QCOMPARE(handled, 1);
}

void TestInstanceServer::outOfDescriptorsPausesInsteadOfSpinning()
{
    InstanceServer server;
    QVERIFY(server.listen(socketPath()));
    int handled = 0;
    acceptCounting(server, &handled);
    // A launch waits in the backlog, its request already sent.
    const int launch = connectTo(socketPath());
    QVERIFY(launch >= 0);
    const QByteArray request = InstanceProtocol::encodeRequest({{QStringLiteral("--new")}, QString(), {}});
    // The kernel keeps the bytes although nobody has accepted the connection yet. All this has to
    // happen before the descriptors run out.
    QCOMPARE(::send(launch, request.constData(), size_t(request.size()), MSG_NOSIGNAL),
             ssize_t(request.size()));

    // Every descriptor the limit allows is taken, so accept() fails with EMFILE.
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit goes down. The hard one stays, so the old value can be put back without
    // privileges. It also keeps the number of fillers small.
    low.rlim_cur = 256;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    // Ends at the first open() that fails, when no descriptor below the limit is left.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    // The listening socket stays readable all this time, because the launch is still waiting. A
    // server that tried accept() again on each wake-up would use the whole second.
    const qint64 cpu = cpuMsWhileWaiting(1000);
    // Noted before the fillers are closed, and compared only after the limit is back, because a
    // failing check returns at once.
    const int handledMeanwhile = handled;
    for (int fd : fillers)
        ::close(fd);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    QVERIFY2(cpu < 300, qPrintable(QStringLiteral("%1 ms of CPU in 1 s").arg(cpu)));
    QCOMPARE(handledMeanwhile, 0);

    // With descriptors free again the waiting launch is served.
    QTRY_COMPARE_WITH_TIMEOUT(handled, 1, scaledTimeout(5000));
    char reply[256];
    // The event loop stands still during this call, so the reply must already have been written
    // when the handler's count went up, or recv() would block.
    QVERIFY(::recv(launch, reply, sizeof(reply), 0) > 0);
    ::close(launch);
}

void TestInstanceServer::fallbackFolderTakenByAnotherGivesWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a link to elsewhere") << "link";
    QTest::newRow("a folder open to all") << "open";
    // The row exists only for root, since the folder has to be given to another user.
    if (::getuid() == 0)
        QTest::newRow("a folder of another user") << "owned";
}

void TestInstanceServer::fallbackFolderTakenByAnotherGivesWay()
{
    QFETCH(QString, how);
    QTemporaryDir root;
    const QString temp = root.path() + QStringLiteral("/tmp");
    const QString cache = root.path() + QStringLiteral("/cache");
    QVERIFY(QDir().mkpath(temp));
    // The folder that is looked for first when there is no XDG_RUNTIME_DIR: the user's number
    // under TMPDIR. For user 1000 it ends in "/tmp/kelvora-1000".
    const QByteArray taken = QFile::encodeName(temp + QStringLiteral("/kelvora-%1").arg(::getuid()));
    if (how == QLatin1String("link")) {
        // The link leads to a folder of this very user, so it must be refused for being a link and
        // not for where it goes.
        QCOMPARE(::symlink(QFile::encodeName(root.path()).constData(), taken.constData()), 0);
    } else {
        QCOMPARE(::mkdir(taken.constData(), 0777), 0);
        // mkdir() is subject to the umask, so the mode is set again exactly. The folder of another
        // user gets 0700, which leaves its owner as the only thing wrong.
        QCOMPARE(::chmod(taken.constData(), how == QLatin1String("open") ? 0777 : 0700), 0);
        if (how == QLatin1String("owned"))
            QCOMPARE(::chown(taken.constData(), 65534, 65534), 0);
    }

    const QByteArray names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"};
    QByteArray old[3];
    for (int i = 0; i < 3; ++i)
        old[i] = qgetenv(names[i].constData());
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    // The place to fall back to once the folder under TMPDIR is rejected. It does not exist yet,
    // so it has to be created on the way.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    QString problem;
    const QString path = SingleInstance::socketPath(QStringLiteral("x11-_7"), &problem);
    // The same place the next launch looks, so single-instance still works.
    QString problemAgain;
    const QString again = SingleInstance::socketPath(QStringLiteral("x11-_7"), &problemAgain);
    // Put back before the first check, as a failing check would leave the changed variables to the
    // tests that follow.
    for (int i = 0; i < 3; ++i) {
        if (old[i].isNull())
            qunsetenv(names[i].constData());
        else
            qputenv(names[i].constData(), old[i]);
    }

    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The spoiled folder is passed over without a problem being reported, as there is still a good
    // place to use.
    QVERIFY2(path.startsWith(cache + QStringLiteral("/kelvora-run-")), qPrintable(path));
    struct stat info;
    // Takes off "/socket" and then the folder of the display, which leaves the kelvora-run- folder
    // that both are in.
    const QByteArray runtime = QFile::encodeName(QFileInfo(QFileInfo(path).path()).path());
    // lstat() does not follow links, so a link in this place would fail the S_ISDIR check.
    QCOMPARE(::lstat(runtime.constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QCOMPARE(info.st_uid, ::getuid());
    QCOMPARE(again, path);
}

// Needs an event loop but no windows, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(TestInstanceServer)
#include "tst_instanceserver.moc"
