// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTcpServer>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include <signal.h>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "support/modaltest.h"
#include "support/sessionbuilders.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
#include "support/modaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// SSH tabs against a real sshd on 127.0.0.1, through the recording ssh wrapper.
class TestSSHTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void savedSessionRunsItsCommandAndCloses();
    void startupCommandHasATerminal();
    void remoteStatusEndsTheSessionLikeALogout_data();
    void remoteStatusEndsTheSessionLikeALogout();
    void typedConnectionUsesTitleAndDefaultKey();
    void timeoutsComeFromSessionOrPreferences_data();
    void timeoutsComeFromSessionOrPreferences();
    void connectingNoticeUntilSshSpeaks();
    void hostileFieldsNeverBecomeOptions_data();
    void hostileFieldsNeverBecomeOptions();
    void unreachableHostStaysWithReasonAndRetriesSameVector();
    void refusedConnectionReconnectsOnEnter();
    void splitPaneRunsTheSameConnection();
    void liveConnectionReconnectsInPlaceAndDuplicates();
    void liveConnectionAsksBeforeClosing();
    void changedHostKeyOffersToReplaceIt();

private:
    QString why() const { return QString::fromLocal8Bit(server.serverLog().right(2000)); }

    TestHome home;
    SSHTestServer server;
    QScopedPointer<Settings> settings;
    QScopedPointer<SessionTabManager> tabs;
};

void TestSSHTab::initTestCase()
{
    // Only the key the session names may log in, so a lost "-i" fails the test.
    server.setClientConfigHasIdentity(false);
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    server.usePathWithWrapper();
    settings.reset(new Settings);
}

void TestSSHTab::init()
{
    tabs.reset(new SessionTabManager(settings.data(), nullptr));
}

void TestSSHTab::cleanup()
{
    tabs->closeAllTabs();
    tabs.reset();
}

void TestSSHTab::savedSessionRunsItsCommandAndCloses()
{
    const QString marker = server.scratchDir() + "/saved-ran";
    SSHSession session = loginSession(server, "echo $((6*7)) > " + marker);
    session.id = QStringLiteral("s-0123456789ab");

    TerminalSession *opened = tabs->openSshTab(session, QString());
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->currentSession(), opened);
    QCOMPARE(tabs->tabText(0), QStringLiteral("%1@127.0.0.1:%2").arg(server.userName()).arg(server.port()));
    QCOMPARE(opened->sshSession().id, session.id);

    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 0, scaledTimeout(60000));
    QCOMPARE(readFile(marker), QByteArray("42\n"));
    // The preferences' connect timeout and keep-alive stand in for the session's own.
    QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()),
             (QStringList{"-t", "-p", QString::number(server.port()), "-i", server.userKeyPath(), "-o",
                          "ConnectTimeout=15", "-o", "ServerAliveInterval=30",
                          server.userName() + "@127.0.0.1", session.startupCommand}));
}

// top, sudo and tmux need a terminal on the far side too.
void TestSSHTab::startupCommandHasATerminal()
{
    const QString marker = server.scratchDir() + "/tty-ran";
    tabs->openSshTab(loginSession(server, "tty > " + marker), QString());
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker) && !readFile(marker).isEmpty(), qPrintable(why()),
                              scaledTimeout(60000));
    QVERIFY2(readFile(marker).startsWith("/dev/pts/"), readFile(marker).constData());
}

void TestSSHTab::timeoutsComeFromSessionOrPreferences_data()
{
    QTest::addColumn<int>("ownTimeout");
    QTest::addColumn<int>("ownKeepAlive");
    QTest::addColumn<int>("defaultTimeout"); // -1: the preferences as they come
    QTest::addColumn<int>("defaultKeepAlive");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("fresh preferences")
        << 0 << 0 << -1 << -1 << QStringList{"-o", "ConnectTimeout=15", "-o", "ServerAliveInterval=30"};
    QTest::newRow("session's own win")
        << 4 << 60 << 20 << 40 << QStringList{"-o", "ConnectTimeout=4", "-o", "ServerAliveInterval=60"};
    QTest::newRow("one of each") << 0 << 7 << 20 << 40
                                 << QStringList{"-o", "ConnectTimeout=20", "-o", "ServerAliveInterval=7"};
    QTest::newRow("preferences off") << 0 << 0 << 0 << 0 << QStringList();
}

void TestSSHTab::timeoutsComeFromSessionOrPreferences()
{
    QFETCH(int, ownTimeout);
    QFETCH(int, ownKeepAlive);
    QFETCH(int, defaultTimeout);
    QFETCH(int, defaultKeepAlive);
    QFETCH(QStringList, options);
    if (defaultTimeout >= 0) {
        settings->setValue(SettingKeys::sshConnectTimeout, defaultTimeout);
        settings->setValue(SettingKeys::sshServerAliveInterval, defaultKeepAlive);
    }
    SSHSession session = loginSession(server, QStringLiteral("true"));
    session.connectTimeout = ownTimeout;
    session.serverAliveInterval = ownKeepAlive;
    const int calls = server.recordedCalls().size();
    tabs->openSshTab(session, QString());
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 0, scaledTimeout(60000));
    settings->setValue(SettingKeys::sshConnectTimeout, SettingKeys::sshConnectTimeout.fallback);
    settings->setValue(SettingKeys::sshServerAliveInterval, SettingKeys::sshServerAliveInterval.fallback);
    QCOMPARE(server.recordedCalls().size(), calls + 1);
    const QStringList args = SSHTestServer::withoutSharing(server.recordedArgs());
    QCOMPARE(args.mid(5, args.size() - 7), options);
}

// While ssh is silent the terminal says where it goes; its first word takes the notice away.
void TestSSHTab::connectingNoticeUntilSshSpeaks()
{
    // A host that accepts and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    SSHSession session = loginSession(server, QString());
    session.name = QStringLiteral("quiet box");
    session.port = silent.serverPort();
    session.connectTimeout = 2;
    TerminalSession *opened = tabs->openSshTab(session, QString());
    auto *notice = opened->terminal()->findChild<QLabel *>(QStringLiteral("connectingNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(),
             QString::fromUtf8("Connecting to quiet box (127.0.0.1:%1)\u2026").arg(silent.serverPort()));
    // The session's own timeout ends the wait, where ssh alone would wait for ever.
    QTRY_VERIFY_WITH_TIMEOUT(opened->isFailed(), scaledTimeout(60000));
    QVERIFY(notice->isHidden());
    QVERIFY2(terminalText(opened->terminal()).contains("timed out"),
             qPrintable(terminalText(opened->terminal())));
    // Enter connects again, and the notice is back until ssh gives up once more.
    QVERIFY(tabs->reconnect(0));
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isHidden(), scaledTimeout(20000));
    QTRY_VERIFY_WITH_TIMEOUT(opened->isFailed(), scaledTimeout(60000));
    QVERIFY(notice->isHidden());

    const SSHSession speaking = loginSession(server, QStringLiteral("echo ready; sleep 30"));
    TerminalSession *second = tabs->openSshTab(speaking, QString());
    auto *secondNotice = second->terminal()->findChild<QLabel *>(QStringLiteral("connectingNotice"));
    QVERIFY(secondNotice && !secondNotice->isHidden());
    QCOMPARE(secondNotice->text(), QString::fromUtf8("Connecting to %1 (127.0.0.1:%2)\u2026")
                                       .arg(speaking.displayName())
                                       .arg(server.port()));
    QTRY_VERIFY2_WITH_TIMEOUT(terminalText(second->terminal()).contains("ready"), qPrintable(why()),
                              scaledTimeout(60000));
    QVERIFY(secondNotice->isHidden());
}

void TestSSHTab::remoteStatusEndsTheSessionLikeALogout_data()
{
    QTest::addColumn<bool>("typed"); // typed into the remote shell, else the session's command
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("signal");    // sent to the local ssh once the command runs; 0: none
    QTest::addColumn<QString>("stays"); // what the pane then says; empty: it closes
    // The remote shell's last status is no connection failure: the tab goes as with status 0.
    QTest::newRow("shell: failed command, then logout") << true << "false; exit" << 0 << "";
    QTest::newRow("shell: exit 7") << true << "exit 7" << 0 << "";
    // The session's own command failing stays in view, to be run again.
    QTest::newRow("command: exit 0") << false << "exit 0" << 0 << "";
    QTest::newRow("command: exit 7") << false << "exit 7" << 0
                                     << "ended (exit status 7). Press Enter to run it again";
    QTest::newRow("command: exit 128") << false << "exit 128" << 0 << "Press Enter to run it again";
    // ssh's own failure (255) keeps the tab with its reason, and so does ssh ended by a signal.
    QTest::newRow("connection dropped")
        << false << "kill -TERM $PPID; sleep 30" << 0 << "Press Enter to reconnect";
    QTest::newRow("ssh killed") << false << "sleep 30" << int(SIGKILL) << "Press Enter to reconnect";
}

void TestSSHTab::remoteStatusEndsTheSessionLikeALogout()
{
    QFETCH(bool, typed);
    QFETCH(QString, command);
    QFETCH(int, signal);
    QFETCH(QString, stays);
    const QString marker =
        server.scratchDir() + "/logout-" + QString(QTest::currentDataTag()).replace(' ', '-');
    const QString line = "touch '" + marker + "'; " + command;
    TerminalSession *opened = tabs->openSshTab(loginSession(server, typed ? QString() : line), QString());
    // Waits in the terminal until the remote shell reads it.
    if (typed)
        opened->terminal()->sendText(line + "\r");
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    if (signal) {
        // The guard's one child is ssh (the recording wrapper execs it).
        const int guard = opened->terminal()->getShellPID();
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(guard));
        QVERIFY(children.open(QIODevice::ReadOnly));
        const int ssh = children.readAll().trimmed().split(' ').value(0).toInt();
        QVERIFY(ssh > 0);
        QCOMPARE(::kill(ssh, signal), 0);
    }
    if (stays.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 0, scaledTimeout(60000));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(opened->isFailed(), scaledTimeout(60000));
    QCOMPARE(tabs->count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(opened->terminal()).contains(stays), scaledTimeout(20000));
}

void TestSSHTab::typedConnectionUsesTitleAndDefaultKey()
{
    const QString keyInHome = home.path() + "/.ssh/kelvora_key";
    QDir().mkpath(QFileInfo(keyInHome).absolutePath());
    QVERIFY(QFile::copy(server.userKeyPath(), keyInHome));
    settings->setValue(SettingKeys::defaultSshIdentityFile, QStringLiteral("~/.ssh/kelvora_key"));

    const QString marker = server.scratchDir() + "/typed-ran";
    SSHSession session = loginSession(server, "touch " + marker);
    session.identityFile.clear();

    tabs->newTerminalTab(QString(), QString());
    const TerminalSession *typed = tabs->openSshTab(session, QStringLiteral("typed@box"));
    tabs->newTerminalTab(QString(), QString());
    QCOMPARE(tabs->tabText(0), QStringLiteral("Term 1"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("typed@box"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Term 2"));
    QVERIFY(typed->isSsh());
    QCOMPARE(typed->sshSession().id, QString());

    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, scaledTimeout(60000));
    QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()).mid(3, 2), (QStringList{"-i", keyInHome}));
    settings->setValue(SettingKeys::defaultSshIdentityFile, QString());
}

void TestSSHTab::hostileFieldsNeverBecomeOptions_data()
{
    // Each row would run the ProxyCommand if its field reached ssh as an option.
    QTest::addColumn<QString>("field");
    QTest::newRow("host") << "host";
    QTest::newRow("user name") << "username";
    QTest::newRow("startup command") << "command";
}

void TestSSHTab::hostileFieldsNeverBecomeOptions()
{
    QFETCH(QString, field);
    const QString marker = server.scratchDir() + "/proxy-" + field;
    // The trailing "#" turns whatever ssh appends to the option into a shell comment.
    const QString hostile = "-oProxyCommand=touch " + marker + " #";
    SSHSession session = loginSession(server, QString());
    if (field == "host") {
        session.host = hostile;
        session.username.clear();
        session.startupCommand = server.host(); // would become the destination
    } else if (field == "username") {
        session.username = hostile;
        session.startupCommand = server.host();
    } else {
        session.startupCommand = hostile;
    }
    const int calls = server.recordedCalls().size();

    const TerminalSession *opened = tabs->openSshTab(session, QString());
    // ssh finds no such host, or the remote shell no such command: the tab stays to say so.
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isFailed(0), scaledTimeout(60000));
    if (field == "command")
        QTRY_VERIFY_WITH_TIMEOUT(terminalText(opened->terminal()).contains("Press Enter to run it again"),
                                 scaledTimeout(20000));
    QCOMPARE(server.recordedCalls().size(), calls + 1);
    QVERIFY2(!QFileInfo::exists(marker), qPrintable(server.recordedArgs().join(' ')));
}

void TestSSHTab::unreachableHostStaysWithReasonAndRetriesSameVector()
{
    SSHSession session = loginSession(server, QString());
    session.id = QStringLiteral("s-00000000beef");
    session.host = QStringLiteral("nosuchhost.invalid");
    const int calls = server.recordedCalls().size();
    TerminalSession *opened = tabs->openSshTab(session, QString());
    QTermWidget *terminal = opened->terminal();
    const QString text = session.displayName();

    QTRY_VERIFY_WITH_TIMEOUT(tabs->isFailed(0), scaledTimeout(60000));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QString::fromUtf8("\u26A0 ") + text);
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(terminal).contains("Connection to " + text +
                                                             " ended (exit status 255). Press Enter to "
                                                             "reconnect, Ctrl+Shift+W to close."),
                             scaledTimeout(20000));
    // ssh's own words stay above ours.
    QVERIFY2(terminalText(terminal).contains("nosuchhost.invalid"), qPrintable(terminalText(terminal)));

    QVERIFY(tabs->reconnect(0));
    QTRY_COMPARE_WITH_TIMEOUT(server.recordedCalls().size(), calls + 2, scaledTimeout(60000));
    const QList<QStringList> recorded = server.recordedCalls();
    QCOMPARE(recorded.last(), recorded.at(recorded.size() - 2));
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isFailed(0), scaledTimeout(60000));
    QCOMPARE(tabs->sessionAt(0), opened);
    QCOMPARE(opened->sshSession().id, session.id);
    QVERIFY(!tabs->reconnect(1));
}

void TestSSHTab::refusedConnectionReconnectsOnEnter()
{
    const QString marker = server.scratchDir() + "/after-reconnect";
    const SSHSession session = loginSession(server, "echo reconnected > " + marker);
    server.stop();
    server.usePathWithWrapper();
    QTermWidget *terminal = tabs->openSshTab(session, QStringLiteral("typed title"))->terminal();
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isFailed(0), scaledTimeout(60000));
    QCOMPARE(tabs->tabText(0), QString::fromUtf8("\u26A0 typed title"));
    QVERIFY(terminalText(terminal).contains("refused"));

    QVERIFY2(server.restart(), qPrintable(server.errorText()));
    QTest::keyClick(terminalDisplay(terminal), Qt::Key_Return);
    // The same vector logs in now; exit status 0 closes the tab as always.
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    QVERIFY(server.serverLog().contains("Accepted publickey"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 0, scaledTimeout(60000));
}

// A pane split from an SSH pane connects to the same destination; failed, it keeps its
// message and Enter reconnects it, while the other pane stays as it is.
void TestSSHTab::splitPaneRunsTheSameConnection()
{
    const QString marker = server.scratchDir() + "/pane-ran";
    const SSHSession session = loginSession(server, "echo pane >> " + marker);
    server.stop();
    server.usePathWithWrapper();
    TerminalSession *first = tabs->openSshTab(session, QStringLiteral("typed title"));
    QTRY_VERIFY_WITH_TIMEOUT(first->isFailed(), scaledTimeout(60000));
    const int calls = server.recordedCalls().size();

    TerminalSession *pane = tabs->splitCurrent(Qt::Horizontal);
    QVERIFY(pane->isSsh());
    QCOMPARE(tabs->currentSession(), pane);
    QTRY_VERIFY_WITH_TIMEOUT(pane->isFailed(), scaledTimeout(60000));
    QCOMPARE(server.recordedCalls().size(), calls + 1);
    QCOMPARE(server.recordedCalls().last(), server.recordedCalls().at(calls - 1));
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(pane->terminal()).contains("Press Enter to reconnect"),
                             scaledTimeout(20000));
    QCOMPARE(tabs->tabText(0), QString::fromUtf8("\u26A0 typed title"));

    QVERIFY2(server.restart(), qPrintable(server.errorText()));
    QTest::keyClick(terminalDisplay(pane->terminal()), Qt::Key_Return);
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    // Its command ended well, so that pane closed; the first still waits with its message.
    QTRY_COMPARE_WITH_TIMEOUT(tabs->tabAt(0)->sessions(), QList<TerminalSession *>{first},
                              scaledTimeout(60000));
    QCOMPARE(readFile(marker), QByteArray("pane\n"));
    QVERIFY(first->isFailed());
    QCOMPARE(tabs->currentSession(), first);
}

// A connection that is up counts as a running program: closing its pane asks. Once it has
// dropped and the pane only says so, the pane closes without a question.
void TestSSHTab::liveConnectionAsksBeforeClosing()
{
    const QString up = server.scratchDir() + "/live-up";
    const QString drop = server.scratchDir() + "/live-drop";
    // Dropping the connection from the server's side: ssh itself fails.
    const SSHSession session = loginSession(
        server,
        QStringLiteral("touch %1; while [ ! -e %2 ]; do sleep 0.2; done; kill -9 $PPID").arg(up, drop));
    TerminalSession *opened = tabs->openSshTab(session, QStringLiteral("live"));
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(up), qPrintable(why()), scaledTimeout(60000));
    QVERIFY(opened->isBusy());
    QCOMPARE(tabs->busyTabCount(), 1);

    QStringList asked;
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            asked << box->windowTitle() + ": " + box->text();
            pressButton(box, "Cancel");
        }
    });
    answering.start(20);
    QVERIFY(!tabs->requestClosePane(opened));
    QVERIFY(!tabs->requestCloseTab(0));
    // Named by the tab and what it runs, whether the pane or its tab would close.
    const QString question =
        "Confirm Close: Close \u201Clive\u201D? ssh to " + session.displayName() + " is still running.";
    QCOMPARE(asked, QStringList({question, question}));
    QCOMPARE(tabs->count(), 1);

    QVERIFY(QFile(drop).open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(opened->isFailed(), scaledTimeout(60000));
    QTRY_VERIFY_WITH_TIMEOUT(!opened->isBusy(), scaledTimeout(20000));
    QCOMPARE(tabs->busyTabCount(), 0);
    QVERIFY(tabs->requestClosePane(opened));
    QCOMPARE(tabs->count(), 0);
    QCOMPARE(asked.size(), 2);
}

// A host whose key is not the one on record: the pane names the new key's fingerprint and offers
// to remove the old entry and connect again; nothing else in the file changes.
void TestSSHTab::changedHostKeyOffersToReplaceIt()
{
    const QString other = server.scratchDir() + "/other_host_key";
    QFile::remove(other);
    QFile::remove(other + ".pub");
    QCOMPARE(QProcess::execute("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", other}), 0);
    const QByteArray known = readFile(server.knownHostsPath());
    const QByteArray wrongKey = readFile(other + ".pub").trimmed();
    const QByteArray port = QByteArray::number(server.port());
    QFile file(server.knownHostsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[127.0.0.1]:" + port + ' ' + wrongKey + "\n[localhost]:" + port + ' ' + wrongKey + '\n');
    file.close();
    QProcess fingerprint;
    fingerprint.start("ssh-keygen", {"-l", "-f", server.scratchDir() + "/../host_key.pub"});
    QVERIFY(fingerprint.waitForFinished(scaledTimeout(30000)));
    const QString serverKey = QString::fromLatin1(fingerprint.readAllStandardOutput()).section(' ', 1, 1);

    const int calls = server.recordedCalls().size();
    TerminalSession *opened = tabs->openSshTab(loginSession(server, "true"), QString());
    const auto shownQuestion = [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "hostKeyChangedQuestion" && window->isVisible())
                return qobject_cast<QMessageBox *>(window);
        }
        return static_cast<QMessageBox *>(nullptr);
    };
    QMessageBox *question = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((question = shownQuestion()), scaledTimeout(60000));
    QVERIFY(opened->isFailed());
    QVERIFY2(question->text().contains(serverKey) && serverKey.startsWith("SHA256:"),
             qPrintable(question->text() + " / " + serverKey));
    QVERIFY(question->informativeText().contains("intercepting"));
    question->findChild<QAbstractButton *>("replaceHostKeyButton")->click();

    // The old entry for this address is gone, the other one stays; ssh ran again.
    QTRY_COMPARE_WITH_TIMEOUT(server.recordedCalls().size(), calls + 2, scaledTimeout(60000));
    const QByteArray after = readFile(server.knownHostsPath());
    QVERIFY2(!after.contains("[127.0.0.1]:" + port) && after.contains("[localhost]:" + port),
             after.constData());
    file.setFileName(server.knownHostsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(known);
}

QTEST_MAIN(TestSSHTab)
#include "tst_sshtab.moc"

// A live connection is made again in the same pane once the user agrees, as closing a running
// terminal asks; a duplicate tab opens the same saved session right of it.
void TestSSHTab::liveConnectionReconnectsInPlaceAndDuplicates()
{
    const QString marker = server.scratchDir() + "/live-connections";
    SSHSession session = loginSession(server, "echo up >> " + marker + "; exec sleep 60");
    session.id = QStringLiteral("s-00000000cafe");
    TerminalSession *opened = tabs->openSshTab(session, QString());
    QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("up\n"), scaledTimeout(60000));

    settings->setValue(SettingKeys::confirmCloseRunning, true);
    QString asked;
    whenModalShown([&asked](QWidget *box) {
        asked = box->objectName();
        QVERIFY(pressButton(box, "No"));
    });
    QVERIFY(!tabs->reconnect(0));
    QCOMPARE(asked, QStringLiteral("reconnectQuestion"));
    whenModalShown([](QWidget *box) { QVERIFY(pressButton(box, "Yes")); });
    QVERIFY(tabs->reconnect(0));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("up\nup\n"), scaledTimeout(60000));
    // Made again on purpose: no "ended" line in between.
    QVERIFY(!terminalText(opened->terminal()).contains("Press Enter to reconnect"));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->sessionAt(0), opened);
    QVERIFY(!tabs->isFailed(0));

    // Without the question setting it goes at once.
    settings->setValue(SettingKeys::confirmCloseRunning, false);
    QVERIFY(tabs->reconnect(0));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("up\nup\nup\n"), scaledTimeout(60000));
    settings->setValue(SettingKeys::confirmCloseRunning, true);

    tabs->newTerminalTab(QString(), QString());
    tabs->setCurrentIndex(0);
    TerminalSession *copy = tabs->duplicateTab(0);
    QVERIFY(copy);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->sessionAt(1), copy);
    QCOMPARE(copy->sshSession().id, session.id);
    QCOMPARE(tabs->tabText(1), session.displayName());
    QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("up\nup\nup\nup\n"), scaledTimeout(60000));
}
