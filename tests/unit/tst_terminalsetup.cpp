// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <qtermwidget.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "settings/settings.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/terminalsession.h"
#include "terminal/terminalsetup.h"

namespace {

// Leaves a listening-socket file at `path`, as an agent does.
bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Zeroed first, so the bytes after the copied name are NUL and the path ends properly even
    // though memcpy copies no terminator.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The test is >= and not >, because the last byte of sun_path has to stay free for the
    // terminating NUL.
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() is what creates the file, so the path must not exist yet. Closing the descriptor does
    // not unlink it, and the socket file stays on disk for the test to find.
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

} // namespace

// What a new terminal gets from the settings, and what its child process sees.
class TestTerminalSetup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void appearanceFromSettings_data();
    void appearanceFromSettings();
    void cursorShape_data();
    void cursorShape();
    void childEnvironment_data();
    void childEnvironment();
    void agentFoundUnderTmp();
    void plantedAgentEntries_data();
    void plantedAgentEntries();
    void endedProgramClosesTab();

private:
    // Starts a terminal whose program writes its environment to a file, and returns the lines.
    QStringList environmentSeenByChild();

    // Created once and shared by the tests. Nothing here clears it in between, so settings written
    // by one test are not reset for the next.
    QScopedPointer<TestHome> home;
};

// Qt Test runs this once before the first test function, so the home exists when a settings file
// is written and the colour schemes are registered before a session asks for one.
void TestTerminalSetup::initTestCase()
{
    home.reset(new TestHome);
    registerBuiltColorSchemes();
}

// The expected size is the stored font size of 13 plus the zoom steps: 13 + 3 = 16 and 13 - 2 =
// 11.
void TestTerminalSetup::appearanceFromSettings_data()
{
    QTest::addColumn<QVariant>("zoom");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("no zoom") << QVariant(0) << 13;
    QTest::newRow("three steps in") << QVariant(3) << 16;
    QTest::newRow("two steps out") << QVariant(-2) << 11;
    // A string in place of the number counts as zoom 0, and the other stored settings must still
    // take effect.
    QTest::newRow("not a number") << QVariant("big") << 13;
}

void TestTerminalSetup::appearanceFromSettings()
{
    QFETCH(QVariant, zoom);
    QFETCH(int, pointSize);
    // As the file holds them, a zoom that is no number included.
    const QJsonObject stored{{"font_size", 13},
                             {"scrollback_lines", 2500},
                             {"terminal_padding", 9},
                             {"theme", "Gruvbox"},
                             {"zoom_level", QJsonValue::fromVariant(zoom)}};
    // Has to be written before the Settings object below is constructed, which is expected to pick
    // these values up.
    home->writeFile(".config/Kelvora/settings.json", QJsonDocument(stored).toJson());
    Settings settings;

    SessionTabManager tabs(&settings, nullptr);
    // The test owns this session. Locals are destroyed in reverse order, so the session goes
    // first, then the tab manager, then the settings that the manager was given by pointer.
    QScopedPointer<TerminalSession> session(tabs.launcher()->createSession());
    QTermWidget *terminal = session->terminal();
    // Shown on its own, as a pane, so the screen has a size to paint.
    session->widget()->resize(400, 300);
    session->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->widget()));
    QCOMPARE(terminal->getTerminalFont().pointSize(), pointSize);
    QCOMPARE(terminal->historySize(), 2500);
    QCOMPARE(terminal->getMargin(), 9);
    // The stored file has no key for flow control, so it must be on without being asked for.
    QVERIFY(terminal->flowControlEnabled());
    QCOMPARE(terminalBackground(terminal), QColor("#282828"));
    // Configured, but nothing runs yet: the caller picks the program first.
    QCOMPARE(terminal->getShellPID(), 0);
}

// Matching is exact and case-sensitive. Whatever is not one of the three lower-case names gives 0,
// the block, so "Bar" yields 0 while "bar" yields 2.
void TestTerminalSetup::cursorShape_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("shape");
    QTest::newRow("block") << "block" << 0;
    QTest::newRow("underline") << "underline" << 1;
    QTest::newRow("bar") << "bar" << 2;
    QTest::newRow("Bar") << "Bar" << 0;
    QTest::newRow("UNDERLINE") << "UNDERLINE" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestTerminalSetup::cursorShape()
{
    QFETCH(QString, style);
    // The cast lets the enumerator be compared with the int column, which ties the test to the
    // numeric values 0, 1 and 2.
    QTEST(int(cursorShapeForStyle(style)), "shape");
}

QStringList TestTerminalSetup::environmentSeenByChild()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("env.txt");
    // The script writes to env.txt.part and renames it only if env succeeded. As the rename stays
    // within one folder, env.txt appears complete, and waiting for it to exist is enough.
    const QString script = writeScript(
        dir.filePath("dump.sh"), QStringLiteral("env > '%1.part' && mv '%1.part' '%1'\n").arg(out).toUtf8());
    Settings settings;
    SessionTabManager tabs(&settings, nullptr);
    tabs.newTerminalTab(script, QString());
    // On failure the macro expands to a plain return, which does not compile in a function that
    // returns a list, hence the lambda. After a timeout the failure is recorded, but this function
    // still carries on and returns to its caller.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), scaledTimeout(30000)); }();
    // Split by line, so a variable whose value contains a newline shows up as several entries.
    return QString::fromUtf8(readFile(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "set" holds NAME=value entries and "unset" bare names. "expected" holds whole lines, while
// "absent" takes either a bare name, meaning no value at all is allowed, or a NAME=value that must
// not appear.
void TestTerminalSetup::childEnvironment_data()
{
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QStringList>("unset");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("inherited terminal variables replaced")
        << QStringList{"TERM=linux", "COLORTERM=gnome", "CLAUDECODE=1", "LANG=de_DE.UTF-8"} << QStringList{}
        << QStringList{"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=de_DE.UTF-8"}
        << QStringList{"CLAUDECODE", "TERM=linux", "COLORTERM=gnome", "LANG=en_US.UTF-8"};
    // The default language is added only when none is inherited; the row above shows de_DE.UTF-8
    // passing through untouched.
    QTest::newRow("no LANG") << QStringList{} << QStringList{"LANG"} << QStringList{"LANG=en_US.UTF-8"}
                             << QStringList{};
    QTest::newRow("empty agent socket kept")
        << QStringList{"SSH_AUTH_SOCK="} << QStringList{} << QStringList{"SSH_AUTH_SOCK="} << QStringList{};
    QTest::newRow("agent socket kept") << QStringList{"SSH_AUTH_SOCK=/run/agent.sock"} << QStringList{}
                                       << QStringList{"SSH_AUTH_SOCK=/run/agent.sock"} << QStringList{};
}

// Changes the environment of the test process itself, since the terminal's child derives its own
// from it. The snapshot must be taken before the first change.
void TestTerminalSetup::childEnvironment()
{
    QFETCH(QStringList, set);
    QFETCH(QStringList, unset);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    const QProcessEnvironment saved = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : set)
        qputenv(entry.section('=', 0, 0).toLocal8Bit(), entry.section('=', 1).toLocal8Bit());
    for (const QString &name : unset)
        qunsetenv(name.toLocal8Bit());

    const QStringList seen = environmentSeenByChild();

    // Restored before any check, because a failing check returns at once and would leave the
    // changed variables to later rows. Looking the name up in the snapshot keeps a variable that
    // was empty apart from one that was not set.
    for (const QString &entry : set + unset) {
        const QString name = entry.section('=', 0, 0);
        if (saved.contains(name))
            qputenv(name.toLocal8Bit(), saved.value(name).toLocal8Bit());
        else
            qunsetenv(name.toLocal8Bit());
    }
    // Exactly one match is required, so an entry that was added twice fails as well.
    for (const QString &entry : expected)
        QVERIFY2(seen.count(entry) == 1, qPrintable(entry + " in\n" + seen.join('\n')));
    for (const QString &entry : absent) {
        // A bare name gets its '=' so that CLAUDECODE does not also match a longer name that
        // begins the same way.
        const QString prefix = entry.contains('=') ? entry : entry + '=';
        QVERIFY2(
            !std::any_of(seen.begin(), seen.end(), [&](const QString &e) { return e.startsWith(prefix); }),
            qPrintable(entry + " in\n" + seen.join('\n')));
    }
    // Catches a second entry whose value is in neither list, such as another TERM next to
    // TERM=xterm-256color.
    QCOMPARE(seen.filter(QRegularExpression("^TERM=")).size(), 1);
    QCOMPARE(seen.filter(QRegularExpression("^LANG=")).size(), 1);
}

// A socket left by an agent started elsewhere is found under /tmp when none is inherited.
void TestTerminalSetup::agentFoundUnderTmp()
{
    // QTemporaryDir makes the folder accessible to its owner only, which the search insists on,
    // and removes it with the socket at the end.
    QTemporaryDir agentDir(QStringLiteral("/tmp/ssh-kelvoratest-XXXXXX"));
    QVERIFY(agentDir.isValid());
    const QString socket = agentDir.filePath("agent.4242");
    QVERIFY(makeSocket(socket));

    const QByteArray saved = qgetenv("SSH_AUTH_SOCK");
    // qgetenv() gives an empty result both for an empty and for a missing variable, so this flag
    // decides whether there is anything to put back.
    const bool hadSocket = qEnvironmentVariableIsSet("SSH_AUTH_SOCK");
    qunsetenv("SSH_AUTH_SOCK");
    const QStringList seen = environmentSeenByChild();
    if (hadSocket)
        qputenv("SSH_AUTH_SOCK", saved);

    const QStringList agents = seen.filter(QRegularExpression("^SSH_AUTH_SOCK="));
    QCOMPARE(agents.size(), 1);
    const QString found = agents.first().mid(int(strlen("SSH_AUTH_SOCK=")));
    // Another agent of ours under /tmp may come first in directory order; either is right.
    QVERIFY2(QRegularExpression("^/tmp/ssh-[^/]*/agent\\.[^/]*$").match(found).hasMatch(), qPrintable(found));
    QCOMPARE(QFileInfo(found).ownerId(), uint(getuid()));
    // The exact path can be demanded only when ours is the sole ssh- folder.
    if (QDir("/tmp").entryList({"ssh-*"}, QDir::Dirs | QDir::NoDotAndDotDot).size() == 1)
        QCOMPARE(found, socket);
}

// What other users can plant under a shared folder. Only a socket of ours in a folder of ours
// that nobody else may enter is taken; links are never followed.
void TestTerminalSetup::plantedAgentEntries_data()
{
    // Selects the branch in plantedAgentEntries() and must equal its string exactly; a layout that
    // matches none leaves the folder empty.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("needsRoot"); // giving a file to another user needs root
    QTest::addColumn<bool>("found");
    QTest::newRow("own socket in a private folder") << "good" << false << true;
    QTest::newRow("link to our own socket") << "link" << false << false;
    QTest::newRow("regular file") << "file" << false << false;
    QTest::newRow("socket in a 0755 folder") << "open folder" << false << false;
    QTest::newRow("socket in a group-readable folder") << "group folder" << false << false;
    QTest::newRow("linked folder") << "folder link" << false << false;
    QTest::newRow("socket of another user") << "foreign socket" << true << false;
    QTest::newRow("folder of another user") << "foreign folder" << true << false;
}

// The temporary base folder takes the place of /tmp. Each row starts from a private ssh- folder
// and changes it in one respect, so a refusal can be traced to that change.
void TestTerminalSetup::plantedAgentEntries()
{
    QFETCH(QString, layout);
    QFETCH(bool, needsRoot);
    QFETCH(bool, found);
    // Skips only the current row; the others still run for an ordinary user.
    if (needsRoot && getuid() != 0)
        QSKIP("giving a file to another user needs root");
    QTemporaryDir base;
    const QString folder = base.filePath("ssh-planted");
    QVERIFY(QDir().mkdir(folder));
    // mkdir() leaves the mode to the umask, so 0700 is set explicitly. Otherwise the "good" row
    // could be refused for its folder.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString agent = folder + "/agent.7";
    // A private folder of ours with a socket elsewhere, for the links to point at.
    const QString real = base.filePath("real");
    // This name has no ssh- prefix. The rows that expect nothing rely on the search passing it
    // over, although the socket inside would qualify.
    QVERIFY(QDir().mkdir(real));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(makeSocket(real + "/agent.1"));

    const QByteArray agentName = QFile::encodeName(agent);
    const QByteArray folderName = QFile::encodeName(folder);
    if (layout == "good") {
        QVERIFY(makeSocket(agent));
    } else if (layout == "link") {
        QVERIFY(QFile::link(real + "/agent.1", agent));
    } else if (layout == "file") {
        QFile file(agent);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (layout == "open folder" || layout == "group folder") {
        QVERIFY(makeSocket(agent));
        // 0755 lets everyone in, 0750 only the group; both must be refused even though the socket
        // is ours.
        QCOMPARE(chmod(folderName.constData(), layout == "open folder" ? 0755 : 0750), 0);
    } else if (layout == "folder link") {
        // The real folder has to go first, as a link cannot be created over an existing name.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(real, folder));
    } else if (layout == "foreign socket") {
        QVERIFY(makeSocket(agent));
        QCOMPARE(lchown(agentName.constData(), 65534, 65534), 0);
    } else if (layout == "foreign folder") {
        QVERIFY(makeSocket(agent));
        // Only the folder changes hands; the socket inside still belongs to us.
        QCOMPARE(chown(folderName.constData(), 65534, 65534), 0);
    }

    const QString expected = found ? agent : QString();
    QCOMPARE(findSshAgentSocket(base.path()), expected);
    // Checks the same result one level up: a refused entry must leave no SSH_AUTH_SOCK line at
    // all, not one with an empty value.
    const QStringList environment = terminalEnvironment({}, base.path());
    QCOMPARE(environment.filter(QRegularExpression("^SSH_AUTH_SOCK=")),
             found ? QStringList{"SSH_AUTH_SOCK=" + agent} : QStringList{});
}

// The library reports the end of the program (finished()) only with auto-close on; without
// it the tab would stay open on a dead terminal.
void TestTerminalSetup::endedProgramClosesTab()
{
    Settings settings;
    SessionTabManager tabs(&settings, nullptr);
    // Attached before the tab is opened, so no count change can be missed.
    QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
    tabs.newTerminalTab(QStringLiteral("/bin/true"), QString());
    // Keeps the event loop running while it waits, so the end of the program can be noticed and
    // the tab closed.
    QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 0, scaledTimeout(30000));
    QCOMPARE(counts.last().first().toInt(), 0);
}

QTEST_MAIN(TestTerminalSetup)
#include "tst_terminalsetup.moc"
