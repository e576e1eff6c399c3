// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "ssh/recentdestinations.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshlaunchtargets.h"
#include "ssh/sshroute.h"
#include "ssh/sshsession.h"

namespace {

// What ssh runs for `session` with `defaultKey` and no ssh_config.
QStringList launched(const SSHSession &session, const QString &defaultKey)
{
    // Just the identity file is set, so an argument in an expected list can be traced to the
    // session's own fields or to this key.
    SSHLaunchDefaults defaults;
    defaults.identityFile = defaultKey;
    return sshLaunch(session, defaults, SSHConfig(QString())).arguments;
}

} // namespace

// Qt Test pairs a slot with the `_data` slot of the same name and runs it once per row, so the
// names and types in `addColumn` have to match those in QFETCH and QTEST. The class has no
// members, so rows and tests share no state and can run in any order.
class TestSSHSession : public QObject
{
    Q_OBJECT

private slots:
    void displayNameAndArguments_data();
    void displayNameAndArguments();
    void authenticationOptions_data();
    void authenticationOptions();
    void generatedIds();
    void destinations_data();
    void destinations();
    void oneReadingOfHostAndPort_data();
    void oneReadingOfHostAndPort();
    void recentDestinations_data();
    void recentDestinations();
};

// The rows describe a list with the newest entry first: what was typed goes to the front, older
// copies of it go, and at most twenty entries stay.
void TestSSHSession::recentDestinations_data()
{
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("kept");
    // Holds host0 to host19, with host0 as the newest. Putting "new" in front would make 21
    // entries, so `full.mid(0, 19)` expects host0 to host18 to stay and host19 to drop out.
    QStringList full;
    for (int i = 0; i < 20; ++i)
        full << QString("host%1").arg(i);
    // The typed text is trimmed before it is stored; otherwise the same destination with a stray
    // space would count as a second entry.
    QTest::newRow("first") << QStringList() << " ops@web-01 " << QStringList{"ops@web-01"};
    QTest::newRow("again moves to the front")
        << QStringList{"a", "b", "c"} << "c" << QStringList{"c", "a", "b"};
    QTest::newRow("the oldest goes past twenty") << full << "new" << QStringList{"new"} + full.mid(0, 19);
    // A list that already holds duplicates is tidied on the next call, even when the typed text is
    // not the repeated one: the first "a" keeps its place and the later one goes.
    QTest::newRow("repeats in the file go")
        << QStringList{"a", "b", "a", "c"} << "d" << QStringList{"d", "a", "b", "c"};
    // Spaces alone are nothing after trimming, so the list comes back unchanged instead of gaining
    // an empty entry.
    QTest::newRow("blank") << QStringList{"a"} << "  " << QStringList{"a"};
    // A colon in the user part is a password typed by habit; the list is stored in the clear.
    QTest::newRow("password never kept") << QStringList{"a"} << "root:hunter2@db" << QStringList{"a"};
    // The counterpart of the row above: here the colon stands after the at sign, so it introduces
    // a port and the text is kept as typed.
    QTest::newRow("port kept") << QStringList{"a"} << "root@db:2222" << QStringList{"root@db:2222", "a"};
}

void TestSSHSession::recentDestinations()
{
    QFETCH(QStringList, recent);
    QFETCH(QString, typed);
    QTEST(RecentDestinations::remember(recent, typed), "kept");
}

// A row gives the session's fields and the default key, then two results: the label shown to the
// user and the exact argument list. The two are built differently, for instance in where the port
// goes, so both are spelled out.
void TestSSHSession::displayNameAndArguments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("identityFile");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("defaultKey");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("args");

    // Read at run time, so that the rows with "~/" compare against the home folder of whoever runs
    // the tests.
    const QString home = QDir::homePath();
    QTest::newRow("host only") << ""
                               << ""
                               << "box" << 22 << ""
                               << ""
                               << ""
                               << "box" << QStringList{"box"};
    // The port is joined to the host in the label but is passed to ssh as a separate `-p`, which
    // must come before the destination.
    QTest::newRow("user and port") << ""
                                   << "deploy"
                                   << "build01" << 2222 << ""
                                   << ""
                                   << ""
                                   << "deploy@build01:2222" << QStringList{"-p", "2222", "deploy@build01"};
    // A stored 0 behaves like 22: neither the label nor the arguments mention a port.
    QTest::newRow("port 0 is the default port") << ""
                                                << "deploy"
                                                << "build01" << 0 << ""
                                                << ""
                                                << ""
                                                << "deploy@build01" << QStringList{"deploy@build01"};
    // A name changes the label alone; the arguments are the same as in the row without one.
    QTest::newRow("name wins over the address")
        << "Production"
        << "deploy"
        << "build01" << 2222 << ""
        << ""
        << ""
        << "Production" << QStringList{"-p", "2222", "deploy@build01"};
    // Fixes the order when several pieces are present: `-t`, port, key, destination, command. The
    // command stays one argument with its spaces, and the session's own key leaves no room for the
    // default one.
    QTest::newRow("every piece")
        << ""
        << "u"
        << "h" << 2200 << "/keys/id"
        << "tail -f /var/log/syslog"
        << "/keys/default"
        << "u@h:2200" << QStringList{"-t", "-p", "2200", "-i", "/keys/id", "u@h", "tail -f /var/log/syslog"};
    // Nothing expands the tilde when arguments go to a program without a shell, so a leading "~/"
    // is replaced before ssh gets the path.
    QTest::newRow("own key in home") << ""
                                     << ""
                                     << "h" << 22 << "~/.ssh/id_ed25519"
                                     << ""
                                     << ""
                                     << "h" << QStringList{"-i", home + "/.ssh/id_ed25519", "h"};
    // Only "~/" at the start counts as home. A tilde with a user name after it is handed on as
    // written, not joined to the wrong home folder.
    QTest::newRow("tilde user form is not expanded") << ""
                                                     << ""
                                                     << "h" << 22 << "~bob/.ssh/id"
                                                     << ""
                                                     << ""
                                                     << "h" << QStringList{"-i", "~bob/.ssh/id", "h"};
    QTest::newRow("default key, expanded") << ""
                                           << ""
                                           << "h" << 22 << ""
                                           << ""
                                           << "~/.ssh/default"
                                           << "h" << QStringList{"-i", home + "/.ssh/default", "h"};
    QTest::newRow("own key beats default") << ""
                                           << ""
                                           << "h" << 22 << "/own"
                                           << ""
                                           << "/default"
                                           << "h" << QStringList{"-i", "/own", "h"};
    // A startup command brings `-t`, which asks ssh for a terminal. Its dashes stand inside the
    // text, not at the start, so no `--` is added.
    QTest::newRow("command with dashes inside") << ""
                                                << ""
                                                << "h" << 22 << ""
                                                << "ls -la"
                                                << ""
                                                << "h" << QStringList{"-t", "h", "ls -la"};
    // The brackets are for the label, where "::1:2200" could not be told from a longer address.
    // With `-p` carrying the port, ssh gets the address bare.
    QTest::newRow("IPv6 with a port") << ""
                                      << "u"
                                      << "::1" << 2200 << ""
                                      << ""
                                      << ""
                                      << "u@[::1]:2200" << QStringList{"-p", "2200", "u@::1"};
    QTest::newRow("IPv6 alone") << ""
                                << ""
                                << "::1" << 22 << ""
                                << ""
                                << ""
                                << "::1" << QStringList{"::1"};
    // Values from imported files must never become ssh options.
    QTest::newRow("hostile host") << ""
                                  << ""
                                  << "-oProxyCommand=touch /tmp/x" << 2222 << "/k"
                                  << ""
                                  << ""
                                  << "-oProxyCommand=touch /tmp/x:2222"
                                  << QStringList{"-p", "2222", "-i",
                                                 "/k", "--",   "-oProxyCommand=touch /tmp/x"};
    // The destination is one argument, "user@host", so a user name that starts with a dash makes
    // the whole argument look like an option. The `--` is needed here although the host itself is
    // plain.
    QTest::newRow("hostile user") << ""
                                  << "-oProxyCommand=x"
                                  << "h" << 22 << ""
                                  << ""
                                  << ""
                                  << "-oProxyCommand=x@h" << QStringList{"--", "-oProxyCommand=x@h"};
    // The destination is harmless here, but ssh goes on looking for options after it, so the fence
    // is needed for the command's sake. It still stands before the destination, where it covers
    // both operands.
    QTest::newRow("hostile command") << ""
                                     << "u"
                                     << "h" << 22 << ""
                                     << "-oProxyCommand=x"
                                     << ""
                                     << "u@h" << QStringList{"-t", "--", "u@h", "-oProxyCommand=x"};
}

void TestSSHSession::displayNameAndArguments()
{
    QFETCH(QString, name);
    QFETCH(QString, username);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, identityFile);
    QFETCH(QString, command);
    QFETCH(QString, defaultKey);

    SSHSession session;
    session.name = name;
    session.username = username;
    session.host = host;
    session.port = port;
    session.identityFile = identityFile;
    session.startupCommand = command;
    session.authMethod = QStringLiteral("agent"); // a method other than the two known adds nothing
    QTEST(session.displayName(), "display");
    QTEST(launched(session, defaultKey), "args");
}

// The test puts the same user, host and port into all rows, so an expected list starts with `-p
// 2222` and ends with "u@h". The second half of the test relies on the destination being the last
// item; a row with a startup command would break that.
void TestSSHSession::authenticationOptions_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("identityFile");
    QTest::addColumn<QString>("defaultKey");
    QTest::addColumn<QStringList>("args");

    // Two options that work together: the first limits ssh to the methods where something is
    // typed, the second switches public keys off.
    const QStringList passwordOnly{"-o", "PreferredAuthentications=keyboard-interactive,password", "-o",
                                   "PubkeyAuthentication=no"};
    QTest::newRow("password") << "password"
                              << ""
                              << "" << QStringList{"-p", "2222"} + passwordOnly + QStringList{"u@h"};
    // No key is offered at all, so neither the session's nor the default one is passed.
    QTest::newRow("password with keys named")
        << "password"
        << "/k/own"
        << "/k/default" << QStringList{"-p", "2222"} + passwordOnly + QStringList{"u@h"};
    // Choosing the key method and naming a file means that key and no other, so
    // `IdentitiesOnly=yes` keeps ssh from offering the agent's other keys first. The default key
    // is not passed beside it.
    QTest::newRow("key with its own file")
        << "key"
        << "/k/own"
        << "/k/default" << QStringList{"-p", "2222", "-i", "/k/own", "-o", "IdentitiesOnly=yes", "u@h"};
    // The default key is a fallback: the agent's keys stay on offer beside it.
    QTest::newRow("key with the default file")
        << "key"
        << ""
        << "/k/default" << QStringList{"-p", "2222", "-i", "/k/default", "u@h"};
    // With no file from the session or the defaults, the method adds no option and ssh picks the
    // keys itself.
    QTest::newRow("key without a file") << "key"
                                        << ""
                                        << "" << QStringList{"-p", "2222", "u@h"};
    // A file without a chosen method is passed with `-i` but without `IdentitiesOnly`: the
    // restriction comes from the "key" method, not from the file.
    QTest::newRow("no method, own file") << ""
                                         << "/k/own"
                                         << "" << QStringList{"-p", "2222", "-i", "/k/own", "u@h"};
    // The method is compared with its case, so "Password" counts as an unknown method and adds
    // nothing.
    QTest::newRow("method matched exactly") << "Password"
                                            << ""
                                            << "" << QStringList{"-p", "2222", "u@h"};
}

// Runs a row twice: first with a plain destination against the whole list, then with a jump host
// and a host that looks like an option, to check where the route and the fence go among the same
// options.
void TestSSHSession::authenticationOptions()
{
    QFETCH(QString, method);
    QFETCH(QString, identityFile);
    QFETCH(QString, defaultKey);

    SSHSession session;
    session.username = QStringLiteral("u");
    session.host = QStringLiteral("h");
    session.port = 2222;
    session.authMethod = method;
    session.identityFile = identityFile;
    QTEST(launched(session, defaultKey), "args");
    // Options come before the route, and before the fence that keeps a hostile host an operand.
    session.jumpHosts = QStringList{QStringLiteral("bastion")};
    // Without this the destination would be "u@-oProxyCommand=x", which starts with a letter and
    // needs no fence. Clearing the user puts the dash at the front.
    session.username.clear();
    session.host = QStringLiteral("-oProxyCommand=x");
    const QStringList routed = launched(session, defaultKey);
    QFETCH(QStringList, args);
    // All but the last item, the destination, must be unchanged by the route. For "password" the
    // list has seven items, so the first six are compared; for "key without a file" it is the
    // first two of three.
    QCOMPARE(routed.mid(0, args.size() - 1), args.mid(0, args.size() - 1));
    // The remainder is compared whole, so nothing may stand between the route, the fence and the
    // host, and nothing may follow them.
    QCOMPARE(routed.mid(args.size() - 1), (QStringList{"-J", "bastion", "--", "-oProxyCommand=x"}));
}

void TestSSHSession::generatedIds()
{
    // The form is the prefix, a dash and twelve lowercase hex digits, so an id with a one-letter
    // prefix is 14 characters long.
    const QRegularExpression form(QStringLiteral("^s-[0-9a-f]{12}$"));
    QSet<QString> seen;
    // Twelve hex digits are 48 bits, so a repeat by chance among 200 ids is far below one in a
    // billion. A duplicate here means the generator is broken, not that the run was unlucky.
    for (int i = 0; i < 200; ++i) {
        const QString id = generateId(QStringLiteral("s"));
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 200);
    QVERIFY(generateId(QStringLiteral("g")).startsWith(QLatin1String("g-")));
}

// The reading is lenient: text whose port part is not usable is kept whole as the host with port
// 22, instead of being reported as an error.
void TestSSHSession::destinations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host") << "box"
                          << ""
                          << "box" << 22;
    QTest::newRow("user, host, port") << "deploy@build01:2222"
                                      << "deploy"
                                      << "build01" << 2222;
    // The split is at the last at sign, so a user name may contain one: "a@b@c" is user "a@b" on
    // host "c".
    QTest::newRow("at sign in the user") << "a@b@c:2200"
                                         << "a@b"
                                         << "c" << 2200;
    // Several colons without brackets mean an address and no port. Splitting at the last colon
    // would give host "fe80:" and port 1.
    QTest::newRow("bare IPv6") << "fe80::1"
                               << ""
                               << "fe80::1" << 22;
    QTest::newRow("bare IPv6 with user") << "root@2001:db8::5"
                                         << "root"
                                         << "2001:db8::5" << 22;
    QTest::newRow("bracketed IPv6") << "[::1]"
                                    << ""
                                    << "::1" << 22;
    QTest::newRow("bracketed IPv6 and port") << "[::1]:2200"
                                             << ""
                                             << "::1" << 2200;
    // The zone after the percent sign belongs to the address and survives when the brackets are
    // taken off.
    QTest::newRow("user, IPv6, port") << "me@[fe80::1%eth0]:2222"
                                      << "me"
                                      << "fe80::1%eth0" << 2222;
    QTest::newRow("IPv4 and port") << "10.0.0.1:2022"
                                   << ""
                                   << "10.0.0.1" << 2022;
    // Unlike an unusable port, 0 is taken off the host and then replaced by the default.
    QTest::newRow("port 0 is the default") << "box:0"
                                           << ""
                                           << "box" << 22;
    QTest::newRow("word after the colon") << "box:ssh"
                                          << ""
                                          << "box:ssh" << 22;
    // 70000 is above 65535, the highest port, so the text is not split and the 22 expected here is
    // the default.
    QTest::newRow("port too big") << "box:70000"
                                  << ""
                                  << "box:70000" << 22;
    // The number itself would be in range, but a sign is not accepted; a port is digits and
    // nothing else.
    QTest::newRow("signed port") << "box:+22"
                                 << ""
                                 << "box:+22" << 22;
    QTest::newRow("bare colon") << "box:"
                                << ""
                                << "box:" << 22;
    // An empty host is returned without complaint, so a caller that needs one has to check for it.
    QTest::newRow("port alone") << ":2222"
                                << ""
                                << "" << 2222;
    // Without the closing bracket nothing is split. The expected 22 is the default, not the number
    // at the end of the text.
    QTest::newRow("unclosed bracket") << "[::1:22"
                                      << ""
                                      << "[::1:22" << 22;
    // After the closing bracket there may be the end of the text or a colon with a port; with
    // other text the brackets stay in the host.
    QTest::newRow("junk after the bracket") << "[::1]x"
                                            << ""
                                            << "[::1]x" << 22;
}

void TestSSHSession::destinations()
{
    QFETCH(QString, text);
    const SSHSession session = sessionForDestination(text);
    QTEST(session.username, "user");
    QTEST(session.host, "host");
    QTEST(session.port, "port");
}

// Every reader of "[user@]host[:port]" splits it the same way; each judges the parts by its own
// needs: quick connect and imports take what they can, a jump host or an ssh:// address refuses.
void TestSSHSession::oneReadingOfHostAndPort_data()
{
    QTest::addColumn<QString>("text");
    // The lenient reading (quick connect, imported servers); port 0 is none.
    QTest::addColumn<QString>("host");
    // The value `splitHostPort` reports, where 0 means that no port was given. The test turns it
    // into 22 for the readers that return a complete session.
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("jumpHostValid");
    QTest::addColumn<bool>("addressValid");
    QTest::newRow("host and port") << "box:2222"
                                   << "box" << 2222 << true << true;
    QTest::newRow("IPv6 in brackets with port") << "[2001:db8::1]:2200"
                                                << "2001:db8::1" << 2200 << true << true;
    QTest::newRow("IPv6 in brackets") << "[::1]"
                                      << "::1" << 0 << true << true;
    // The lenient readers take this as an address, while the strict ones refuse it because the
    // colons could also introduce a port.
    QTest::newRow("bare IPv6 stays whole") << "fe80::1"
                                           << "fe80::1" << 0 << false << false;
    QTest::newRow("name in brackets") << "[box]:22"
                                      << "box" << 22 << true << false;
    QTest::newRow("word as port") << "[::1]:ssh"
                                  << "[::1]:ssh" << 0 << false << false;
    QTest::newRow("text after the bracket") << "[::1]x"
                                            << "[::1]x" << 0 << false << false;
    QTest::newRow("unclosed bracket") << "[::1:22"
                                      << "[::1:22" << 0 << false << false;
}

// Sends the same text through four readers: `splitHostPort`, `sessionForDestination`,
// `SSHRoute::jumpHostError` and `parseSshAddress`. The "me@" in front for the last three also
// shows that a user does not change how the rest is split.
void TestSSHSession::oneReadingOfHostAndPort()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, jumpHostValid);
    QFETCH(bool, addressValid);

    QString importedHost;
    // No row expects -1, so a reader that leaves the port untouched fails the comparison instead
    // of passing by luck.
    int importedPort = -1;
    splitHostPort(text, &importedHost, &importedPort);
    QCOMPARE(importedHost, host);
    QCOMPARE(importedPort, port);

    const SSHSession typed = sessionForDestination("me@" + text);
    QCOMPARE(typed.username, QString("me"));
    QCOMPARE(typed.host, host);
    QCOMPARE(typed.port, port ? port : 22);

    // `jumpHostError` returns a message, so an empty string is what stands for a valid jump host.
    QCOMPARE(SSHRoute::jumpHostError("me@" + text).isEmpty(), jumpHostValid);

    SSHSession addressed;
    QString error;
    QCOMPARE(parseSshAddress("ssh://me@" + text, &addressed, &error), addressValid);
    // The fields are compared just for an accepted address; what a refused one leaves in
    // `addressed` is not laid down here.
    if (addressValid) {
        QCOMPARE(addressed.username, QString("me"));
        QCOMPARE(addressed.host, host);
        QCOMPARE(addressed.port, port ? port : 22);
    }
}

QTEST_GUILESS_MAIN(TestSSHSession)
#include "tst_sshsession.moc"
