// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// What `kelvora --connect <name or id>` and `kelvora ssh://...` open, and what they refuse.
#include <QProcess>
#include <QtTest>

#include "support/sessionbuilders.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshlaunchtargets.h"
#include "support/testdeadline.h"

namespace {

SSHSession withName(SSHSession session, const QString &name)
{
    session.name = name;
    return session;
}

// "id|user|host|port" per session opened.
QStringList describe(const QVector<SSHSession> &sessions)
{
    QStringList result;
    for (const SSHSession &s : sessions)
        result << QStringList{s.id, s.username, s.host, QString::number(s.port)}.join(QLatin1Char('|'));
    return result;
}

} // namespace

class TestSSHLaunchTargets : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("opened");
        // Every piece must occur in the error text; empty for no error.
        QTest::addColumn<QStringList>("error");

        const QString web = "s-00000000000a|deploy|web.example|2222";
        QTest::newRow("name") << QStringList{"Web"} << QStringList{} << QStringList{web} << QStringList{};
        QTest::newRow("id") << QStringList{"s-00000000000c"} << QStringList{}
                            << QStringList{"s-00000000000c||db2|22"} << QStringList{};
        QTest::newRow("id wins over a name")
            << QStringList{"s-00000000000a"} << QStringList{} << QStringList{web} << QStringList{};
        QTest::newRow("name in other case")
            << QStringList{"web"} << QStringList{} << QStringList{web} << QStringList{};
        QTest::newRow("shown address of an unnamed session")
            << QStringList{"root@lab:2200"} << QStringList{} << QStringList{"s-00000000000d|root|lab|2200"}
            << QStringList{};
        QTest::newRow("unknown") << QStringList{"nowhere"} << QStringList{} << QStringList{}
                                 << QStringList{"No saved SSH session", "\"nowhere\""};
        QTest::newRow("ambiguous lists them")
            << QStringList{"DB"} << QStringList{} << QStringList{}
            << QStringList{"Several saved SSH sessions", "s-00000000000b", "db1", "s-00000000000c", "db2"};
        QTest::newRow("exact case beats other case")
            << QStringList{"db"} << QStringList{} << QStringList{"s-00000000000e||db3|22"} << QStringList{};
        QTest::newRow("empty name") << QStringList{""} << QStringList{} << QStringList{}
                                    << QStringList{"No saved SSH session"};

        QTest::newRow("host") << QStringList{} << QStringList{"ssh://example.org"}
                              << QStringList{"||example.org|22"} << QStringList{};
        QTest::newRow("user, port, slash") << QStringList{} << QStringList{"ssh://root@127.0.0.1:2222/"}
                                           << QStringList{"|root|127.0.0.1|2222"} << QStringList{};
        QTest::newRow("scheme in capitals")
            << QStringList{} << QStringList{"SSH://Box"} << QStringList{"||Box|22"} << QStringList{};
        QTest::newRow("IPv6") << QStringList{} << QStringList{"ssh://ops@[2001:db8::1]:2200"}
                              << QStringList{"|ops|2001:db8::1|2200"} << QStringList{};
        QTest::newRow("IPv6 without port")
            << QStringList{} << QStringList{"ssh://[::1]"} << QStringList{"||::1|22"} << QStringList{};
        QTest::newRow("encoded space in the user")
            << QStringList{} << QStringList{"ssh://j%20doe@host"} << QStringList{}
            << QStringList{"spaces or control characters"};
        // A pinned host key would go unchecked if the parameter were dropped.
        QTest::newRow("fingerprint parameter")
            << QStringList{} << QStringList{"ssh://jo;fingerprint=ssh-ed25519-AAAA@host"} << QStringList{}
            << QStringList{"fingerprint", "cannot check"};
        QTest::newRow("other connection parameter") << QStringList{} << QStringList{"ssh://jo;x=1@host"}
                                                    << QStringList{} << QStringList{"parameters"};
        QTest::newRow("command substitution in the host")
            << QStringList{} << QStringList{"ssh://jump$(id).example"} << QStringList{} << QStringList{"$"};
        QTest::newRow("encoded backquotes in the user")
            << QStringList{} << QStringList{"ssh://a%60id%60@box"} << QStringList{} << QStringList{"`"};
        QTest::newRow("encoded semicolon in the user")
            << QStringList{} << QStringList{"ssh://a%3Bid@box"} << QStringList{} << QStringList{";"};
        QTest::newRow("quote in the host")
            << QStringList{} << QStringList{"ssh://bo'x"} << QStringList{} << QStringList{"'"};
        QTest::newRow("encoded tab in the host")
            << QStringList{} << QStringList{"ssh://-oProxyCommand=touch%09x"} << QStringList{}
            << QStringList{"spaces or control characters"};
        QTest::newRow("option-like host stays a host")
            << QStringList{} << QStringList{"ssh://-oProxyCommand=x"} << QStringList{"||-oProxyCommand=x|22"}
            << QStringList{};
        QTest::newRow("option-like user stays a user") << QStringList{} << QStringList{"ssh://-lroot@box"}
                                                       << QStringList{"|-lroot|box|22"} << QStringList{};
        QTest::newRow("bare IPv6") << QStringList{} << QStringList{"ssh://::1"} << QStringList{}
                                   << QStringList{"brackets"};
        QTest::newRow("not IPv6 in brackets") << QStringList{} << QStringList{"ssh://[box]:22"}
                                              << QStringList{} << QStringList{"not an IPv6 address"};
        QTest::newRow("IPv4 in brackets") << QStringList{} << QStringList{"ssh://[127.0.0.1]"}
                                          << QStringList{} << QStringList{"not an IPv6 address"};
        QTest::newRow("link-local IPv6 with its zone")
            << QStringList{} << QStringList{"ssh://[fe80::1%25eth0]:22"} << QStringList{"||fe80::1%eth0|22"}
            << QStringList{};
        QTest::newRow("unclosed bracket")
            << QStringList{} << QStringList{"ssh://[::1:22"} << QStringList{} << QStringList{"not closed"};
        QTest::newRow("port 0") << QStringList{} << QStringList{"ssh://box:0"} << QStringList{}
                                << QStringList{"port"};
        QTest::newRow("port too big")
            << QStringList{} << QStringList{"ssh://box:65536"} << QStringList{} << QStringList{"port"};
        QTest::newRow("signed port") << QStringList{} << QStringList{"ssh://box:+22"} << QStringList{}
                                     << QStringList{"port"};
        QTest::newRow("empty port is the default")
            << QStringList{} << QStringList{"ssh://box:"} << QStringList{"||box|22"} << QStringList{};
        QTest::newRow("password") << QStringList{} << QStringList{"ssh://me:secret@box"} << QStringList{}
                                  << QStringList{"passwords"};
        // Escapes are decoded before the checks, never after them.
        QTest::newRow("encoded password") << QStringList{} << QStringList{"ssh://%75%3a%70%77@h"}
                                          << QStringList{} << QStringList{"passwords"};
        QTest::newRow("encoded @ in the host")
            << QStringList{} << QStringList{"ssh://good.example%40evil.example"} << QStringList{}
            << QStringList{"host contains \"@\""};
        QTest::newRow("encoded @ in the host after a user")
            << QStringList{} << QStringList{"ssh://me@good.example%40evil.example:22"} << QStringList{}
            << QStringList{"host contains \"@\""};
        QTest::newRow("encoded user and host")
            << QStringList{} << QStringList{"ssh://%6De@b%6Fx"} << QStringList{"|me|box|22"} << QStringList{};
        QTest::newRow("encoded port") << QStringList{} << QStringList{"ssh://box:%32%32%30%30"}
                                      << QStringList{"||box|2200"} << QStringList{};
        QTest::newRow("encoded sign in the port")
            << QStringList{} << QStringList{"ssh://box:%2B22"} << QStringList{} << QStringList{"port"};
        QTest::newRow("empty user") << QStringList{} << QStringList{"ssh://@box"} << QStringList{}
                                    << QStringList{"user name"};
        QTest::newRow("no host") << QStringList{} << QStringList{"ssh://root@"} << QStringList{}
                                 << QStringList{"host is missing"};
        QTest::newRow("path") << QStringList{} << QStringList{"ssh://box/etc"} << QStringList{}
                              << QStringList{"paths"};
        QTest::newRow("other scheme") << QStringList{} << QStringList{"telnet://box"} << QStringList{}
                                      << QStringList{"\"telnet://box\"", "ssh://"};
        QTest::newRow("plain word") << QStringList{} << QStringList{"box"} << QStringList{}
                                    << QStringList{"\"box\""};

        QTest::newRow("names before addresses") << QStringList{"Web"} << QStringList{"ssh://a", "ssh://b"}
                                                << QStringList{web, "||a|22", "||b|22"} << QStringList{};
        QTest::newRow("one bad target opens nothing, every problem is told")
            << QStringList{"Web", "nowhere"} << QStringList{"ssh://a", "ssh://b:x"} << QStringList{}
            << QStringList{"\"nowhere\"", "\"ssh://b:x\""};
    }
    void resolve()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, error);
        const QVector<SSHSession> sessions{
            withName(makeSession("s-00000000000a", QString(), "web.example", "deploy", 2222), "Web"),
            withName(makeSession("s-00000000000b", QString(), "db1"), "DB"),
            withName(makeSession("s-00000000000c", QString(), "db2"), "DB"),
            withName(makeSession("s-00000000000d", QString(), "lab", "root", 2200), ""),
            withName(makeSession("s-00000000000e", QString(), "db3"), "db"),
            withName(makeSession("s-00000000000a", QString(), "second.example"), "Shadowed")};
        const SSHLaunchTargets targets = resolveLaunchTargets(sessions, names, addresses);
        QTEST(describe(targets.sessions), "opened");
        for (const QString &piece : error)
            QVERIFY2(targets.error.contains(piece), qPrintable(targets.error));
        QCOMPARE(targets.error.isEmpty(), error.isEmpty());
    }

    // An address is opened by the same argument rules as every SSH tab: nothing in it becomes
    // an option of ssh.
    void addressNeverBecomesAnOption_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("host") << "ssh://-oProxyCommand=x" << QStringList{"--", "-oProxyCommand=x"};
        QTest::newRow("user") << "ssh://-oProxyCommand=x@box:2200"
                              << QStringList{"-p", "2200", "--", "-oProxyCommand=x@box"};
        QTest::newRow("encoded") << "ssh://%2DoProxyCommand=x" << QStringList{"--", "-oProxyCommand=x"};
    }
    void addressNeverBecomesAnOption()
    {
        QFETCH(QString, address);
        SSHSession session;
        QVERIFY(parseSshAddress(address, &session, nullptr));
        QTEST(sshLaunch(session, SSHLaunchDefaults(), SSHConfig(QString())).arguments, "args");
    }

    void helpListsBoth()
    {
        QProcess kelvora;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        kelvora.setProcessEnvironment(env);
        kelvora.start(QStringLiteral(KELVORA_BINARY), {"--help"});
        QVERIFY(kelvora.waitForFinished(scaledTimeout(30000)));
        const QString help = QString::fromUtf8(kelvora.readAllStandardOutput());
        QVERIFY2(help.contains("--connect <session>"), qPrintable(help));
        QVERIFY2(help.contains("ssh://[user@]host[:port]"), qPrintable(help));
    }
};

QTEST_GUILESS_MAIN(TestSSHLaunchTargets)
#include "tst_sshlaunchtargets.moc"
