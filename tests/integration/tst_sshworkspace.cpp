// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QtTest>

#include <qtermwidget.h>

#include "mainwindow/mainwindow.h"
#include "ssh/sshsessionstore.h"
#include "support/sshtestserver.h"
#include "support/testprofile.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/workspacestore.h"

// SSH tabs in session.json and in the status bar, against a real sshd on 127.0.0.1.
class TestSSHWorkspace : public QObject
{
    Q_OBJECT

private:
    TestProfile profile;
    SSHTestServer server;

    // A session that logs in and stays connected until its tab closes: cat ends with the
    // connection, and no remote shell writes history into the real home.
    SSHSession loginSession(const QString &name) const
    {
        SSHSession session;
        session.name = name;
        session.host = server.host();
        session.port = server.port();
        session.username = server.userName();
        session.identityFile = server.userKeyPath();
        session.startupCommand = QStringLiteral("exec cat");
        return session;
    }
    QString unnamedText() const
    {
        return QStringLiteral("%1@127.0.0.1:%2").arg(server.userName()).arg(server.port());
    }
    // Adds the session to ssh_sessions.json and returns its id.
    QString storeSession(const QString &name) const
    {
        SSHSessionStore store(QString(), nullptr);
        store.addSession(loginSession(name));
        return store.sessions().constLast().id;
    }
    int logins() const { return server.serverLog().count("Accepted publickey"); }
    static QString sessionIdOf(const SessionTabManager &tabs, int index)
    {
        return tabs.widget(index)->property("sshSessionId").toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        server.usePathWithWrapper();
    }
    void cleanup() { QFile::remove(SSHSessionStore(QString(), nullptr).filePath()); }

    void sshTabsComeBackBySessionId()
    {
        const QString named = storeSession("build box");
        const QString unnamed = storeSession(QString());
        const QString dir = QDir(profile.home.path()).canonicalPath();
        const QJsonObject saved{
            {"tabs",
             QJsonArray{QJsonObject{{"cwd", "/"}, {"title", "stale"}, {"ssh_session_id", named}},
                        QJsonObject{{"cwd", dir}, {"title", "Term 9"}},
                        QJsonObject{{"cwd", dir}, {"title", "gone"}, {"ssh_session_id", "s-0000000000ff"}},
                        QJsonObject{{"cwd", "/"}, {"ssh_session_id", unnamed}}}},
            {"active_index", 3}};
        profile.home.writeFile(".config/Kelvora/session.json", QJsonDocument(saved).toJson());

        SSHSessionStore store(QString(), nullptr);
        SessionTabManager tabs(&profile.settings, nullptr);
        tabs.setSessionStore(&store);
        const int before = logins();
        QVERIFY(WorkspaceStore().restore(&tabs));
        QCOMPARE(tabTexts(tabs), QStringList({"build box", "Term 2", "Term 3", unnamedText()}));
        QCOMPARE(tabs.currentIndex(), 3);
        QCOMPARE(sessionIdOf(tabs, 0), named);
        QCOMPARE(sessionIdOf(tabs, 1), QString());
        QCOMPARE(sessionIdOf(tabs, 2), QString());
        QCOMPARE(sessionIdOf(tabs, 3), unnamed);
        QTRY_VERIFY2_WITH_TIMEOUT(logins() == before + 2, server.serverLog().right(2000).constData(), 60000);
        QCOMPARE(server.recordedArgs(),
                 (QStringList{"-p", QString::number(server.port()), "-i", server.userKeyPath(),
                              server.userName() + "@127.0.0.1", "exec cat"}));
        // The unknown session's tab is a local shell where that tab was.
        QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<QTermWidget *>(tabs.widget(2))->workingDirectory(), dir,
                                  20000);

        WorkspaceStore().save(&tabs);
        const QJsonArray written =
            QJsonDocument::fromJson(readFile(WorkspaceStore::filePath())).object().value("tabs").toArray();
        QCOMPARE(written.size(), 4);
        QCOMPARE(written.at(0).toObject().value("ssh_session_id").toString(), named);
        QCOMPARE(written.at(0).toObject().value("title").toString(), QString("build box"));
        QVERIFY(!written.at(1).toObject().contains("ssh_session_id"));
        QVERIFY(!written.at(2).toObject().contains("ssh_session_id"));
        QCOMPARE(written.at(3).toObject().value("ssh_session_id").toString(), unnamed);
        tabs.closeAllTabs();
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
                                          << "";
        QTest::newRow("session deleted while open") << "deleted"
                                                    << "SSH: ";
    }
    void statusShowsTheStoredSession()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        if (expected.contains("%1"))
            expected = expected.arg(unnamedText());
        const QString id =
            kind == "quick" ? QString() : storeSession(kind == "unnamed" ? QString() : "build box");

        MainWindow window(&profile.settings, "2.2.0");
        auto *store = window.findChild<SSHSessionStore *>();
        const SSHSession session = kind == "quick" ? loginSession(QString()) : store->session(id);
        QCOMPARE(session.id, id);
        window.tabs()->openSshTab(session, kind == "quick" ? unnamedText() : QString());
        if (kind == "deleted")
            store->removeSession(id);
        QMetaObject::invokeMethod(&window, "updateStatusBar");
        QCOMPARE(window.findChild<QLabel *>("sshLabel")->text(), expected);
        QCOMPARE(window.findChild<QLabel *>("shellLabel")->text(), QString("sh"));
        window.tabs()->closeAllTabs();
    }
};

QTEST_MAIN(TestSSHWorkspace)
#include "tst_sshworkspace.moc"
