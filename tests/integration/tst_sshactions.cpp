// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include <qtermwidget.h>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "support/testdeadline.h"
#include "support/windowtest.h"
#include "settings/settings.h"
#include "ssh/sshsessionstore.h"
#include "support/sshtestserver.h"
#include "support/modaltest.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// Connecting from the main window against a real sshd; the ssh wrapper records what ssh got.
class TestSSHActions : public QObject
{
    Q_OBJECT

private:
    // All test functions share this one server, so its recorded calls pile up from row to row. The
    // tests that wait for a new call therefore take the count first and look for one more.
    SSHTestServer server;

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // From here on the `ssh` a tab starts is the recording wrapper, which recordedCalls() and
        // recordedArgs() depend on.
        server.usePathWithWrapper();
    }

    // Each row holds the typed text, the complete argument list expected in this order, and the
    // tab title.
    void quickConnect_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("args"); // empty: no tab at all
        QTest::addColumn<QString>("title");
        // A typed address takes the preferences' connect timeout and keep-alive.
        const QStringList timeouts{"-o", "ConnectTimeout=15", "-o", "ServerAliveInterval=30"};
        // The port moves into `-p 2222` and leaves the destination, while the title keeps it.
        QTest::newRow("user, host, port")
            << "deploy@build01:2222" << (QStringList{"-p", "2222"} + timeouts + QStringList{"deploy@build01"})
            << "deploy@build01:2222";
        QTest::newRow("host alone") << "build01" << (timeouts + QStringList{"build01"}) << "build01";
        // Only the port is split off; both at signs stay in the destination for ssh to interpret.
        QTest::newRow("two at signs")
            << "a@b@c:2200" << (QStringList{"-p", "2200"} + timeouts + QStringList{"a@b@c"}) << "a@b@c:2200";
        // "ssh" is not a port number, so the text stays whole as the destination and no `-p` is
        // added.
        QTest::newRow("word after the colon")
            << "build01:ssh" << (timeouts + QStringList{"build01:ssh"}) << "build01:ssh";
        QTest::newRow("bare colon") << "build01:" << (timeouts + QStringList{"build01:"}) << "build01:";
        // Port 0 adds no `-p` and disappears from the title too, which gives the same result as
        // typing "build01".
        QTest::newRow("port 0 is the default")
            << "build01:0" << (timeouts + QStringList{"build01"}) << "build01";
        // Splitting at the last colon would turn this into host ":" and port 1; the address has to
        // stay in one piece.
        QTest::newRow("bare IPv6") << "::1" << (timeouts + QStringList{"::1"}) << "::1";
        // The brackets separate address and port. They are dropped from ssh's argument but kept in
        // the title.
        QTest::newRow("user, IPv6, port")
            << "deploy@[::1]:2200" << (QStringList{"-p", "2200"} + timeouts + QStringList{"deploy@::1"})
            << "deploy@[::1]:2200";
        // Without a host there is nothing to connect to; the empty argument list tells
        // quickConnect() to expect no tab.
        QTest::newRow("user only") << "deploy@" << QStringList{} << QString();
        QTest::newRow("port only") << ":2222" << QStringList{} << QString();
    }
    void quickConnect()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        TestHome home;
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        // Taken before Return is pressed, since earlier rows have left calls behind.
        const int calls = server.recordedCalls().size();
        auto *edit = window.findChild<QLineEdit *>("quickConnectEdit");
        edit->setText(input);
        QTest::keyClick(edit, Qt::Key_Return);
        if (args.isEmpty()) {
            QCOMPARE(window.tabs()->count(), 0);
            return;
        }
        // The tab exists at once; ssh may fail and close it later.
        QCOMPARE(window.tabs()->count(), 1);
        QCOMPARE(window.tabs()->tabText(0), title);
        // A typed address does not come from the session store, so it has no id, yet it still
        // counts as an ssh session.
        QCOMPARE(window.tabs()->sessionAt(0)->sshSession().id, QString());
        QVERIFY(window.tabs()->sessionAt(0)->isSsh());
        // ssh starts asynchronously. Reading the arguments before the new call is recorded could
        // return those of the previous row.
        QTRY_COMPARE_WITH_TIMEOUT(server.recordedCalls().size(), calls + 1, scaledTimeout(20000));
        QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()), args);
    }

    // Follows one new session through the store, the tree and the tab, then waits for a file that
    // only a successful login can create.
    void newSessionIsStoredAndConnected()
    {
        TestHome home;
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *store = &model.sessionStore;
        const QString marker = server.scratchDir() + "/connected-new-session";

        // Set up before the click, because the click opens the modal dialog; the checks after it
        // run once the dialog has closed.
        whenModalShown([&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QString("New SSH Session"));
            dialog->findChild<QLineEdit *>("nameEdit")->setText("Test box");
            dialog->findChild<QLineEdit *>("hostEdit")->setText(server.host());
            dialog->findChild<QSpinBox *>("portSpin")->setValue(server.port());
            dialog->findChild<QLineEdit *>("usernameEdit")->setText(server.userName());
            dialog->findChild<QLineEdit *>("identityFileEdit")->setText(server.userKeyPath());
            // The file shows that the login worked and the command ran. The sleep keeps the
            // connection from ending as soon as the file exists.
            dialog->findChild<QLineEdit *>("startupCommandEdit")->setText("touch '" + marker + "'; sleep 60");
            pressButton(dialog, "Save and Connect");
        });
        window.findChild<QPushButton *>("newSessionButton")->click();

        QCOMPARE(store->sessions().size(), 1);
        const SSHSession stored = store->sessions().first();
        // The dialog code above enters no id, so this one was assigned on the way into the store.
        QCOMPARE(stored.id.size(), 14);
        QCOMPARE(stored.name, QString("Test box"));
        auto *tree = window.findChild<QTreeWidget *>("sessionTree");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QString("Test box"));

        QCOMPARE(window.tabs()->count(), 1);
        QCOMPARE(window.tabs()->tabText(0), QString("Test box"));
        // Linked to the stored copy, so the status bar and the next start know it.
        QCOMPARE(window.tabs()->sessionAt(0)->sshSession().id, stored.id);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), scaledTimeout(30000));
        // Only the first five arguments are compared. `-t` is there because the session has a
        // startup command; connectFormConnects() sets none and its list starts with `-p`.
        QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()).mid(0, 5),
                 QStringList({"-t", "-p", QString::number(server.port()), "-i", server.userKeyPath()}));
    }

    void connectFormConnects_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Connect") << "Connect" << false;
        QTest::newRow("Save and Connect") << "Save and Connect" << true;
    }
    // File > SSH Connect: a destination (offered from those typed before) with a key connects
    // at once, saved only when asked.
    void connectFormConnects()
    {
        QFETCH(QString, button);
        QFETCH(bool, saved);
        TestHome home;
        Settings settings;
        // One earlier destination gives the completer a row 0 to offer, and lets the end of the
        // test see the new destination take its place at the front.
        settings.setValue(SettingKeys::quickConnectRecent, QStringList{"earlier@example.invalid"});
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        const int calls = server.recordedCalls().size();
        const QString destination =
            QStringLiteral("%1@%2:%3").arg(server.userName(), server.host()).arg(server.port());
        // The checks in the callback run only if the dialog appears. Without this flag a dialog
        // that never opened would skip them silently.
        bool shown = false;
        whenModalShown([&](QWidget *dialog) {
            shown = true;
            QCOMPARE(dialog->objectName(), QString("sshConnectDialog"));
            auto *edit = dialog->findChild<QLineEdit *>("destinationEdit");
            QCOMPARE(edit->completer()->model()->index(0, 0).data().toString(),
                     QString("earlier@example.invalid"));
            // Read before the fields change but verified only after the button press: a failing
            // QVERIFY returns from the callback, which would leave the modal dialog open.
            const bool focused = dialog->focusWidget() == edit;
            edit->setText(destination);
            dialog->findChild<QLineEdit *>("identityFileEdit")->setText(server.userKeyPath());
            pressButton(dialog, button);
            QVERIFY(focused);
        });
        windowAction(window, "sshConnectAction")->trigger();
        QVERIFY(shown);

        QCOMPARE(window.tabs()->count(), 1);
        QCOMPARE(model.sessionStore.sessions().size(), saved ? 1 : 0);
        // A saved session's tab carries the id of the stored copy; an unsaved one has an empty id,
        // as with quick connect.
        QCOMPARE(window.tabs()->sessionAt(0)->sshSession().id,
                 saved ? model.sessionStore.sessions().first().id : QString());
        QCOMPARE(settings.value(SettingKeys::quickConnectRecent).value(0), destination);
        QTRY_COMPARE_WITH_TIMEOUT(server.recordedCalls().size(), calls + 1, scaledTimeout(20000));
        QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()).mid(0, 4),
                 QStringList({"-p", QString::number(server.port()), "-i", server.userKeyPath()}));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestSSHActions)
#include "tst_sshactions.moc"
