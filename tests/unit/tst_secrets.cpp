// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "secrets/askpassprompt.h"
#include "secrets/askpassserver.h"
#include "secretsui/passworddialog.h"
#include "support/testdeadline.h"
#include "support/testenv.h"

// What ssh's questions are taken for, the password dialog, and the askpass helper talking to
// the socket it is given.
namespace {

// A socket connected to `path`; -1 when nothing listens there.
int connectTo(const QByteArray &path)
{
    // Close-on-exec keeps a started program from inheriting the descriptor and holding the
    // connection open.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroing supplies the NUL after the path, since the copy below brings none. The path must
    // therefore be shorter than sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket file at `path` that nobody listens on, as a crash leaves it.
void leaveDeadSocket(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind() creates the file. Without listen() a connect is refused, and closing the descriptor
    // does not remove the file.
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0);
    ::close(fd);
}

// User and system time of the whole process, all threads together, in milliseconds. The
// microseconds are added before the division: 1.2 s user and 0.05 s system give 1000 + 250000 /
// 1000 = 1250.
qint64 cpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

} // namespace

// Tests of three layers: the prompt classifier alone, the dialog as a widget, and the server with
// the real helper program as a child process. Slots that need a server create their own, so none
// depends on another's. The server works from this thread's event loop, so a test must keep that
// loop running while a helper waits for a reply.
class TestSecrets : public QObject
{
    Q_OBJECT

private slots:
    void classifiesPrompts_data();
    void classifiesPrompts();
    void dialogOffersToKeep_data();
    void dialogOffersToKeep();
    void helperRelaysAnswerOrCancel_data();
    void helperRelaysAnswerOrCancel();
    void socketFolderIsPrivate();
    void helperWithoutKelvoraAnswersNothing();
    void helperKeepsControlsOutOfTheTerminal();
    void idleFloodIsCappedAndTimedOut();
    void leftoverFoldersOfGoneServersAreRemoved();

private:
    // A member, so it is set up before the first slot runs and lasts until the last one is done.
    TestHome home;
};

void TestSecrets::classifiesPrompts_data()
{
    QTest::addColumn<QString>("prompt");
    // The enum travels as int, so it needs no registration with the meta-type system.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("keyFile");
    const QString none;
    QTest::newRow("password") << "alice@db.example's password: " << int(AskpassPrompt::Password) << none;
    // The colons of the address belong to the host and must not be taken for the end of the
    // prompt.
    QTest::newRow("password, IPv6") << "root@::1's password: " << int(AskpassPrompt::Password) << none;
    QTest::newRow("keyboard-interactive")
        << "(bob@10.0.0.2) Password: " << int(AskpassPrompt::KbdPassword) << none;
    QTest::newRow("keyboard-interactive, lower case")
        << "(bob@h) password:" << int(AskpassPrompt::KbdPassword) << none;
    QTest::newRow("passphrase") << "Enter passphrase for key '/home/a/.ssh/id_ed25519': "
                                << int(AskpassPrompt::Passphrase) << "/home/a/.ssh/id_ed25519";
    // The path runs to the last quote; stopping at the first would give "/tmp/it".
    QTest::newRow("passphrase, quote in path")
        << "Enter passphrase for key '/tmp/it's key': " << int(AskpassPrompt::Passphrase) << "/tmp/it's key";
    QTest::newRow("new host key")
        << "The authenticity of host '[127.0.0.1]:2222' can't be established.\nED25519 key fingerprint is "
           "SHA256:abc.\nAre you sure you want to continue connecting (yes/no/[fingerprint])? "
        << int(AskpassPrompt::Confirmation) << none;
    QTest::newRow("one-time code") << "(bob@h) Verification code: " << int(AskpassPrompt::Other) << none;
    // It ends in "password: " as well, but lacks the "user@host's password" form, so the ending
    // alone decides nothing.
    QTest::newRow("password change") << "Enter bob@h's old password: " << int(AskpassPrompt::Other) << none;
    // A server words keyboard-interactive prompts; ssh puts "(user@host) " before them, so
    // none can pass for ssh's own question about a local key, or for the password prompt.
    QTest::newRow("server posing as passphrase")
        << "(bob@h) Enter passphrase for key '/home/a/.ssh/id_ed25519': " << int(AskpassPrompt::Other)
        << none;
    QTest::newRow("server posing as password")
        << "(bob@h) bob@h's password: " << int(AskpassPrompt::Other) << none;
    // The match has to begin at the start of the prompt, not at the start of a line within it.
    QTest::newRow("text before the password prompt")
        << "Welcome\nalice@db's password: " << int(AskpassPrompt::Other) << none;
    QTest::newRow("empty") << "" << int(AskpassPrompt::Other) << none;
}

void TestSecrets::classifiesPrompts()
{
    QFETCH(QString, prompt);
    QFETCH(int, kind);
    QFETCH(QString, keyFile);
    const AskpassPrompt asked = classifyPrompt(prompt);
    QCOMPARE(int(asked.kind), kind);
    QCOMPARE(asked.keyFile, keyFile);
}

void TestSecrets::dialogOffersToKeep_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("text");
    QTest::newRow("no keyring") << int(PasswordDialog::Keep::Hidden) << false << false << false << "";
    QTest::newRow("first ask") << int(PasswordDialog::Keep::Remember) << false << true << false
                               << "Remember in keyring";
    // A refused stored password brings the box up already ticked, so the new one replaces it
    // unless the user objects.
    QTest::newRow("stored one refused")
        << int(PasswordDialog::Keep::Update) << true << true << true << "Update the one in the keyring";
}

void TestSecrets::dialogOffersToKeep()
{
    QFETCH(int, keep);
    QFETCH(bool, refused);
    QFETCH(bool, visible);
    QFETCH(bool, checked);
    QFETCH(QString, text);
    PasswordDialog dialog(QStringLiteral("db"), QStringLiteral("alice@db's password: "), refused,
                          PasswordDialog::Keep(keep), nullptr);
    // isVisible() is true only once the window itself is shown, so the checks below need this.
    dialog.show();
    auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("rememberCheck"));
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("secretEdit"));
    QVERIFY(check && edit);
    QCOMPARE(check->isVisible(), visible);
    QCOMPARE(check->isChecked(), checked);
    // For the hidden box the row's text is just a filler.
    if (visible)
        QCOMPARE(check->accessibleName(), text);
    // The label exists only after a refusal; it is absent otherwise, not merely hidden.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("refusedLabel")) != nullptr, refused);
    // The prompt went in with a trailing space, which the label does not keep.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("promptLabel"))->text(),
             QStringLiteral("alice@db's password:"));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QVERIFY(!edit->accessibleName().isEmpty());
    QTest::keyClicks(edit, QStringLiteral("pa ss"));
    QCOMPARE(dialog.secret(), QByteArray("pa ss"));
    edit->setText(QStringLiteral("pä ss"));
    // The secret is UTF-8: the 5 characters of "pä ss" make 6 bytes, as ä takes two.
    QCOMPARE(dialog.secret(), QStringLiteral("pä ss").toUtf8());
    // Until the box is touched the answer follows its initial state, so a hidden box means not to
    // keep.
    QCOMPARE(dialog.keepInKeyring(), checked);
    if (visible) {
        check->setChecked(!checked);
        QCOMPARE(dialog.keepInKeyring(), !checked);
    }
}

void TestSecrets::helperRelaysAnswerOrCancel_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("secret");
    QTest::newRow("answer") << true << QByteArray("s3cr3t with spaces");
    // The same empty secret as in the cancel row. The two differ in what the helper does: an empty
    // answer prints a bare newline and exits with 0, a cancel prints nothing and exits with 1.
    QTest::newRow("empty answer") << true << QByteArray();
    QTest::newRow("cancel") << false << QByteArray();
}

void TestSecrets::helperRelaysAnswerOrCancel()
{
    QFETCH(bool, answer);
    QFETCH(QByteArray, secret);
    AskpassServer server;
    QString error;
    QVERIFY2(server.listen(&error), qPrintable(error));

    QString token, prompt;
    // No process has pid -1, so the comparison below fails if the signal never came.
    qint64 peer = -1;
    connect(&server, &AskpassServer::requestReceived, this,
            [&](quint64 id, const QString &t, const QString &p, qint64 pid) {
                token = t;
                prompt = p;
                peer = pid;
                // The reply is given from within the signal handler, using the id that came with
                // the request.
                if (answer)
                    server.answer(id, secret);
                else
                    server.cancel(id);
            });
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVORA_ASKPASS_SOCKET"), server.socketPath());
    environment.insert(QStringLiteral("KELVORA_ASKPASS_TOKEN"), QStringLiteral("t0ken"));
    helper.setProcessEnvironment(environment);
    // The prompt is the helper's argument, as ssh passes it to an askpass program; socket and
    // token come through the environment.
    helper.start(QStringLiteral(KELVORA_ASKPASS), {QStringLiteral("bob@h's password: ")});
    QVERIFY(helper.waitForStarted(scaledTimeout(30000)));
    // Read while the helper runs, since QProcess reports 0 after it has finished.
    const qint64 helperPid = helper.processId();
    // The helper waits for the reply, which the event loop sends.
    QTRY_VERIFY_WITH_TIMEOUT(helper.state() == QProcess::NotRunning, scaledTimeout(30000));
    QCOMPARE(token, QStringLiteral("t0ken"));
    QCOMPARE(prompt, QStringLiteral("bob@h's password: "));
    QCOMPARE(peer, helperPid);
    QCOMPARE(helper.exitCode(), answer ? 0 : 1);
    QCOMPARE(helper.readAllStandardOutput(), answer ? secret + '\n' : QByteArray());
}

void TestSecrets::socketFolderIsPrivate()
{
    AskpassServer server;
    QVERIFY(server.listen());
    struct stat folder;
    // lstat() does not follow links, so a symbolic link to a folder would fail the S_ISDIR check.
    QVERIFY(lstat(QFile::encodeName(QFileInfo(server.socketPath()).path()).constData(), &folder) == 0);
    QVERIFY(S_ISDIR(folder.st_mode));
    // The mask removes the file type bits and leaves the permissions.
    QCOMPARE(folder.st_mode & 0777, mode_t(0700));
    QCOMPARE(folder.st_uid, geteuid());
    const QString folderPath = QFileInfo(server.socketPath()).path();
    {
        // A second server gets a folder of its own. It is destroyed at the end of this block, and
        // its cleanup must leave the first server's socket in place.
        AskpassServer other;
        QVERIFY(other.listen());
        QVERIFY(QFileInfo(other.socketPath()).path() != folderPath);
    }
    QVERIFY(QFileInfo::exists(server.socketPath()));
}

void TestSecrets::helperWithoutKelvoraAnswersNothing()
{
    // A socket that is gone: no answer, and nothing printed for ssh to send.
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVORA_ASKPASS_SOCKET"), home.path() + QStringLiteral("/gone"));
    environment.insert(QStringLiteral("KELVORA_ASKPASS_TOKEN"), QStringLiteral("t"));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(KELVORA_ASKPASS), {QStringLiteral("bob@h's password: ")});
    // A blocking wait will do here: no server in this process has to answer.
    QVERIFY(helper.waitForFinished(scaledTimeout(30000)));
    // The same exit code as for a cancel.
    QCOMPARE(helper.exitCode(), 1);
    QCOMPARE(helper.readAllStandardOutput(), QByteArray());
}

void TestSecrets::helperKeepsControlsOutOfTheTerminal()
{
    AskpassServer server;
    QVERIFY(server.listen());
    // Instead of a secret the server sends the helper back to ask at its terminal, the path on
    // which the prompt gets printed.
    connect(
        &server, &AskpassServer::requestReceived, this,
        [&server](quint64 id, const QString &, const QString &, qint64) { server.askInTerminal(id, true); });

    // A server's words in the prompt: C0 and C1 controls, in UTF-8 and as raw bytes.
    const QByteArray prompt = "Code \x1b]0;owned\x07 \xc2\x9b"
                              "2J \x9b"
                              "31m \xc2\x90q\xc2\x9c \x7f\xc3\xa9 \xe2\x9c\x93: ";
    const QByteArray socket = QFile::encodeName(server.socketPath());
    // Built before the fork, so the child has only to set its variables and exec.
    const QByteArray helperPath = KELVORA_ASKPASS;
    int master = -1;
    // The child gets a pseudo-terminal as its controlling terminal and standard streams; what it
    // writes there is read from master.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    // Runs in the child. If exec fails it leaves through _exit(), so that the copied test program
    // runs no exit handlers; 127 then fails the exit code check.
    if (child == 0) {
        ::setenv("KELVORA_ASKPASS_SOCKET", socket.constData(), 1);
        ::setenv("KELVORA_ASKPASS_TOKEN", "t", 1);
        ::execl(helperPath.constData(), "kelvora-askpass", prompt.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    QVERIFY(child > 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray shown;
    // Takes what is there and returns. The descriptor is non-blocking, so read() gives -1 when
    // nothing is waiting, which ends the loop.
    auto readSome = [&] {
        char buffer[512];
        for (ssize_t got; (got = ::read(master, buffer, sizeof(buffer))) > 0;)
            shown.append(buffer, int(got));
    };
    // The wait runs the event loop, which lets the server receive the request and reply. The first
    // ": " is the end of the prompt, as no earlier part contains one.
    QVERIFY(QTest::qWaitFor(
        [&] {
            readSome();
            return shown.contains(": ");
        },
        scaledTimeout(30000)));
    // The newline completes the typed line, for which the helper is waiting.
    QCOMPARE(::write(master, "ok\n", 3), ssize_t(3));
    int status = -1;
    // WNOHANG makes each try return at once, so events are still handled between tries.
    QVERIFY(
        QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, scaledTimeout(30000)));
    readSome();
    ::close(master);
    // The exit code means something only if the child exited by itself and was not killed by a
    // signal.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    // Keeps the prompt with its ": ", two bytes long, and cuts off what the terminal showed
    // afterwards.
    const QByteArray visible = shown.left(shown.indexOf(": ") + 2);
    // Control characters go and the printable text after them stays: ESC ]0;owned BEL becomes
    // "]0;owned", and 9B before 2J vanishes both as C2 9B and as a raw byte. The check mark is E2
    // 9C 93, whose last two bytes would be controls on their own, so the filter must work on
    // decoded characters.
    QCOMPARE(visible, QByteArray("Code ]0;owned 2J 31m q \xc3\xa9 \xe2\x9c\x93: "));
}

// Opens many connections that send nothing, then checks in turn that the excess is closed, that
// the held ones cost little CPU, that they time out, and that a real helper is still served.
void TestSecrets::idleFloodIsCappedAndTimedOut()
{
    AskpassServer server;
    QVERIFY(server.listen());
    int asked = 0;
    connect(&server, &AskpassServer::requestReceived, this,
            [&](quint64 id, const QString &, const QString &, qint64) {
                ++asked;
                server.answer(id, "pw");
            });
    constexpr int flood = 2000;
    const QByteArray path = QFile::encodeName(server.socketPath());
    // The client thread fills this and the test thread reads it after join(), so it needs no lock.
    std::vector<int> idle;
    std::atomic<bool> done{false};
    // From a thread: connect() waits while the backlog is full, and only this one accepts.
    std::thread client([&] {
        for (int i = 0; i < flood; ++i)
            idle.push_back(connectTo(path));
        done = true;
    });
    // The server accepts from this event loop, so joining at once would leave the client stuck on
    // a full backlog.
    const bool connected = QTest::qWaitFor([&] { return done.load(); }, scaledTimeout(60000));
    client.join();
    QVERIFY(connected);
    QVERIFY(std::count(idle.begin(), idle.end(), -1) == 0);
    // All but a few are closed by the server at once; the few held close when their time is up.
    auto closedByServer = [&] {
        int closed = 0;
        for (int fd : idle) {
            char byte;
            // recv() gives 0 when the other end has closed and -1 while the connection is open but
            // silent. The 0 repeats on later calls, so each round can count afresh.
            closed += ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
        }
        return closed;
    };
    // All connections come from this one process, so they share one peer's allowance: of 2000,
    // maxPerPeer stay open and the rest are closed.
    QTRY_COMPARE_WITH_TIMEOUT(closedByServer(), flood - AskpassServer::maxPerPeer, scaledTimeout(10000));
    const qint64 before = cpuMs();
    // A plain event loop, as the program's: a test wait would sleep between rounds.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 cpu = cpuMs() - before;
    // Measured while the held connections are still idle. A loop that kept waking for them would
    // use close to the full 1000 ms; 300 leaves room for slow machines.
    QVERIFY2(cpu < 300, qPrintable(QStringLiteral("%1 ms of CPU in 1 s").arg(cpu)));
    // The time limit belongs to the server and is not scaled; only the slack added to it is.
    QTRY_COMPARE_WITH_TIMEOUT(closedByServer(), flood, AskpassServer::requestTimeoutMs + scaledTimeout(5000));
    for (int fd : idle)
        ::close(fd);

    // The helper is heard as before.
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVORA_ASKPASS_SOCKET"), server.socketPath());
    environment.insert(QStringLiteral("KELVORA_ASKPASS_TOKEN"), QStringLiteral("t"));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(KELVORA_ASKPASS), {QStringLiteral("bob@h's password: ")});
    QTRY_VERIFY_WITH_TIMEOUT(helper.state() == QProcess::NotRunning, scaledTimeout(30000));
    QCOMPARE(helper.readAllStandardOutput(), QByteArray("pw\n"));
    // The idle connections never sent a request, so the helper's is the only one announced.
    QCOMPARE(asked, 1);
}

void TestSecrets::leftoverFoldersOfGoneServersAreRemoved()
{
    QTemporaryDir runtime;
    QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
    // A null array means the variable was not set, unlike an empty one; the restore below depends
    // on the difference.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Has to come before listen(), so that the live server puts its folder in here too.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    const QByteArray crashed = QFile::encodeName(runtime.path() + QStringLiteral("/kelvora-askpass-Crash1"));
    QVERIFY(::mkdir(crashed.constData(), 0700) == 0);
    leaveDeadSocket(crashed + "/socket");
    // Not private: not ours to judge, so left alone.
    const QByteArray open = QFile::encodeName(runtime.path() + QStringLiteral("/kelvora-askpass-Open01"));
    QVERIFY(::mkdir(open.constData(), 0700) == 0);
    leaveDeadSocket(open + "/socket");
    // Set last, so this folder differs from the crashed one in its permissions alone.
    QVERIFY(::chmod(open.constData(), 0755) == 0);
    // The third case: a private folder whose socket still has a listener.
    AskpassServer live;
    QVERIFY(live.listen());
    QVERIFY(live.socketPath().startsWith(runtime.path()));

    AskpassServer::removeLeftovers();
    // The results are stored first and checked after the environment is restored, because a
    // failing QVERIFY returns at once and would leave the changed variable to later tests.
    const bool crashedGone = !QFileInfo::exists(QFile::decodeName(crashed));
    const bool openKept = QFileInfo::exists(QFile::decodeName(open + "/socket"));
    const bool liveKept = QFileInfo::exists(live.socketPath());
    if (oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QVERIFY(crashedGone);
    QVERIFY(openKept);
    QVERIFY(liveKept);
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
