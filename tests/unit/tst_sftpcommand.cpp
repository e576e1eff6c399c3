// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QtTest>

#include "ssh/sftpcommand.h"
#include "ssh/sshlaunch.h"

// sftp spells several of ssh's options differently (-P for -p) or gives the same letter another
// meaning (-S is its ssh program, -l a bandwidth limit, -a resuming): what ssh is given for a
// pane must reach sftp as the same connection.
class TestSftpCommand : public QObject
{
    Q_OBJECT

private slots:
    void connectionOptionsKeepTheirMeaning_data();
    void connectionOptionsKeepTheirMeaning();
};

void TestSftpCommand::connectionOptionsKeepTheirMeaning_data()
{
    QTest::addColumn<QStringList>("ssh");
    QTest::addColumn<QStringList>("sftp");
    QTest::newRow("port, key, options")
        << QStringList{"-p", "2222", "-i", "/k/id", "-o", "IdentitiesOnly=yes", "me@web1"}
        << QStringList{"-P", "2222", "-i", "/k/id", "-o", "IdentitiesOnly=yes", "--", "me@web1"};
    QTest::newRow("terminal and remote command left out")
        << QStringList{"-t", "-p22", "web1", "htop"} << QStringList{"-P", "22", "--", "web1"};
    QTest::newRow("forwards and agent left out")
        << QStringList{"-L", "8080:localhost:80", "-A", "-D", "1080", "-J", "jump", "web1"}
        << QStringList{"-J", "jump", "--", "web1"};
    QTest::newRow("control socket is no ssh program")
        << QStringList{"-S", "/run/user/1/kelvora/cm-1", "-M", "web1"}
        << QStringList{"-o", "ControlPath=/run/user/1/kelvora/cm-1", "-o", "ControlMaster=yes", "--", "web1"};
    QTest::newRow("control socket with a blank")
        << QStringList{"-S", "/tmp/my dir/s", "web1"}
        << QStringList{"-o", "ControlPath=\"/tmp/my dir/s\"", "--", "web1"};
    QTest::newRow("user by -l is no bandwidth limit")
        << QStringList{"-l", "admin", "web1"} << QStringList{"-o", "User=admin", "--", "web1"};
    QTest::newRow("clustered flags") << QStringList{"-4Cqp", "2200", "web1"}
                                     << QStringList{"-4", "-C", "-q", "-P", "2200", "--", "web1"};
    QTest::newRow("IPv6 address in brackets")
        << QStringList{"root@fe80::1"} << QStringList{"--", "root@[fe80::1]"};
    QTest::newRow("fenced destination")
        << QStringList{"--", "-oProxyCommand=x", "cmd"} << QStringList{"--", "-oProxyCommand=x"};
}

void TestSftpCommand::connectionOptionsKeepTheirMeaning()
{
    QFETCH(QStringList, ssh);
    QFETCH(QStringList, sftp);
    SSHLaunch launch;
    // A program that is nowhere: no -S of its own, so only the translation shows.
    launch.program = QStringLiteral("/nonexistent/ssh");
    launch.arguments = ssh;
    QCOMPARE(sftpConnectionArguments(launch), sftp);
}

QTEST_GUILESS_MAIN(TestSftpCommand)
#include "tst_sftpcommand.moc"
