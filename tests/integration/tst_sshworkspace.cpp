// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QtTest>

#include <qtermwidget.h>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "ssh/sshsessionstore.h"
#include "support/sessionbuilders.h"
#include "support/sshtestserver.h"
#include "support/testdeadline.h"
#include "support/terminaltest.h"
#include "support/testprofile.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/workspacetabs.h"
#include "terminal/terminalsession.h"
#include "workspace/workspacestore.h"

// SSH tabs in session.json and in the status bar, against a real sshd on 127.0.0.1.
class TestSSHWorkspace : public QObject
{
    Q_OBJECT

private:
    // Shared by all test functions: settings and files changed in one test are still there in the
    // next, so a test that changes a setting puts it back itself.
    TestProfile profile;
    SSHTestServer server;

    // A session that logs in and stays connected until its tab closes: cat ends with the
    // connection, and no remote shell writes history into the real home.
    SSHSession catSession(const QString &name) const
    {
        SSHSession session = loginSession(server, QStringLiteral("exec cat"));
        session.name = name;
        return session;
    }
    QString unnamedText() const
    {
        return QStringLiteral("%1@127.0.0.1:%2").arg(server.userName()).arg(server.port());
    }
    // Adds the session to ssh_sessions.json and returns its id.
    QString storeSession(const QString &name) const
    {
        // Writes through a short-lived store of its own, so a test has to open the store it works
        // with afterwards to find the session. The id is taken from the last entry, which relies
        // on addSession appending.
        SSHSessionStore store(QString(), nullptr);
        store.addSession(catSession(name));
        return store.sessions().constLast().id;
    }
    // Counts over the whole server log, which keeps growing across tests. Callers note the number
    // first and wait for it to rise by the logins they expect.
    int logins() const { return server.serverLog().count("Accepted publickey"); }
    // Empty for a missing tab, a local tab and an SSH tab without a stored id alike, so an empty
    // result alone does not prove that the tab is local.
    static QString sessionIdOf(const SessionTabManager &tabs, int index)
    {
        const TerminalSession *session = tabs.sessionAt(index);
        return session && session->isSsh() ? session->sshSession().id : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        server.usePathWithWrapper();
    }
    // Runs after each test function and each data row, even a failed one, so no stored session
    // reaches the next. session.json is left in place.
    void cleanup() { QFile::remove(SSHSessionStore(QString(), nullptr).filePath()); }

    void sshTabsComeBackBySessionId()
    {
        const QString named = storeSession("build box");
        const QString unnamed = storeSession(QString());
        // Canonical because it is later compared with the directory of a running shell, which
        // would differ if the temporary path went through a symbolic link.
        const QString dir = QDir(profile.home.path()).canonicalPath();
        // One tab per case: a stored name that must win over the saved title, a plain local tab,
        // an id the store does not have, and an unnamed session without a title. The active index
        // is the last tab, so falling back to the first would show.
        const QJsonObject saved{
            {"tabs",
             QJsonArray{QJsonObject{{"cwd", "/"}, {"title", "stale"}, {"ssh_session_id", named}},
                        QJsonObject{{"cwd", dir}, {"title", "Term 9"}},
                        QJsonObject{{"cwd", dir}, {"title", "gone"}, {"ssh_session_id", "s-0000000000ff"}},
                        QJsonObject{{"cwd", "/"}, {"ssh_session_id", unnamed}}}},
            {"active_index", 3}};
        profile.home.writeFile(".config/Kelvora/session.json", QJsonDocument(saved).toJson());

        // Opened after both sessions are on disk, and declared before the tab manager so that it
        // outlives the manager using it.
        SSHSessionStore store(QString(), nullptr);
        SessionTabManager tabs(&profile.settings, nullptr);
        // Has to precede restore, which needs the store to turn the saved ids into sessions.
        tabs.launcher()->setSessionStore(&store);
        const int before = logins();
        QVERIFY(WorkspaceTabs::restore(tabs, WorkspaceStore().load()));
        // A local tab keeps its number; one whose session is gone opens a shell of a free number.
        QCOMPARE(tabTexts(tabs), QStringList({"build box", "Term 9", "Term 1", unnamedText()}));
        QCOMPARE(tabs.currentIndex(), 3);
        QCOMPARE(sessionIdOf(tabs, 0), named);
        QCOMPARE(sessionIdOf(tabs, 1), QString());
        QCOMPARE(sessionIdOf(tabs, 2), QString());
        QCOMPARE(sessionIdOf(tabs, 3), unnamed);
        // Of the four tabs two have a stored session, hence two logins. On a timeout the end of
        // the server log is printed.
        QTRY_VERIFY2_WITH_TIMEOUT(logins() == before + 2, server.serverLog().right(2000).constData(),
                                  scaledTimeout(60000));
        // The two sessions differ in name and id but not in connection settings, so these
        // arguments fit either call.
        QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()),
                 (QStringList{"-t", "-p", QString::number(server.port()), "-i", server.userKeyPath(), "-o",
                              "ConnectTimeout=15", "-o", "ServerAliveInterval=30",
                              server.userName() + "@127.0.0.1", "exec cat"}));
        // The unknown session's tab is a local shell where that tab was, and says why.
        QTRY_COMPARE_WITH_TIMEOUT(tabs.sessionAt(2)->workingDirectory(), dir, scaledTimeout(20000));
        QTRY_VERIFY_WITH_TIMEOUT(terminalText(tabs.sessionAt(2)->terminal())
                                     .contains("The saved SSH session of this pane was deleted"),
                                 scaledTimeout(20000));

        QVERIFY(WorkspaceStore().save(WorkspaceTabs::capture(tabs)));
        // Parsed as plain JSON instead of through WorkspaceStore::load, so that the key names in
        // the file are checked too.
        const QJsonArray written =
            QJsonDocument::fromJson(readFile(WorkspaceStore::filePath())).object().value("tabs").toArray();
        QCOMPARE(written.size(), 4);
        QCOMPARE(written.at(0).toObject().value("ssh_session_id").toString(), named);
        QCOMPARE(written.at(0).toObject().value("title").toString(), QString("build box"));
        QVERIFY(!written.at(1).toObject().contains("ssh_session_id"));
        // The tab became an ordinary local one, so saving drops the dead id.
        QVERIFY(!written.at(2).toObject().contains("ssh_session_id"));
        QCOMPARE(written.at(3).toObject().value("ssh_session_id").toString(), unnamed);
        tabs.closeAllTabs();
    }

    void typedConnectionComesBackAsSsh()
    {
        SessionTabManager tabs(&profile.settings, nullptr);
        SSHSession typed = catSession(QString());
        typed.identityFile.clear(); // a typed connection has only user, host and port
        const int before = logins();
        // The session no longer names a key, so the login depends on this default. It stays set
        // until the restored tabs have connected too.
        profile.settings.setValue(SettingKeys::defaultSshIdentityFile, server.userKeyPath());
        // The title deliberately differs from the user, host and port text, which shows that the
        // title itself is saved and restored.
        tabs.openSshTab(typed, QStringLiteral("me@box"));
        QTRY_VERIFY2_WITH_TIMEOUT(logins() == before + 1, server.serverLog().right(2000).constData(),
                                  scaledTimeout(60000));
        QVERIFY(WorkspaceStore().save(WorkspaceTabs::capture(tabs)));
        tabs.closeAllTabs();

        QJsonObject saved = QJsonDocument::fromJson(readFile(WorkspaceStore::filePath())).object();
        QJsonArray written = saved.value("tabs").toArray();
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.at(0).toObject().value("title").toString(), QString("me@box"));
        QVERIFY(!written.at(0).toObject().contains("ssh_session_id"));
        // Compares the whole object, so any further key written for a typed connection, such as
        // its command, fails here.
        QCOMPARE(
            written.at(0).toObject().value("ssh_quick_connect").toObject(),
            (QJsonObject{{"host", server.host()}, {"port", server.port()}, {"username", server.userName()}}));

        // Hostile and malformed entries from a hand-edited file: the hostile host stays a
        // destination behind "--"; an entry without a usable host is a local shell.
        const QString marker = server.scratchDir() + "/restored-proxy";
        written.append(
            QJsonObject{{"cwd", "/"},
                        {"title", "evil"},
                        {"ssh_quick_connect",
                         QJsonObject{{"host", "-oProxyCommand=touch " + marker + " #"}, {"port", 22}}}});
        written.append(
            QJsonObject{{"cwd", "/"}, {"ssh_quick_connect", QJsonObject{{"host", 7}, {"port", "x"}}}});
        saved.insert("tabs", written);
        profile.home.writeFile(".config/Kelvora/session.json", QJsonDocument(saved).toJson());

        SessionTabManager restored(&profile.settings, nullptr);
        // Calls are recorded across tests as well, so only those after this count belong to the
        // restore.
        const int calls = server.recordedCalls().size();
        QVERIFY(WorkspaceTabs::restore(restored, WorkspaceStore().load()));
        QCOMPARE(tabTexts(restored), QStringList({"me@box", "evil", "Term 1"}));
        // Still measured from the count at the start: with 2 logins before, the typed tab made 3
        // and its restored copy makes 4. The "evil" tab adds none.
        QTRY_VERIFY2_WITH_TIMEOUT(logins() == before + 2, server.serverLog().right(2000).constData(),
                                  scaledTimeout(60000));
        // Waiting for the failure gives the marker check below its meaning: by then ssh has dealt
        // with the odd host.
        QTRY_VERIFY_WITH_TIMEOUT(restored.isFailed(1), scaledTimeout(60000));
        // One call each for "me@box" and "evil"; the malformed entry starts no ssh.
        QTRY_COMPARE_WITH_TIMEOUT(server.recordedCalls().size(), calls + 2, scaledTimeout(20000));
        // The two calls may come in either order and an ordinary host is passed without "--", so
        // one match among them is enough.
        bool guarded = false;
        for (const QStringList &call : server.recordedCalls().mid(calls))
            guarded = guarded || call.contains("--");
        QVERIFY(guarded);
        QVERIFY(!QFileInfo::exists(marker));
        QVERIFY(!restored.sessionAt(2)->isSsh());
        profile.settings.setValue(SettingKeys::defaultSshIdentityFile, QString());
        restored.closeAllTabs();
    }

    void statusShowsTheStoredSession_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // %1: the unnamed session's text
        QTest::newRow("named session") << "named"
                                       << "SSH: build box";
        QTest::newRow("unnamed session") << "unnamed"
                                         << "SSH: %1";
        QTest::newRow("quick connection") << "quick"
                                          << "SSH: %1";
        // The tab still knows where it went.
        QTest::newRow("session deleted while open") << "deleted"
                                                    << "SSH: build box";
        QTest::newRow("session behind jump hosts") << "routed"
                                                   << "SSH: build box via bastion, me@inner:2222";
    }
    void statusShowsTheStoredSession()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // Guarded because QString::arg prints a warning when the text has no placeholder.
        if (expected.contains("%1"))
            expected = expected.arg(unnamedText());
        // A quick connection is not stored and keeps an empty id. The other kinds are stored, and
        // "unnamed" alone gets no name.
        const QString id =
            kind == "quick" ? QString() : storeSession(kind == "unnamed" ? QString() : "build box");

        // Created after the session was stored, so that its own store can load it from the file.
        // The window comes later still and is therefore destroyed first.
        ProgramModel model(&profile.settings, "2.2.0");

        MainWindow window(model.windowModel());
        auto *store = &model.sessionStore;
        SSHSession session = kind == "quick" ? catSession(QString()) : store->session(id);
        // Catches a failed lookup before the labels are checked; for "quick" both ids are empty.
        QCOMPARE(session.id, id);
        // The jump hosts go into both the copy that is opened and the stored session, so the two
        // agree. No login is awaited in this test, so these hosts need not exist.
        if (kind == "routed") {
            session.jumpHosts = QStringList{"bastion", "me@inner:2222"};
            store->updateSession(session);
        }
        window.tabs()->openSshTab(session, kind == "quick" ? unnamedText() : QString());
        // Removed only once the tab is open, so the name in the label has to come from what the
        // tab kept.
        if (kind == "deleted")
            store->removeSession(id);
        refreshStatusBar(window);
        QCOMPARE(window.findChild<QLabel *>("sshLabel")->text(), expected);
        // The far end, not the local shell and folder.
        QCOMPARE(window.findChild<QLabel *>("shellLabel")->text(), QString("ssh"));
        QCOMPARE(window.findChild<QLabel *>("cwdLabel")->text(), unnamedText());
        window.tabs()->closeAllTabs();
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSSHWorkspace)
#include "tst_sshworkspace.moc"
