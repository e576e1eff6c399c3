// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "support/modaltest.h"
#include "support/sessionbuilders.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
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
    void typedConnectionUsesTitleAndDefaultKey();
    void hostileFieldsNeverBecomeOptions_data();
    void hostileFieldsNeverBecomeOptions();
    void unreachableHostStaysWithReasonAndRetriesSameVector();
    void refusedConnectionReconnectsOnEnter();
    void splitPaneRunsTheSameConnection();
    void liveConnectionAsksBeforeClosing();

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

    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 0, 60000);
    QCOMPARE(readFile(marker), QByteArray("42\n"));
    QCOMPARE(server.recordedArgs(),
             (QStringList{"-p", QString::number(server.port()), "-i", server.userKeyPath(),
                          server.userName() + "@127.0.0.1", session.startupCommand}));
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
    QCOMPARE(tabs->tabText(2), QStringLiteral("Term 3"));
    QVERIFY(typed->isSsh());
    QCOMPARE(typed->sshSession().id, QString());

    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, 60000);
    QCOMPARE(server.recordedArgs().mid(2, 2), (QStringList{"-i", keyInHome}));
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

    tabs->openSshTab(session, QString());
    // ssh fails, and the tab stays to say so.
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isFailed(0), 60000);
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

    QTRY_VERIFY_WITH_TIMEOUT(tabs->isFailed(0), 60000);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QString::fromUtf8("\u26A0 ") + text);
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(terminal).contains("Connection to " + text +
                                                             " ended (exit status 255). Press Enter to "
                                                             "reconnect, Ctrl+Shift+W to close."),
                             20000);
    // ssh's own words stay above ours.
    QVERIFY2(terminalText(terminal).contains("nosuchhost.invalid"), qPrintable(terminalText(terminal)));

    QVERIFY(tabs->reconnect(0));
    QTRY_COMPARE_WITH_TIMEOUT(server.recordedCalls().size(), calls + 2, 60000);
    const QList<QStringList> recorded = server.recordedCalls();
    QCOMPARE(recorded.last(), recorded.at(recorded.size() - 2));
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isFailed(0), 60000);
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
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isFailed(0), 60000);
    QCOMPARE(tabs->tabText(0), QString::fromUtf8("\u26A0 typed title"));
    QVERIFY(terminalText(terminal).contains("refused"));

    QVERIFY2(server.restart(), qPrintable(server.errorText()));
    QTest::keyClick(terminalDisplay(terminal), Qt::Key_Return);
    // The same vector logs in now; exit status 0 closes the tab as always.
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    QVERIFY(server.serverLog().contains("Accepted publickey"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 0, 60000);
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
    QTRY_VERIFY_WITH_TIMEOUT(first->isFailed(), 60000);
    const int calls = server.recordedCalls().size();

    TerminalSession *pane = tabs->splitCurrent(Qt::Horizontal);
    QVERIFY(pane->isSsh());
    QCOMPARE(tabs->currentSession(), pane);
    QTRY_VERIFY_WITH_TIMEOUT(pane->isFailed(), 60000);
    QCOMPARE(server.recordedCalls().size(), calls + 1);
    QCOMPARE(server.recordedCalls().last(), server.recordedCalls().at(calls - 1));
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(pane->terminal()).contains("Press Enter to reconnect"), 20000);
    QCOMPARE(tabs->tabText(0), QString::fromUtf8("\u26A0 typed title"));

    QVERIFY2(server.restart(), qPrintable(server.errorText()));
    QTest::keyClick(terminalDisplay(pane->terminal()), Qt::Key_Return);
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    // Its command ended well, so that pane closed; the first still waits with its message.
    QTRY_COMPARE_WITH_TIMEOUT(tabs->tabAt(0)->sessions(), QList<TerminalSession *>{first}, 60000);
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
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(up), qPrintable(why()), 60000);
    QVERIFY(opened->isBusy());
    QCOMPARE(tabs->busyTabCount(), 1);

    QStringList asked;
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            asked << box->windowTitle() + ": " + box->text();
            pressButton(box, "&No");
        }
    });
    answering.start(20);
    QVERIFY(!tabs->requestClosePane(opened));
    QVERIFY(!tabs->requestCloseTab(0));
    const QString question = "Confirm Close: There are 1 active terminal(s). Close anyway?";
    QCOMPARE(asked, QStringList({question, question}));
    QCOMPARE(tabs->count(), 1);

    QVERIFY(QFile(drop).open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(opened->isFailed(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!opened->isBusy(), 20000);
    QCOMPARE(tabs->busyTabCount(), 0);
    QVERIFY(tabs->requestClosePane(opened));
    QCOMPARE(tabs->count(), 0);
    QCOMPARE(asked.size(), 2);
}

QTEST_MAIN(TestSSHTab)
#include "tst_sshtab.moc"
