// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <signal.h>

#include <qtermwidget.h>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsession.h"
#include "support/sessionbuilders.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/terminalsession.h"

// The panes of a session share one login to a real sshd: splits ride the first pane's master
// connection, a dead master is replaced, and no socket outlives the terminals.
class TestSSHShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void threePanesOneLogin();
    void deadMasterIsReplaced();
    void sharingOffLogsInEachPane();
    void mastersEndWithTheTerminals();
    void splitStartsInTheRemoteFolder();
    void copyWorkingDirectoryWaitsForTheRemoteFolder();

private:
    QString why() const { return QString::fromLocal8Bit(server.serverLog().right(2000)); }
    int logins() const { return server.serverLog().count("Accepted publickey"); }
    // Has the pane's shell write a file, which shows it is logged in and answering.
    void answers(TerminalSession *pane, const QString &name);
    // Has the pane's shell report `folder` as a remote ~/.bashrc's PROMPT_COMMAND would.
    void reportFolder(TerminalSession *pane, const QString &folder);
    // The pid of the session's master, as the master itself says; 0 when none answers.
    qint64 masterPid(const SSHSession &session) const;

    TestHome home;
    SSHTestServer server;
    QScopedPointer<Settings> settings;
    QScopedPointer<SessionTabManager> tabs;
    SSHSession session;
};

void TestSSHShare::initTestCase()
{
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    server.usePathWithWrapper();
    settings.reset(new Settings);
}

void TestSSHShare::init()
{
    settings->setValue(SettingKeys::sshConnectionGrace, SettingKeys::sshConnectionGrace.fallback);
    tabs.reset(new SessionTabManager(settings.data(), nullptr));
    session = loginSession(server, QString());
    session.id = QStringLiteral("s-%1").arg(QTest::currentTestFunction());
}

void TestSSHShare::cleanup()
{
    tabs->closeAllTabs();
    tabs.reset();
}

void TestSSHShare::answers(TerminalSession *pane, const QString &name)
{
    const QString marker = server.scratchDir() + QLatin1Char('/') + name;
    pane->terminal()->sendText(QStringLiteral("echo ok > %1\r").arg(marker));
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
}

void TestSSHShare::reportFolder(TerminalSession *pane, const QString &folder)
{
    // The folder's name travels in a file, so the line typed holds no quoting of its own.
    const QString where = server.scratchDir() + "/where";
    QFile file(where);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(folder.toUtf8());
    file.close();
    pane->terminal()->sendText("cd -- \"$(cat " + where +
                               ")\" && printf '\\033]7;file://%s%s\\007' \"$HOSTNAME\" \"$PWD\"\r");
}

qint64 TestSSHShare::masterPid(const SSHSession &s) const
{
    QProcess check;
    check.start("ssh", {"-F", "/dev/null", "-o",
                        "ControlPath=" + sshControlPath(s, tabs->launcher()->sshDefaults().controlFolder),
                        "-O", "check", "x"});
    check.waitForFinished();
    const QRegularExpressionMatch pid =
        QRegularExpression("pid=(\\d+)").match(QString::fromLocal8Bit(check.readAllStandardError()));
    return pid.hasMatch() ? pid.captured(1).toLongLong() : 0;
}

void TestSSHShare::threePanesOneLogin()
{
    const int before = logins();
    TerminalSession *first = tabs->openSshTab(session, QString());
    answers(first, "one-1");
    TerminalSession *second = tabs->splitCurrent(Qt::Horizontal);
    TerminalSession *third = tabs->splitCurrent(Qt::Vertical);
    QVERIFY(second && third && second != third);
    answers(second, "one-2");
    answers(third, "one-3");
    QCOMPARE(logins(), before + 1);
    // The first pane may go; the others stay on the master it started.
    QVERIFY(tabs->closePane(first));
    TerminalSession *fourth = tabs->splitCurrent(Qt::Horizontal);
    answers(fourth, "one-4");
    QCOMPARE(logins(), before + 1);
}

void TestSSHShare::deadMasterIsReplaced()
{
    const int before = logins();
    TerminalSession *first = tabs->openSshTab(session, QString());
    answers(first, "dead-1");
    const qint64 pid = masterPid(session);
    QVERIFY(pid > 0);
    // As when the network is gone: the master is gone without a word, its socket left behind.
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(first->isFailed(), scaledTimeout(30000));
    TerminalSession *next = tabs->splitCurrent(Qt::Horizontal);
    answers(next, "dead-2");
    QCOMPARE(logins(), before + 2);
    QVERIFY(masterPid(session) > 0);
    QVERIFY(masterPid(session) != pid);
}

void TestSSHShare::sharingOffLogsInEachPane()
{
    settings->setValue(SettingKeys::sshConnectionGrace, 0);
    const int before = logins();
    TerminalSession *first = tabs->openSshTab(session, QString());
    answers(first, "off-1");
    answers(tabs->splitCurrent(Qt::Horizontal), "off-2");
    QCOMPARE(logins(), before + 2);
    QVERIFY(!server.recordedArgs().join(' ').contains("Control"));
}

void TestSSHShare::mastersEndWithTheTerminals()
{
    answers(tabs->openSshTab(session, QString()), "end-1");
    const QString folder = tabs->launcher()->sshDefaults().controlFolder;
    QVERIFY(!folder.isEmpty());
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    const qint64 pid = masterPid(session);
    QVERIFY(pid > 0);
    // The master outlives its pane for the grace period...
    tabs->closeAllTabs();
    QVERIFY(::kill(pid_t(pid), 0) == 0);
    // ...but not the program.
    tabs.reset();
    QVERIFY(!QFileInfo::exists(folder));
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, scaledTimeout(10000));
    tabs.reset(new SessionTabManager(settings.data(), nullptr));
}

void TestSSHShare::splitStartsInTheRemoteFolder()
{
    const QString folder = server.scratchDir() + "/it's a \"folder\" -x";
    QVERIFY(QDir().mkpath(folder));
    TerminalSession *first = tabs->openSshTab(session, QString());
    QSignalSpy told(first, &TerminalSession::remoteFolderChanged);
    // Unknown until the shell says: Copy Working Directory leaves the clipboard alone.
    QApplication::clipboard()->setText("before");
    tabs->copyWorkingDirectory(0);
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));

    reportFolder(first, folder);
    QTRY_COMPARE_WITH_TIMEOUT(first->remoteFolder(), folder, scaledTimeout(60000));
    QCOMPARE(told.count(), 1);
    tabs->copyWorkingDirectory(0);
    QCOMPARE(QApplication::clipboard()->text(), folder);

    TerminalSession *split = tabs->splitCurrent(Qt::Horizontal);
    const QString marker = server.scratchDir() + "/split-pwd";
    split->terminal()->sendText("pwd > " + marker + "\r");
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker) && QFileInfo(marker).size() > 0, qPrintable(why()),
                              scaledTimeout(60000));
    QFile pwd(marker);
    QVERIFY(pwd.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(pwd.readAll()).trimmed(), folder);
}

// The Tabs menu's Copy Working Directory on an SSH pane: off until the remote shell says
// where it is, then it copies that folder, not the local one ssh runs in.
void TestSSHShare::copyWorkingDirectoryWaitsForTheRemoteFolder()
{
    ProgramModel model(settings.data(), "2.2.0");
    MainWindow window(model.windowModel());
    QAction *copy = windowAction(window, "copyWorkingDirectoryAction");
    TerminalSession *pane = window.tabs()->openSshTab(session, QString());
    QVERIFY(!copy->isEnabled());
    const QString folder = server.scratchDir() + "/remote folder";
    QVERIFY(QDir().mkpath(folder));
    reportFolder(pane, folder);
    QTRY_VERIFY_WITH_TIMEOUT(copy->isEnabled(), scaledTimeout(60000));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), folder);
    window.tabs()->closeAllTabs();
}

QTEST_MAIN(TestSSHShare)
#include "tst_sshshare.moc"
