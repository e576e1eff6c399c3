// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The OpenSSH client configuration as imported: small configurations with known answers, and
// configurations shaped like real users' compared with what ssh itself resolves.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "ssh/sshconfig.h"
#include "ssh/sshsessionstore.h"
#include "support/testenv.h"

namespace {

const QString fixtures = QStringLiteral(KELVORA_FIXTURES_DIR "/ssh_config/users");

// name|host|port|user|identity of each candidate.
QStringList describe(const QVector<SSHSession> &sessions)
{
    QStringList result;
    for (const SSHSession &s : sessions)
        result << QStringList{s.name, s.host, QString::number(s.port), s.username, s.identityFile}.join('|');
    return result;
}

// Copies the user-shaped fixtures with "@DIR@" pointing at the copy (ssh anchors relative
// Include paths in the real ~/.ssh, which a test never uses).
QString copyFixtures(const QTemporaryDir &dir)
{
    QDirIterator it(fixtures, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = dir.filePath(QDir(fixtures).relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write(readFile(source).replace("@DIR@", dir.path().toUtf8()));
    }
    return dir.path();
}

// `ssh -G` for one alias: keyword to values in printed order.
QHash<QString, QStringList> sshResolves(const QString &config, const QString &alias, QString *error)
{
    QProcess ssh;
    ssh.start(QStringLiteral("ssh"), {QStringLiteral("-G"), QStringLiteral("-F"), config, alias});
    ssh.closeWriteChannel();
    QHash<QString, QStringList> values;
    if (!ssh.waitForFinished(60000) || ssh.exitStatus() != QProcess::NormalExit || ssh.exitCode() != 0) {
        *error = QString::fromLocal8Bit(ssh.readAllStandardError());
        return values;
    }
    const QList<QByteArray> lines = ssh.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const int space = line.indexOf(' ');
        if (space > 0)
            values[QString::fromUtf8(line.left(space))] << QString::fromUtf8(line.mid(space + 1));
    }
    return values;
}

} // namespace

class TestSSHConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lineSplitting_data();
    void lineSplitting();
    void resolvedLikeSsh_data();
    void resolvedLikeSsh();
    void includeFollowsSshRules();
    void agreesWithSsh_data();
    void agreesWithSsh();

private:
    QTemporaryDir tmp;
    QString home;
    QString localUser;
};

void TestSSHConfig::initTestCase()
{
    home = QDir::homePath();
    localUser = SSHConfig::localUserName();
    QVERIFY(!localUser.isEmpty());
}

void TestSSHConfig::lineSplitting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("spaces") << "  HostName   a.example  "
                            << "hostname" << QStringList{"a.example"};
    QTest::newRow("equals") << "Host=compact"
                            << "host" << QStringList{"compact"};
    QTest::newRow("spaced equals") << "Host = eq"
                                   << "host" << QStringList{"eq"};
    QTest::newRow("equals then space") << "Port= 22"
                                       << "port" << QStringList{"22"};
    QTest::newRow("tab") << "\tUser\tbob\r"
                         << "user" << QStringList{"bob"};
    QTest::newRow("quotes") << "IdentityFile \"~/.ssh/my key\""
                            << "identityfile" << QStringList{"~/.ssh/my key"};
    QTest::newRow("single quotes") << "User 'a b'"
                                   << "user" << QStringList{"a b"};
    QTest::newRow("escaped space") << "IdentityFile ~/my\\ key"
                                   << "identityfile" << QStringList{"~/my key"};
    QTest::newRow("trailing comment") << "User bob # the usual"
                                      << "user" << QStringList{"bob"};
    QTest::newRow("hash inside a word") << "HostName a#b"
                                        << "hostname" << QStringList{"a#b"};
    QTest::newRow("several") << "Host a  !b \"c d\""
                             << "host" << QStringList{"a", "!b", "c d"};
    QTest::newRow("comment line") << "# Host x"
                                  << "" << QStringList();
    QTest::newRow("keyword alone") << "Host"
                                   << "" << QStringList();
    QTest::newRow("open quote") << "User \"bob"
                                << "" << QStringList();
    QTest::newRow("only a comment after the keyword") << "User # nobody"
                                                      << "" << QStringList();
}

void TestSSHConfig::lineSplitting()
{
    QFETCH(QString, line);
    QFETCH(QString, keyword);
    QFETCH(QStringList, arguments);
    QString gotKeyword;
    QStringList gotArguments;
    const bool ok = splitSshConfigLine(line, &gotKeyword, &gotArguments);
    QCOMPARE(ok, !keyword.isEmpty());
    if (ok) {
        QCOMPARE(gotKeyword, keyword);
        QCOMPARE(gotArguments, arguments);
    }
}

void TestSSHConfig::resolvedLikeSsh_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("expected"); // {HOME} and {USER} stand for the local ones
    QTest::newRow("match is not the host block before it")
        << QByteArray("Host a\n HostName a.example\nMatch host other\n User wrong\n Port 2\n")
        << QStringList{"a|a.example|22||"};
    QTest::newRow("quoted host and identity")
        << QByteArray("Host \"quoted.example\"\n IdentityFile \"~/.ssh/my key\"\n")
        << QStringList{"quoted.example|quoted.example|22||~/.ssh/my key"};
    QTest::newRow("equals forms") << QByteArray("Host = eq\n User=e\nHost=compact\n HostName = c.example\n")
                                  << QStringList{"eq|eq|22|e|", "compact|c.example|22||"};
    QTest::newRow("negated and wildcard patterns are not names")
        << QByteArray("Host multi !neg *.lan ?x\n User m\nHost !only *\n User no\nHost neg\n")
        << QStringList{"multi|multi|22|m|", "neg|neg|22|no|"};
    QTest::newRow("defaults at the top win")
        << QByteArray("User global\nHost *\n Port 2022\nHost x\n User mine\n Port 22\n")
        << QStringList{"x|x|2022|global|"};
    QTest::newRow("defaults at the bottom fill gaps")
        << QByteArray("Host x\n User mine\nHost y\nHost *\n User rest\n Port 2200\n")
        << QStringList{"x|x|2200|mine|", "y|y|2200|rest|"};
    QTest::newRow("same alias twice is one candidate")
        << QByteArray("Host twin\n HostName first\nHost twin other\n HostName second\n User u\n")
        << QStringList{"twin|first|22|u|"};
    QTest::newRow("several aliases resolve as the first")
        << QByteArray("Host one two\n User both\nHost two\n User second\n")
        << QStringList{"one two|one|22|both|"};
    QTest::newRow("trailing comments end values")
        << QByteArray("Host c\n User bob # comment\n HostName h#x   # where\n")
        << QStringList{"c|h#x|22|bob|"};
    QTest::newRow("host name from the alias")
        << QByteArray("Host nas\n HostName %h.lan\n") << QStringList{"nas|nas.lan|22||"};
    QTest::newRow("identity tokens")
        << QByteArray("Host Tok\n HostName Tok.Example\n User remote\n Port 2222\n"
                      " IdentityFile %d/k_%u_%h_%r_%p_%n_%%_%z\n")
        << QStringList{"Tok|Tok.Example|2222|remote|{HOME}/k_{USER}_tok.example_remote_2222_Tok_%_%z"};
    QTest::newRow("identity tokens without user")
        << QByteArray("Host t\n IdentityFile ~/.ssh/%r@%h\n") << QStringList{"t|t|22||~/.ssh/{USER}@t"};
    QTest::newRow("first identity of several")
        << QByteArray("IdentityFile ~/.ssh/a\nHost t\n IdentityFile ~/.ssh/b\n")
        << QStringList{"t|t|22||~/.ssh/a"};
    QTest::newRow("match criteria") << QByteArray("Host a\n HostName a.example\n"
                                                  "Match exec true\n User exec\n"
                                                  "Match canonical\n User canonical\n"
                                                  "Match final\n User final\n"
                                                  "Match localnetwork 0.0.0.0/0\n User net\n"
                                                  "Match nosuchcriterion x\n User unknown\n"
                                                  "Match host A.EXAMPLE !originalhost b\n Port 2001\n"
                                                  "Match user nobody-here\n User wrong\n"
                                                  "Match originalhost a user {USER}\n User orig\n"
                                                  "Match !all\n IdentityFile never\n"
                                                  "Match all\n IdentityFile ~/.ssh/all\n")
                                    << QStringList{"a|a.example|2001|orig|~/.ssh/all"};
    QTest::newRow("match user sees the user set so far")
        << QByteArray("Host a\n User admin\nMatch user adm*\n Port 2002\n") << QStringList{"a|a|2002|admin|"};
    QTest::newRow("keywords in any case") << QByteArray("HOST up\n HOSTNAME UP.example\n uSeR U\n PORT 3\n")
                                          << QStringList{"up|UP.example|3|U|"};
    QTest::newRow("host patterns are case-sensitive")
        << QByteArray("Host Foo\n User upper\nHost foo\n User lower\n")
        << QStringList{"Foo|Foo|22|upper|", "foo|foo|22|lower|"};
    QTest::newRow("bad port gives the default")
        << QByteArray("Host p\n Port twenty\nHost q\n Port 70000\n") << QStringList{"p|p|0||", "q|q|0||"};
    QTest::newRow("broken lines are skipped")
        << QByteArray("Host b\n User \"open\n HostName b.example\n") << QStringList{"b|b.example|22||"};
    QTest::newRow("nothing to offer") << QByteArray("User x\nHost *\n Port 1\nMatch all\n") << QStringList{};
}

void TestSSHConfig::resolvedLikeSsh()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, expected);
    config.replace("{USER}", localUser.toUtf8());
    QFile file(tmp.filePath("config"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(config);
    file.close();
    for (QString &line : expected)
        line.replace("{HOME}", home).replace("{USER}", localUser);
    SSHSessionStore store(tmp.filePath("no-store.json"));
    QCOMPARE(describe(store.importFromSSHConfig(file.fileName())), expected);
}

void TestSSHConfig::includeFollowsSshRules()
{
    TestHome testHome;
    testHome.writeFile(".ssh/config", "Include conf.d/*.conf nothing-here ~/.ssh/loop\n"
                                      "Host last\n HostName last.example\n");
    testHome.writeFile(".ssh/conf.d/20-b.conf", "Host b\n HostName b.example\n");
    testHome.writeFile(".ssh/conf.d/10-a.conf", "User from-a\nHost a\n HostName a.example\nMatch all\n");
    testHome.writeFile(".ssh/conf.d/.hidden.conf", "Host hidden\n");
    testHome.writeFile(".ssh/conf.d/skip.txt", "Host skipped\n");
    // Includes itself: read once, and the lines after the Include still count.
    testHome.writeFile(".ssh/loop", "Include loop ~/.ssh/loop\nHost looped\n Port 2\n");
    SSHSessionStore store(tmp.filePath("no-store.json"));
    const QStringList found = describe(store.importFromSSHConfig(QString()));
    QCOMPARE(found.mid(0, 4), (QStringList{"a|a.example|22|from-a|", "b|b.example|22|from-a|",
                                           "looped|looped|2|from-a|", "last|last.example|22|from-a|"}));
    QCOMPARE(found.size(), 4);
}

void TestSSHConfig::agreesWithSsh_data()
{
    QTest::addColumn<QString>("fixture");
    for (const QString &name : QDir(fixtures).entryList(QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << name;
}

// For every alias offered, the imported host, user, port and identity are what `ssh -G`
// resolves for it: ssh on this machine is the oracle.
void TestSSHConfig::agreesWithSsh()
{
    QFETCH(QString, fixture);
    QTemporaryDir copy;
    const QString dir = copyFixtures(copy);
    QVERIFY(!dir.isEmpty());
    const QString config = dir + QLatin1Char('/') + fixture;
    SSHSessionStore store(copy.filePath("no-store.json"));
    const QVector<SSHSession> candidates = store.importFromSSHConfig(config);
    QVERIFY(!candidates.isEmpty());
    for (const SSHSession &candidate : candidates) {
        const QString alias = candidate.name.section(' ', 0, 0);
        QString error;
        const QHash<QString, QStringList> ssh = sshResolves(config, alias, &error);
        QVERIFY2(!ssh.isEmpty(), qPrintable(alias + ": " + error));
        const QString where = fixture + ", " + alias;
        QVERIFY2(candidate.host.toLower() == ssh.value("hostname").value(0),
                 qPrintable(where + ": host " + candidate.host + " vs " + ssh.value("hostname").value(0)));
        const QString user = candidate.username.isEmpty() ? localUser : candidate.username;
        QVERIFY2(user == ssh.value("user").value(0),
                 qPrintable(where + ": user " + user + " vs " + ssh.value("user").value(0)));
        const int port = candidate.port == 0 ? 22 : candidate.port;
        QVERIFY2(QString::number(port) == ssh.value("port").value(0),
                 qPrintable(where + ": port " + QString::number(port) + " vs " + ssh.value("port").value(0)));
        // ssh prints identities before expanding their tokens, and its built-in list when
        // the configuration names none.
        const QString sshIdentity = ssh.value("identityfile").value(0);
        const QString expected =
            candidate.identityFile.isEmpty()
                ? QString()
                : SSHConfig::expandTokens(sshIdentity, {{'d', home},
                                                        {'u', localUser},
                                                        {'h', ssh.value("hostname").value(0)},
                                                        {'r', ssh.value("user").value(0)},
                                                        {'p', ssh.value("port").value(0)},
                                                        {'n', alias}});
        if (candidate.identityFile.isEmpty())
            QVERIFY2(sshIdentity == "~/.ssh/id_rsa", qPrintable(where + ": ssh has identity " + sshIdentity));
        else
            QVERIFY2(candidate.identityFile == expected,
                     qPrintable(where + ": identity " + candidate.identityFile + " vs " + expected));

        // The route: jump hosts, forwards in ssh's notation, agent forwarding.
        const QString jumps = candidate.jumpHosts.join(',');
        QVERIFY2(jumps == ssh.value("proxyjump").value(0),
                 qPrintable(where + ": jump " + jumps + " vs " + ssh.value("proxyjump").value(0)));
        const struct
        {
            const char *keyword;
            const QStringList &ours;
        } forwards[] = {{"localforward", candidate.localForwards},
                        {"remoteforward", candidate.remoteForwards},
                        {"dynamicforward", candidate.dynamicForwards}};
        for (const auto &forward : forwards) {
            QStringList printed = ssh.value(forward.keyword);
            for (QString &spec : printed) // "8080 [localhost]:80" -> "8080:localhost:80"
                spec = spec.replace(" [socks]:0", "").replace(' ', ':').remove('[').remove(']');
            QStringList ours = forward.ours;
            for (QString &spec : ours)
                spec.remove('[').remove(']');
            printed.sort();
            ours.sort();
            QVERIFY2(ours == printed, qPrintable(where + ": " + forward.keyword + " " + ours.join(' ') +
                                                 " vs " + printed.join(' ')));
        }
        QVERIFY2(candidate.forwardAgent == (ssh.value("forwardagent").value(0) == "yes"),
                 qPrintable(where + ": forwardagent"));
        // A ProxyCommand is never imported, and the import list says so.
        QCOMPARE(candidate.importNote.contains("ProxyCommand"), ssh.contains("proxycommand"));
    }
}

QTEST_GUILESS_MAIN(TestSSHConfig)
#include "tst_sshconfig.moc"
