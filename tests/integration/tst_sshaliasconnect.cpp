// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Sessions imported from an OpenSSH configuration connect to a real sshd on 127.0.0.1 as
// `ssh <alias>` does: with the blocks of the alias, never those written for its address.
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "ssh/sshconfigimporter.h"
#include "ssh/sshsessionstore.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

class TestSSHAliasConnect : public QObject
{
    Q_OBJECT

private:
    TestHome home;
    SSHTestServer server;
    QScopedPointer<Settings> settings;

    QString marker() const { return server.scratchDir() + "/ran"; }
    QString why() const { return QString::fromLocal8Bit(server.serverLog().right(2000)); }

    SSHSession imported(const QString &alias)
    {
        SSHSessionStore store(home.path() + "/ssh_sessions.json");
        for (const SSHSession &candidate : SSHConfigImporter(store).candidates(server.clientConfigPath())) {
            if (candidate.name == alias)
                return candidate;
        }
        return SSHSession();
    }

    // Connects the session and returns what the command it ran on the server wrote.
    QString ranOnServer(const SSHSession &session)
    {
        QFile::remove(marker());
        SessionTabManager tabs(settings.data(), nullptr);
        const QPointer<QTermWidget> terminal = tabs.openSshTab(session, QString())->terminal();
        if (!QTest::qWaitFor([&] { return QFileInfo(marker()).size() > 0 || tabs.isFailed(0); },
                             scaledTimeout(60000)))
            return QStringLiteral("(nothing ran) ") + why();
        if (!QFileInfo::exists(marker()))
            return (terminal ? terminalText(terminal) : QStringLiteral("(tab closed)")) + why();
        return QString::fromUtf8(readFile(marker())).trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        server.usePathWithWrapper();
        settings.reset(new Settings);
        // The user's blocks come before the test's own defaults, as a user's file would hold them.
        QFile config(server.clientConfigPath());
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QByteArray defaults = config.readAll();
        config.close();
        const QByteArray blocks = "Host box\n"
                                  "  HostName 127.0.0.1\n"
                                  "  Port " +
                                  QByteArray::number(server.port()) +
                                  "\n"
                                  "  User " +
                                  server.userName().toUtf8() +
                                  "\n"
                                  "  RemoteCommand echo alias > " +
                                  marker().toUtf8() +
                                  "\n"
                                  // For those who type the address: through a jump host that
                                  // does not exist, with another command.
                                  "Host 127.0.0.*\n"
                                  "  ProxyJump nobody@jump.invalid\n"
                                  "  RemoteCommand echo address > " +
                                  marker().toUtf8() + "\n";
        // They live in the user's ~/.ssh/config, which Kelvora reads; the test's ssh reads it
        // through the test's own file.
        const QString userFile = home.writeFile(".ssh/config", blocks);
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("Include " + userFile.toUtf8() + "\n" + defaults);
    }

    void importedSessionUsesTheAliasBlocks()
    {
        const SSHSession session = imported("box");
        QCOMPARE(session.sshAlias, QString("box"));
        QCOMPARE(session.host, server.host());
        QCOMPARE(ranOnServer(session), QString("alias"));
        // The file sets a connect timeout for every host, but no keep-alive: the preferences'
        // keep-alive stands in. Its RemoteCommand gets a terminal.
        QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()),
                 (QStringList{"-t", "-o", "ServerAliveInterval=30", "box"}));
    }

    // A command the user set since the import replaces the file's RemoteCommand (ssh refuses
    // both at once); everything else still comes from the alias's blocks.
    void changedCommandReplacesTheFilesCommand()
    {
        SSHSession session = imported("box");
        session.startupCommand = "echo changed > " + marker();
        QCOMPARE(ranOnServer(session), QString("changed"));
        QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()),
                 (QStringList{"-t", "-o", "ServerAliveInterval=30", "-o", "RemoteCommand=none", "box",
                              "echo changed > " + marker()}));
    }

    void changedPortIsPassedOn()
    {
        SSHSession session = imported("box");
        const int port = session.port;
        session.port = 1; // nothing listens there
        QFile::remove(marker());
        SessionTabManager tabs(settings.data(), nullptr);
        tabs.openSshTab(session, QString());
        QTRY_VERIFY_WITH_TIMEOUT(tabs.isFailed(0), scaledTimeout(60000));
        QCOMPARE(SSHTestServer::withoutSharing(server.recordedArgs()),
                 (QStringList{"-t", "-p", "1", "-o", "ServerAliveInterval=30", "box"}));
        session.port = port;
        QCOMPARE(ranOnServer(session), QString("alias"));
    }

    // An alias since removed from the file would have ssh look the alias up as a host name;
    // the session goes to the address it holds instead.
    void aliasGoneFromTheFileConnectsByAddress()
    {
        SSHSession session = imported("box");
        session.sshAlias = QStringLiteral("gone");
        session.host = session.imported.host = QStringLiteral("localhost");
        session.startupCommand = session.imported.startupCommand = "echo detached > " + marker();
        QCOMPARE(ranOnServer(session), QString("detached"));
        const QStringList args = server.recordedArgs();
        QVERIFY2(!args.contains("gone"), qPrintable(args.join(' ')));
        QVERIFY2(args.contains(server.userName() + "@localhost"), qPrintable(args.join(' ')));
    }
};

QTEST_MAIN(TestSSHAliasConnect)
#include "tst_sshaliasconnect.moc"
