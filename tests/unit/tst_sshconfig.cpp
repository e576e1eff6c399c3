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
#include "ssh/sshconfigimporter.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsessionstore.h"
#include "support/testdeadline.h"
#include "support/testenv.h"

namespace {

// Checks the import of an ssh client configuration and the ssh command lines built from the
// imported sessions. Literal configurations are compared with written-out answers. Fixture files
// are first copied into a temporary folder, then read by the importer, and the result is held
// against the output of `ssh -G` for the same file, so those tests need an ssh program on the
// path. The launch tests go one step further: a session, edited or not, becomes an argument
// vector, and ssh resolves that vector. The home folder and local user name are read once at the
// start and fill the placeholders in the test rows.
const QString fixtures = QStringLiteral(KELVORA_FIXTURES_DIR "/ssh_config/users");

// name|host|port|user|identity of each candidate.
QStringList describe(const QVector<SSHSession> &sessions)
{
    // Unset fields stay as empty text between the bars, so "a|a.example|22||" is a session with
    // neither user nor identity, and a port held as 0 shows as 0 rather than 22.
    QStringList result;
    for (const SSHSession &s : sessions)
        result << QStringList{s.name, s.host, QString::number(s.port), s.username, s.identityFile}.join('|');
    return result;
}

// Copies the user-shaped fixtures with "@DIR@" pointing at the copy (ssh anchors relative
// Include paths in the real ~/.ssh, which a test never uses).
QString copyFixtures(const QTemporaryDir &dir)
{
    // Subfolders are walked but not returned themselves, because the filter asks for files; the
    // loop creates the folders it needs.
    QDirIterator it(fixtures, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path below the fixture folder is kept, so a file in a subfolder lands in the same
        // subfolder of the copy and an Include naming it there still finds it.
        const QString target = dir.filePath(QDir(fixtures).relativeFilePath(source));
        // Opening a file for writing does not create its parent folders, so they must exist first;
        // for a folder already made, mkpath simply succeeds.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        // A null string tells the caller that the copy is incomplete; agreesWithSsh stops on it
        // before comparing anything.
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        // The placeholder becomes an absolute path, so ssh and the importer follow the same
        // Include lines to the same copied files. The data is flushed when `out` goes out of scope
        // at the end of each round.
        out.write(readFile(source).replace("@DIR@", dir.path().toUtf8()));
    }
    return dir.path();
}

// `ssh -G` for one alias, or for an argument vector: keyword to values in printed order.
QHash<QString, QStringList> sshResolves(const QString &config, const QStringList &args, QString *error)
{
    // `-G` makes ssh print the resolved options and exit without connecting. `-F` names the one
    // configuration to read and also keeps the system-wide file out, so settings of the machine
    // cannot leak into the comparison.
    QProcess ssh;
    ssh.start(QStringLiteral("ssh"), QStringList{QStringLiteral("-G"), QStringLiteral("-F"), config} + args);
    // Gives ssh an immediate end of input, so it cannot sit waiting on standard input until the
    // timeout.
    ssh.closeWriteChannel();
    QHash<QString, QStringList> values;
    // A timeout, a failed start, a crash and a non-zero exit all end in an empty hash, with ssh's
    // error output in `error`. Callers rely on empty meaning failure; connectsThroughTheAlias also
    // reads it as ssh refusing the arguments.
    if (!ssh.waitForFinished(scaledTimeout(60000)) || ssh.exitStatus() != QProcess::NormalExit ||
        ssh.exitCode() != 0) {
        *error = QString::fromLocal8Bit(ssh.readAllStandardError());
        return values;
    }
    const QList<QByteArray> lines = ssh.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // The split is at the first space, so "localforward 8080 [localhost]:80" is stored under
        // "localforward" with the value "8080 [localhost]:80". A keyword printed on several lines
        // collects its values in that order. Lines without a space, such as the empty piece after
        // the last newline, are dropped.
        const int space = line.indexOf(' ');
        if (space > 0)
            values[QString::fromUtf8(line.left(space))] << QString::fromUtf8(line.mid(space + 1));
    }
    return values;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first and
// cleanupTestCase last, and takes the rows for a test from the slot of the same name ending in
// _data. One object serves them all, so its fields carry over from row to row and from test to
// test.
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
    void namesOnlyTheHostsItSpeaksOf_data();
    void namesOnlyTheHostsItSpeaksOf();
    void matchExecLeavesValuesOpen_data();
    void matchExecLeavesValuesOpen();
    void agreesWithSsh_data();
    void agreesWithSsh();
    void connectsThroughTheAlias_data();
    void connectsThroughTheAlias();
    void defaultsYieldToTheConfiguration_data();
    void defaultsYieldToTheConfiguration();
    void cleanupTestCase();

private:
    // Shared by the whole run and removed with the object. Its "config" is rewritten for each row
    // of resolvedLikeSsh, while "no-store.json" is a path at which the tests themselves create
    // nothing.
    QTemporaryDir tmp;
    // Stands in for {HOME} in expected values and for the %d token when ssh's identity is
    // expanded.
    QString home;
    // Stands in for {USER}, and for the user of a session that names none, since ssh then logs in
    // under the local name.
    QString localUser;
    // Both tallies grow over all rows of agreesWithSsh and are printed by cleanupTestCase; their
    // difference is the number of disagreements listed.
    int fieldsCompared = 0;
    int fieldsAgreeing = 0;
};

void TestSSHConfig::initTestCase()
{
    home = QDir::homePath();
    localUser = SSHConfig::localUserName();
    // A failure here makes Qt Test skip the test functions. Without a name, the {USER}
    // placeholders would turn into empty text and the user comparisons would mean nothing.
    QVERIFY(!localUser.isEmpty());
}

void TestSSHConfig::lineSplitting_data()
{
    // An empty keyword column marks a line the splitter must refuse; the arguments column is not
    // looked at in that case.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("spaces") << "  HostName   a.example  "
                            << "hostname" << QStringList{"a.example"};
    QTest::newRow("equals") << "Host=compact"
                            << "host" << QStringList{"compact"};
    QTest::newRow("spaced equals") << "Host = eq"
                                   << "host" << QStringList{"eq"};
    // One equals sign may stand between keyword and value with spaces on either side or none, and
    // it must not end up in the argument: "Port= 22" gives "22", not "= 22".
    QTest::newRow("equals then space") << "Port= 22"
                                       << "port" << QStringList{"22"};
    // The trailing carriage return counts as white space, so a file with Windows line ends does
    // not yield the user "bob\r".
    QTest::newRow("tab") << "\tUser\tbob\r"
                         << "user" << QStringList{"bob"};
    QTest::newRow("quotes") << "IdentityFile \"~/.ssh/my key\""
                            << "identityfile" << QStringList{"~/.ssh/my key"};
    QTest::newRow("single quotes") << "User 'a b'"
                                   << "user" << QStringList{"a b"};
    // After C++ escaping the line holds one backslash before the space, which joins both parts
    // into a single argument and is itself dropped.
    QTest::newRow("escaped space") << "IdentityFile ~/my\\ key"
                                   << "identityfile" << QStringList{"~/my key"};
    QTest::newRow("trailing comment") << "User bob # the usual"
                                      << "user" << QStringList{"bob"};
    // A hash starts a comment at the start of a word, not within one, so "a#b" stays whole while
    // "# the usual" in the row above is cut off.
    QTest::newRow("hash inside a word") << "HostName a#b"
                                        << "hostname" << QStringList{"a#b"};
    QTest::newRow("several") << "Host a  !b \"c d\""
                             << "host" << QStringList{"a", "!b", "c d"};
    QTest::newRow("comment line") << "# Host x"
                                  << "" << QStringList();
    QTest::newRow("keyword alone") << "Host"
                                   << "" << QStringList();
    // An unclosed quote refuses the whole line instead of giving back what was read up to there.
    QTest::newRow("open quote") << "User \"bob"
                                << "" << QStringList();
    // Once the comment is gone, the keyword has no argument left, which is refused just like the
    // bare "Host" above.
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
    // The outputs are compared only when the call succeeds, so nothing is asserted about what they
    // hold after a refused line.
    const bool ok = splitSshConfigLine(line, &gotKeyword, &gotArguments);
    QCOMPARE(ok, !keyword.isEmpty());
    if (ok) {
        QCOMPARE(gotKeyword, keyword);
        QCOMPARE(gotArguments, arguments);
    }
}

void TestSSHConfig::resolvedLikeSsh_data()
{
    // Each expected entry is one session in describe's form, name|host|port|user|identity, listed
    // in the order in which the importer must offer them.
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("expected"); // {HOME} and {USER} stand for the local ones
    // A Match line ends the Host block before it. The host name is a.example, not "other", so
    // neither the user nor port 2 may reach the session.
    QTest::newRow("match is not the host block before it")
        << QByteArray("Host a\n HostName a.example\nMatch host other\n User wrong\n Port 2\n")
        << QStringList{"a|a.example|22||"};
    // The quotes go but the tilde stays: the identity is kept as written and not turned into an
    // absolute path here.
    QTest::newRow("quoted host and identity")
        << QByteArray("Host \"quoted.example\"\n IdentityFile \"~/.ssh/my key\"\n")
        << QStringList{"quoted.example|quoted.example|22||~/.ssh/my key"};
    QTest::newRow("equals forms") << QByteArray("Host = eq\n User=e\nHost=compact\n HostName = c.example\n")
                                  << QStringList{"eq|eq|22|e|", "compact|c.example|22||"};
    // "multi" and "neg" are the plain names and so the ones offered. "Host !only *" still applies
    // to both: neg takes the user "no" from it, while multi already has "m" from the earlier
    // block.
    QTest::newRow("negated and wildcard patterns are not names")
        << QByteArray("Host multi !neg *.lan ?x\n User m\nHost !only *\n User no\nHost neg\n")
        << QStringList{"multi|multi|22|m|", "neg|neg|22|no|"};
    // The first value found for a keyword holds. A line before the first Host applies to every
    // host, so "global" beats "mine", and 2022 from the early "Host *" beats 22.
    QTest::newRow("defaults at the top win")
        << QByteArray("User global\nHost *\n Port 2022\nHost x\n User mine\n Port 22\n")
        << QStringList{"x|x|2022|global|"};
    // The same rule with the general block last: x keeps "mine" and y, which has no user yet, gets
    // "rest"; both take port 2200 because nothing set one earlier.
    QTest::newRow("defaults at the bottom fill gaps")
        << QByteArray("Host x\n User mine\nHost y\nHost *\n User rest\n Port 2200\n")
        << QStringList{"x|x|2200|mine|", "y|y|2200|rest|"};
    // Blocks for a repeated alias add up instead of replacing each other: twin keeps the host name
    // "first" and gains the user from the second block, which was still unset.
    QTest::newRow("same alias twice is one session")
        << QByteArray("Host twin\n HostName first\nHost twin other\n HostName second\n User u\n")
        << QStringList{"twin|first|22|u|", "other|second|22|u|"};
    // Both aliases share the first block, with %h giving each its own host name. For two, the user
    // "both" was set before "second" and stays, but port 2 is new; port 1 comes from the Match
    // line, which holds for one alone.
    QTest::newRow("several aliases are a session each")
        << QByteArray("Host one two\n HostName %h.lan\n User both\nHost two\n User second\n Port 2\n"
                      "Match originalhost one\n Port 1\n")
        << QStringList{"one|one.lan|1|both|", "two|two.lan|2|both|"};
    QTest::newRow("trailing comments end values")
        << QByteArray("Host c\n User bob # comment\n HostName h#x   # where\n")
        << QStringList{"c|h#x|22|bob|"};
    QTest::newRow("host name from the alias")
        << QByteArray("Host nas\n HostName %h.lan\n") << QStringList{"nas|nas.lan|22||"};
    // The host name keeps its case in the session, but %h gives it in lower case, while %n gives
    // the alias as written. A doubled percent sign becomes a single one, and the unknown %z is
    // left untouched.
    QTest::newRow("identity tokens")
        << QByteArray("Host Tok\n HostName Tok.Example\n User remote\n Port 2222\n"
                      " IdentityFile %d/k_%u_%h_%r_%p_%n_%%_%z\n")
        << QStringList{"Tok|Tok.Example|2222|remote|{HOME}/k_{USER}_tok.example_remote_2222_Tok_%_%z"};
    // With no User line, %r falls back to the local name, yet the user field itself stays empty;
    // %h falls back to the alias because there is no HostName.
    QTest::newRow("identity tokens without user")
        << QByteArray("Host t\n IdentityFile ~/.ssh/%r@%h\n") << QStringList{"t|t|22||~/.ssh/{USER}@t"};
    // ssh would try both keys in file order; a session holds one, and it is the first, which here
    // stands above the Host block.
    QTest::newRow("first identity of several")
        << QByteArray("IdentityFile ~/.ssh/a\nHost t\n IdentityFile ~/.ssh/b\n")
        << QStringList{"t|t|22||~/.ssh/a"};
    // The blocks from exec down to the unknown criterion set nothing; if one did, its user would
    // come first and "orig" could not win. Host matches without regard to case and against the
    // resolved name, giving port 2001. With no user set yet, the user criterion sees the local
    // name, so "orig" applies. "!all" never matches, which leaves the identity to "Match all".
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
    // The Match line is judged against what the lines above it have set: the user is already
    // "admin", so "adm*" matches and sets the port.
    QTest::newRow("match user sees the user set so far")
        << QByteArray("Host a\n User admin\nMatch user adm*\n Port 2002\n") << QStringList{"a|a|2002|admin|"};
    QTest::newRow("keywords in any case") << QByteArray("HOST up\n HOSTNAME UP.example\n uSeR U\n PORT 3\n")
                                          << QStringList{"up|UP.example|3|U|"};
    // Unlike keywords, aliases differ by case, so Foo and foo are two sessions and neither takes
    // the other's user.
    QTest::newRow("host patterns are case-sensitive")
        << QByteArray("Host Foo\n User upper\nHost foo\n User lower\n")
        << QStringList{"Foo|Foo|22|upper|", "foo|foo|22|lower|"};
    // Text and a number above 65535 both leave 0 in the session, not the 22 given when there is no
    // Port line; agreesWithSsh counts 0 as 22.
    QTest::newRow("bad port gives the default")
        << QByteArray("Host p\n Port twenty\nHost q\n Port 70000\n") << QStringList{"p|p|0||", "q|q|0||"};
    // The line with the open quote is dropped by itself: the block stays open and the HostName
    // after it still counts.
    QTest::newRow("broken lines are skipped")
        << QByteArray("Host b\n User \"open\n HostName b.example\n") << QStringList{"b|b.example|22||"};
    // Patterns and general blocks name no host one could connect to, so the list is empty.
    QTest::newRow("nothing to offer") << QByteArray("User x\nHost *\n Port 1\nMatch all\n") << QStringList{};
}

void TestSSHConfig::resolvedLikeSsh()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, expected);
    // The configuration itself may hold {USER}, as in the "match criteria" row, where the local
    // name must be in the file before it is parsed.
    config.replace("{USER}", localUser.toUtf8());
    QFile file(tmp.filePath("config"));
    // Every row writes the same path, so the old content has to go first; otherwise the tail of a
    // longer configuration would follow a shorter one.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(config);
    // Closing flushes the buffered text, so the importer, which opens the file by name, sees all
    // of it.
    file.close();
    for (QString &line : expected)
        line.replace("{HOME}", home).replace("{USER}", localUser);
    SSHSessionStore store(tmp.filePath("no-store.json"));
    // Whole lists are compared, so an extra, missing or reordered session fails as well as a wrong
    // field.
    QCOMPARE(describe(SSHConfigImporter(store).candidates(file.fileName())), expected);
}

void TestSSHConfig::includeFollowsSshRules()
{
    // Has to be in place before the importer runs: the empty file name passed below makes it read
    // .ssh/config in the current home, which is this one.
    TestHome testHome;
    // One Include line with three arguments: a pattern taken relative to ~/.ssh, a file that does
    // not exist and is passed over, and a path with a tilde.
    testHome.writeFile(".ssh/config", "Include conf.d/*.conf nothing-here ~/.ssh/loop\n"
                                      "Host last\n HostName last.example\n");
    // Written before 10-a.conf on purpose of the check below: matches of the pattern are read in
    // name order, whatever order they were created in.
    testHome.writeFile(".ssh/conf.d/20-b.conf", "Host b\n HostName b.example\n");
    // The user stands before any Host line in the first file read, so it holds for every host and
    // appears in all four sessions, including those from other files.
    testHome.writeFile(".ssh/conf.d/10-a.conf", "User from-a\nHost a\n HostName a.example\nMatch all\n");
    // A leading dot is not matched by "*", and the .txt file below does not fit "*.conf", so
    // neither host may be offered.
    testHome.writeFile(".ssh/conf.d/.hidden.conf", "Host hidden\n");
    testHome.writeFile(".ssh/conf.d/skip.txt", "Host skipped\n");
    // Includes itself: read once, and the lines after the Include still count.
    testHome.writeFile(".ssh/loop", "Include loop ~/.ssh/loop\nHost looped\n Port 2\n");
    SSHSessionStore store(tmp.filePath("no-store.json"));
    // The included hosts come first because the Include line stands above "Host last": included
    // text counts at the place where it is named.
    const QStringList found = describe(SSHConfigImporter(store).candidates(QString()));
    QCOMPARE(found.mid(0, 4), (QStringList{"a|a.example|22|from-a|", "b|b.example|22|from-a|",
                                           "looped|looped|2|from-a|", "last|last.example|22|from-a|"}));
    // The comparison above looks at the first four entries alone; the size catches a hidden or
    // skipped host, or "looped" read a second time.
    QCOMPARE(found.size(), 4);
}

// Whether an imported session's alias is still in the user's file, Includes followed.
void TestSSHConfig::namesOnlyTheHostsItSpeaksOf_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("named");
    QTest::newRow("by name") << "box" << true;
    QTest::newRow("by name, in an included file") << "inner" << true;
    QTest::newRow("by a pattern") << "web7.example.org" << true;
    // The alias stands in a comma-separated list, and naming it there is enough although the line
    // also asks for the user "ops".
    QTest::newRow("in a Match line") << "legacy" << true;
    // "old" occurs in the file as "!old", which excludes rather than names it. The "older" in the
    // Match list must not count for it either, since patterns cover the whole alias.
    QTest::newRow("negated only") << "old" << false;
    // "Host *" fits any alias, so counting it would make every imported session look present for
    // good.
    QTest::newRow("only by the catch-all") << "gone" << false;
}

void TestSSHConfig::namesOnlyTheHostsItSpeaksOf()
{
    QFETCH(QString, alias);
    TestHome testHome;
    // The Include is relative and resolves to the .ssh folder of this test home, where more.conf
    // is written next.
    testHome.writeFile(".ssh/config", "Include more.conf\n"
                                      "Host box\n HostName 10.0.0.1\n"
                                      "Host web*.example.org !old\n User web\n"
                                      "Match originalhost legacy,older user ops\n Port 2\n"
                                      "Host *\n ServerAliveInterval 5\n");
    testHome.writeFile(".ssh/more.conf", "Host inner\n Port 3\n");
    QTEST(SSHConfig(SSHConfig::userConfigPath()).namesHost(alias), "named");
    // A file that is gone names nothing.
    QVERIFY(QFile::remove(testHome.path() + "/.ssh/config"));
    // A new object is built so that the removal is noticed. more.conf is still on disk, but
    // nothing leads to it any more, so even "inner" is no longer named.
    QVERIFY(!SSHConfig(SSHConfig::userConfigPath()).namesHost(alias));
}

void TestSSHConfig::matchExecLeavesValuesOpen_data()
{
    QTest::addColumn<QByteArray>("config"); // {DIR} stands for the folder it is in
    QTest::addColumn<QString>("uncertain");
    QTest::addColumn<QString>("user");
    // All three keywords are unset when the block is reached, so each depends on the command's
    // outcome; the session itself keeps an empty user rather than "maybe".
    QTest::newRow("sets what nothing set before")
        << QByteArray("Host a\nMatch exec \"test -e /x\"\n User maybe\n Port 3\n LocalForward 1 h:1\n")
        << "User, Port, LocalForward"
        << "";
    // Whether or not the command succeeds, the earlier "sure" wins, so there is nothing to warn
    // about.
    QTest::newRow("a value set before stays certain")
        << QByteArray("Host a\n User sure\nMatch exec x\n User maybe\n") << ""
        << "sure";
    // The block needs all its criteria, and the host is not "other", so the command's result
    // cannot matter.
    QTest::newRow("other criteria rule it out")
        << QByteArray("Host a\nMatch exec x host other\n User maybe\n") << ""
        << "";
    // Negating exec makes the outcome no better known, so the user is still reported as open.
    QTest::newRow("negated") << QByteArray("Host a\nMatch !exec x originalhost a\n User maybe\n") << "User"
                             << "";
    // The timeout could be 5 or 9 depending on the command, hence uncertain despite the later
    // value. The exec block does not mention User, so "later" is certain.
    QTest::newRow("a later block still counts")
        << QByteArray("Host a\nMatch exec x\n ConnectTimeout 5\nHost *\n ConnectTimeout 9\n User later\n")
        << "ConnectTimeout"
        << "later";
    // The included file inherits the doubt: even its own "Host a" section depends on the command.
    // The Host line after the Include ends the block, so port 2 is not listed. The expected list
    // has User first although the file sets RemoteCommand first, so the note does not follow file
    // order.
    QTest::newRow("a file included in the block")
        << QByteArray("Host a\nMatch exec x\n Include {DIR}/inc\nHost a\n Port 2\n") << "User, RemoteCommand"
        << "";
}

// ssh runs a `Match exec` command to decide; the import never runs anything, so it says
// which values such a block could have set.
void TestSSHConfig::matchExecLeavesValuesOpen()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, uncertain);
    QFETCH(QString, user);
    QTemporaryDir dir;
    // Written for every row, though just the last one includes it; the other rows leave it unread.
    QFile inc(dir.filePath("inc"));
    QVERIFY(inc.open(QIODevice::WriteOnly));
    inc.write("RemoteCommand run\nHost a\n User inc\n");
    inc.close();
    QFile file(dir.filePath("config"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(config.replace("{DIR}", dir.path().toUtf8()));
    file.close();
    SSHSessionStore store(dir.filePath("no-store.json"));
    const QVector<SSHSession> candidates = SSHConfigImporter(store).candidates(file.fileName());
    // "Host a" can occur twice in the configuration and once more in the included file, and must
    // still give a single session.
    QCOMPARE(candidates.size(), 1);
    QCOMPARE(candidates.first().username, user);
    // An empty expected list means no note at all, not a note with nothing in it.
    QCOMPARE(
        candidates.first().importNote,
        uncertain.isEmpty()
            ? QString()
            : QStringLiteral("A Match exec block, not run on import, may set %1 otherwise").arg(uncertain));
}

void TestSSHConfig::agreesWithSsh_data()
{
    QTest::addColumn<QString>("fixture");
    // Only the top folder is listed, so a file in a subfolder gets no row of its own, although
    // copyFixtures copies it for the files that include it.
    for (const QString &name : QDir(fixtures).entryList(QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << name;
}

// For every alias offered, every field the import takes is what `ssh -G <alias>` resolves
// for it: ssh on this machine is the oracle. Every disagreement is listed, and the tally is
// printed at the end.
void TestSSHConfig::agreesWithSsh()
{
    QFETCH(QString, fixture);
    QTemporaryDir copy;
    const QString dir = copyFixtures(copy);
    QVERIFY(!dir.isEmpty());
    const QString config = dir + QLatin1Char('/') + fixture;
    SSHSessionStore store(copy.filePath("no-store.json"));
    const QVector<SSHSession> candidates = SSHConfigImporter(store).candidates(config);
    // Without this, a fixture that yields no sessions would pass, since the loop below would
    // compare nothing.
    QVERIFY(!candidates.isEmpty());
    QStringList differences;
    for (const SSHSession &candidate : candidates) {
        const QString alias = candidate.name;
        // The alias has to survive the import, because the launch code uses it as the destination
        // to reach the user's own blocks again.
        QCOMPARE(candidate.sshAlias, alias);
        QString error;
        const QHash<QString, QStringList> ssh = sshResolves(config, {alias}, &error);
        // A failed run of ssh stops the row at once, as there is nothing to compare with;
        // differing fields are collected instead.
        QVERIFY2(!ssh.isEmpty(), qPrintable(alias + ": " + error));
        // Counts every field and stores a mismatch as text instead of failing, so one run shows
        // all differences of a fixture. "Ours" is the imported session's value and "theirs" the
        // one from ssh.
        const auto agree = [&](const char *field, const QString &ours, const QString &theirs) {
            ++fieldsCompared;
            if (ours == theirs)
                ++fieldsAgreeing;
            else
                differences
                    << QStringLiteral("%1, %2: %3 \"%4\" vs \"%5\"").arg(fixture, alias, field, ours, theirs);
        };
        // A keyword ssh did not print gives an empty string, which then agrees with an empty field
        // of the session.
        const auto first = [&ssh](const char *keyword) { return ssh.value(keyword).value(0); };

        // Our side alone is lowered: the session keeps the name as the user wrote it, while ssh
        // prints it in lower case.
        agree("hostname", candidate.host.toLower(), first("hostname"));
        agree("user", candidate.username.isEmpty() ? localUser : candidate.username, first("user"));
        // Port 0 marks an unusable value in the file, for which the session falls back to ssh's
        // standard port.
        agree("port", QString::number(candidate.port == 0 ? 22 : candidate.port), first("port"));
        // ssh prints identities before expanding their tokens, and its built-in list when
        // the configuration names none.
        const QString sshIdentity = first("identityfile");
        agree("identityfile",
              candidate.identityFile.isEmpty() ? QStringLiteral("~/.ssh/id_rsa") : candidate.identityFile,
              candidate.identityFile.isEmpty()
                  ? sshIdentity
                  : SSHConfig::expandTokens(sshIdentity, {{'d', home},
                                                          {'u', localUser},
                                                          {'h', first("hostname")},
                                                          {'r', first("user")},
                                                          {'p', first("port")},
                                                          {'n', alias}}));

        // The route: jump hosts, forwards in ssh's notation, agent forwarding.
        agree("proxyjump", candidate.jumpHosts.join(','), first("proxyjump"));
        // The lists are held by reference, which works because the candidate outlives the array
        // within this round of the loop.
        const struct
        {
            const char *keyword;
            const QStringList &ours;
        } forwards[] = {{"localforward", candidate.localForwards},
                        {"remoteforward", candidate.remoteForwards},
                        {"dynamicforward", candidate.dynamicForwards}};
        for (const auto &forward : forwards) {
            QStringList printed = ssh.value(forward.keyword);
            // The " [socks]:0" that ssh adds to a dynamic forward must go first, so "1080
            // [socks]:0" becomes "1080"; once spaces and brackets are replaced, that text could no
            // longer be found.
            for (QString &spec : printed) // "8080 [localhost]:80" -> "8080:localhost:80"
                spec = spec.replace(" [socks]:0", "").replace(' ', ':').remove('[').remove(']');
            // Brackets are taken off our side too, so a forward written with them in the file
            // compares equal to one written without.
            QStringList ours = forward.ours;
            for (QString &spec : ours)
                spec.remove('[').remove(']');
            // Both lists are sorted, so the same forwards in a different order count as agreement.
            printed.sort();
            ours.sort();
            agree(forward.keyword, ours.join(' '), printed.join(' '));
        }
        agree("forwardagent", candidate.forwardAgent ? "yes" : "no", first("forwardagent"));
        // A ProxyCommand is never imported, and the import list says so.
        agree("proxycommand", candidate.importNote.contains("ProxyCommand") ? "noted" : "",
              ssh.contains("proxycommand") ? "noted" : "");
        // The command run on arrival, and the options kept with the session.
        agree("remotecommand", candidate.startupCommand, first("remotecommand"));
        agree("identitiesonly", candidate.identitiesOnly ? "yes" : "no", first("identitiesonly"));
        // ssh prints "none" for a timeout that is not set, where the session holds 0.
        const auto seconds = [](const QString &printed) {
            return printed == "none" ? QString("0") : printed;
        };
        agree("connecttimeout", QString::number(candidate.connectTimeout), seconds(first("connecttimeout")));
        agree("serveraliveinterval", QString::number(candidate.serverAliveInterval),
              seconds(first("serveraliveinterval")));
    }
    // Checked after the last alias, so the message holds every disagreement of the fixture, one to
    // a line.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}

namespace {

// Applies "field=value;..." to a session, as a user editing it would.
void applyChanges(SSHSession &session, const QString &changes)
{
    // Empty parts are skipped, so an empty string leaves the session as imported. A semicolon
    // cannot be part of a value.
    for (const QString &change : changes.split(';', Qt::SkipEmptyParts)) {
        // The name ends at the first equals sign and the value keeps any later ones:
        // "command=-oProxyCommand=x" sets the command to "-oProxyCommand=x".
        const QString field = change.section('=', 0, 0);
        const QString value = change.section('=', 1);
        // Used by the list fields. Skipping empty parts makes "jump=" an empty list, which clears
        // the field, rather than a list with one empty entry.
        const QStringList list = value.split(',', Qt::SkipEmptyParts);
        if (field == "host")
            session.host = value;
        else if (field == "port")
            session.port = value.toInt();
        else if (field == "user")
            session.username = value;
        else if (field == "identity")
            session.identityFile = value;
        else if (field == "command")
            session.startupCommand = value;
        else if (field == "jump")
            session.jumpHosts = list;
        else if (field == "local")
            session.localForwards = list;
        else if (field == "agent")
            session.forwardAgent = value == "yes";
        else if (field == "identitiesonly")
            session.identitiesOnly = value == "yes";
        else if (field == "connecttimeout")
            session.connectTimeout = value.toInt();
        else if (field == "serveraliveinterval")
            session.serverAliveInterval = value.toInt();
        else if (field == "alias")
            session.sshAlias = value;
        else if (field == "auth")
            session.authMethod = value;
        else
            QFAIL(qPrintable("unknown field " + field));
    }
}

} // namespace

void TestSSHConfig::connectsThroughTheAlias_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("alias");
    // Edits in the form read by applyChanges, made after the import and before the command line is
    // built.
    QTest::addColumn<QString>("changes");
    // The key from the Preferences, offered to every session; the rows show when it is used and
    // when it gives way.
    QTest::addColumn<QString>("defaultKey");
    QTest::addColumn<QStringList>("args"); // {HOME} stands for the home folder
    // What `ssh -G` resolves for those arguments unlike for `ssh -G <alias>`; "keyword" alone
    // means ssh has no value for it any more.
    QTest::addColumn<QStringList>("differences");

    const QString addresses = "aliases_and_addresses";
    // Untouched sessions are `ssh <alias>`, whatever blocks their addresses match.
    for (const char *alias : {"web1", "web2", "gw-a", "nas", "lab-two"})
        QTest::newRow(alias) << addresses << alias << ""
                             << "" << QStringList{alias} << QStringList{};
    // Neither the file nor the session names a key for gw-a, so the default one is passed, with
    // its tilde already expanded.
    QTest::newRow("default key where the file names none")
        << addresses << "gw-a"
        << ""
        << "~/.ssh/default" << QStringList{"-i", "{HOME}/.ssh/default", "gw-a"}
        << QStringList{"identityfile {HOME}/.ssh/default"};
    // The new address goes in as an option while the alias stays the destination, so the alias's
    // other settings still apply and just the host name differs.
    QTest::newRow("host") << addresses << "gw-a"
                          << "host=10.0.0.2"
                          << "" << QStringList{"-o", "HostName=10.0.0.2", "gw-a"}
                          << QStringList{"hostname 10.0.0.2"};
    // ssh expands percent tokens in HostName, so a literal percent sign is doubled on the command
    // line and comes out single again.
    QTest::newRow("host with a percent sign")
        << addresses << "gw-a"
        << "host=a%b"
        << "" << QStringList{"-o", "HostName=a%%b", "gw-a"} << QStringList{"hostname a%b"};
    QTest::newRow("port") << addresses << "gw-a"
                          << "port=2222"
                          << "" << QStringList{"-p", "2222", "gw-a"} << QStringList{"port 2222"};
    // The file gives nas port 2020, so 22 must be spelled out even though it is ssh's standard;
    // leaving it off would bring 2020 back.
    QTest::newRow("port back to 22") << addresses << "nas"
                                     << "port=22"
                                     << "" << QStringList{"-p", "22", "nas"} << QStringList{"port 22"};
    QTest::newRow("user") << addresses << "nas"
                          << "user=ops"
                          << "" << QStringList{"ops@nas"} << QStringList{"user ops"};
    QTest::newRow("user cleared: the file decides") << addresses << "nas"
                                                    << "user="
                                                    << "" << QStringList{"nas"} << QStringList{};
    // A key set in the session goes before the default one, which does not appear in the arguments
    // at all.
    QTest::newRow("identity") << addresses << "web1"
                              << "identity=~/.ssh/other"
                              << "/ignored" << QStringList{"-i", "{HOME}/.ssh/other", "web1"}
                              << QStringList{"identityfile {HOME}/.ssh/other"};
    QTest::newRow("password: no key, not even the default one")
        << addresses << "web1"
        << "auth=password"
        << "~/.ssh/default"
        << QStringList{"-o", "PreferredAuthentications=keyboard-interactive,password", "-o",
                       "PubkeyAuthentication=no", "web1"}
        << QStringList{"preferredauthentications keyboard-interactive,password",
                       "pubkeyauthentication false"};
    QTest::newRow("jump added") << addresses << "gw-a"
                                << "jump=hop.example:2200"
                                << "" << QStringList{"-J", "hop.example:2200", "gw-a"}
                                << QStringList{"proxyjump hop.example:2200"};
    // Leaving out `-J` would bring back the jump host from the file, so "none" has to be passed to
    // switch it off.
    QTest::newRow("jump removed") << "routes"
                                  << "db-main"
                                  << "jump="
                                  << "" << QStringList{"-J", "none", "db-main"} << QStringList{"proxyjump"};
    // Forwards on the command line add to those of the file, so just the new one is passed; 8080
    // still comes from the file. Both are listed as differences because the first mention of a
    // keyword discards its earlier values.
    QTest::newRow("forward added") << addresses << "gw-a"
                                   << "local=8080:localhost:80,9090:db:5432"
                                   << "" << QStringList{"-L", "9090:db:5432", "gw-a"}
                                   << QStringList{"localforward 8080 [localhost]:80",
                                                  "localforward 9090 [db]:5432"};
    // Command-line options cannot take back a single forward of the file, but with the list empty
    // all of them can be cleared at once.
    QTest::newRow("forwards removed") << addresses << "gw-a"
                                      << "local="
                                      << "" << QStringList{"-o", "ClearAllForwardings=yes", "gw-a"}
                                      << QStringList{"localforward", "clearallforwardings yes"};
    QTest::newRow("agent forwarding off")
        << "routes"
        << "db-main"
        << "agent=no"
        << "" << QStringList{"-a", "db-main"} << QStringList{"forwardagent no"};
    QTest::newRow("agent forwarding on") << addresses << "nas"
                                         << "agent=yes"
                                         << "" << QStringList{"-A", "nas"} << QStringList{"forwardagent yes"};
    QTest::newRow("options") << addresses << "nas"
                             << "identitiesonly=yes;connecttimeout=7;serveraliveinterval=9"
                             << "" << QStringList{"-o", "IdentitiesOnly=yes",    "-o", "ConnectTimeout=7",
                                                  "-o", "ServerAliveInterval=9", "nas"}
                             << QStringList{"identitiesonly yes", "connecttimeout 7",
                                            "serveraliveinterval 9"};
    // Zero leaves a timeout to the file, so no option is passed for it. The switch has no such
    // third state, so turning it off must be said outright. The command set in the file stays in
    // force, and `-t` gives it a terminal.
    QTest::newRow("options cleared: the file decides")
        << "options"
        << "tmux-box"
        << "identitiesonly=no;connecttimeout=0;serveraliveinterval=0"
        << "" << QStringList{"-t", "-o", "IdentitiesOnly=no", "tmux-box"}
        << QStringList{"identitiesonly no", "requesttty true"};
    // ssh refuses a command given as an argument while RemoteCommand is set, so the file's one is
    // switched off first. `-t` is needed because ssh allocates no terminal by default when a
    // command is given.
    QTest::newRow("command changed") << "options"
                                     << "tmux-box"
                                     << "command=uptime"
                                     << ""
                                     << QStringList{"-t", "-o", "RemoteCommand=none", "tmux-box", "uptime"}
                                     << QStringList{"remotecommand", "requesttty true"};
    // With no command left, a login shell starts and gets a terminal anyway, so `-t` is not
    // passed.
    QTest::newRow("command cleared") << "options"
                                     << "tmux-box"
                                     << "command="
                                     << "" << QStringList{"-o", "RemoteCommand=none", "tmux-box"}
                                     << QStringList{"remotecommand"};
    // ssh goes on reading options after the destination unless "--" came before it, so without it
    // this command would be taken as a ProxyCommand setting.
    QTest::newRow("command that looks like an option")
        << addresses << "nas"
        << "command=-oProxyCommand=x"
        << "" << QStringList{"-t", "-o", "RemoteCommand=none", "--", "nas", "-oProxyCommand=x"}
        << QStringList{"requesttty true"};
    // What the command line cannot say on top of the file makes the session connect by its
    // address, as one typed by hand: then the address's blocks apply.
    QTest::newRow("one of two forwards removed")
        << addresses << "gw-a"
        << "local=9090:db:5432"
        << "" << QStringList{"-L", "9090:db:5432", "10.0.0.1"}
        << QStringList{"host 10.0.0.1", "localforward 9090 [db]:5432", "proxyjump bastion.example.net",
                       "user ten", "forwardagent yes"};
    // The session goes by address here, so the forward that would have come from the alias is
    // written out. The last column is a marker the test compares literally: ssh must reject such a
    // host name and resolve nothing.
    QTest::newRow("host that is no plain word")
        << addresses << "gw-a"
        << "host=-oProxyCommand=x"
        << "" << QStringList{"-L", "8080:localhost:80", "--", "-oProxyCommand=x"}
        << QStringList{"(refused by ssh)"};
    // Without an alias, port, user and address all come from the session itself. The jump host and
    // agent forwarding come from blocks in the file that match the address 10.0.0.20.
    QTest::newRow("typed by hand")
        << addresses << "nas"
        << "alias=;connecttimeout=7;identitiesonly=yes"
        << ""
        << QStringList{"-p", "2020", "-o", "IdentitiesOnly=yes", "-o", "ConnectTimeout=7", "admin@10.0.0.20"}
        << QStringList{"host 10.0.0.20", "proxyjump bastion.example.net", "forwardagent yes",
                       "identitiesonly yes", "connecttimeout 7"};
}

// What Kelvora runs for an imported session, and what ssh makes of it: exactly `ssh <alias>`,
// but for what the user changed since the import.
void TestSSHConfig::connectsThroughTheAlias()
{
    QFETCH(QString, fixture);
    QFETCH(QString, alias);
    QFETCH(QString, changes);
    QFETCH(QString, defaultKey);
    QFETCH(QStringList, args);
    QFETCH(QStringList, differences);
    QTemporaryDir copy;
    const QString config = copyFixtures(copy) + '/' + fixture;
    SSHSessionStore store(copy.filePath("no-store.json"));
    SSHSession session;
    for (const SSHSession &candidate : SSHConfigImporter(store).candidates(config)) {
        if (candidate.name == alias)
            session = candidate;
    }
    // If the fixture has no such alias, the session is still a blank one and fails here, before
    // any edit; it must come first because a row may clear the alias.
    QCOMPARE(session.sshAlias, alias);
    applyChanges(session, changes);
    for (QString &arg : args)
        arg.replace("{HOME}", home);
    SSHLaunchDefaults defaults;
    defaults.identityFile = defaultKey;
    const QStringList ours = sshLaunch(session, defaults, SSHConfig(config)).arguments;
    // The vector is compared before ssh sees it, so a wrong argument is reported as such and not
    // as a puzzling difference in resolved values.
    QCOMPARE(ours, args);
    // ssh passes over a key given with -i that is not there.
    for (int i = 0; i + 1 < ours.size(); ++i) {
        if (ours.at(i) == "-i" && QDir().mkpath(QFileInfo(ours.at(i + 1)).path()))
            QVERIFY(QFile(ours.at(i + 1)).open(QIODevice::WriteOnly));
    }

    QString error;
    const QHash<QString, QStringList> after = sshResolves(config, ours, &error);
    // For this marker the empty result is the success: ssh ended with an error instead of
    // accepting the value, and there is nothing further to compare.
    if (differences == QStringList{"(refused by ssh)"}) {
        QVERIFY2(after.isEmpty(), "ssh took the hostile value");
        return;
    }
    QVERIFY2(!after.isEmpty(), qPrintable(error));
    const QHash<QString, QStringList> before = sshResolves(config, {alias}, &error);
    QVERIFY2(!before.isEmpty(), qPrintable(error));
    // Starts as what plain `ssh <alias>` resolves and is then changed by the row's differences, so
    // any other keyword that moved shows up as an error.
    QHash<QString, QStringList> expected = before;
    QSet<QString> changed;
    for (QString difference : differences) {
        difference.replace("{HOME}", home);
        const QString keyword = difference.section(' ', 0, 0);
        // The first mention of a keyword drops the values from the file and later ones add to it,
        // so two "localforward" entries leave exactly those two.
        if (!changed.contains(keyword))
            expected.remove(keyword);
        changed.insert(keyword);
        // A keyword standing alone has had its values removed above and gets none back, which is
        // how "proxyjump" says that no jump host is left.
        if (difference.contains(' '))
            expected[keyword] << difference.section(' ', 1);
    }
    // Values under one keyword are compared without regard to their order.
    const auto sorted = [](QStringList list) {
        list.sort();
        return list.join(", ");
    };
    QStringList wrong;
    // Keywords from both runs are taken, so one that vanished is noticed as well as one that
    // appeared; a missing keyword reads as an empty list.
    const QSet<QString> keywords =
        QSet<QString>(before.keyBegin(), before.keyEnd()) + QSet<QString>(after.keyBegin(), after.keyEnd());
    for (const QString &keyword : keywords) {
        if (sorted(expected.value(keyword)) != sorted(after.value(keyword)))
            wrong << keyword + ": " + sorted(after.value(keyword)) + " instead of " +
                         sorted(expected.value(keyword));
    }
    // A hash set has no fixed order, so sorting keeps the failure message the same from run to
    // run.
    wrong.sort();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

void TestSSHConfig::defaultsYieldToTheConfiguration_data()
{
    QTest::addColumn<SSHSession>("session");
    // What `ssh -G` makes of Kelvora's vector: connecttimeout, serveraliveinterval, requesttty.
    QTest::addColumn<QStringList>("resolved");
    // Builds a session as from a destination typed by the user, without an alias from an import;
    // the user in "ops@plain" is split off by sessionForDestination.
    const auto typed = [](const QString &destination, const QString &command = QString()) {
        SSHSession session = sessionForDestination(destination);
        session.startupCommand = command;
        return session;
    };
    // The Preferences say 15 and 30 throughout.
    QTest::newRow("Match gives the timeout") << typed("app1") << QStringList{"5", "30", "auto"};
    QTest::newRow("pattern gives the keep-alive") << typed("db.quiet") << QStringList{"15", "20", "auto"};
    // The configuration has to be consulted with the user of this session, or "Match user ops"
    // would not be seen and 15 would be passed instead of 9.
    QTest::newRow("Match user sees the typed user") << typed("ops@plain") << QStringList{"9", "30", "auto"};
    QTest::newRow("nothing configured") << typed("plain") << QStringList{"15", "30", "auto"};
    // "Host *.quiet" would give this destination a keep-alive of 20 and the Preferences a timeout
    // of 15; the 4 and the 3 set here must beat both.
    SSHSession own = typed("app1.quiet");
    own.connectTimeout = 3;
    own.serverAliveInterval = 4;
    QTest::newRow("the session's own values win") << own << QStringList{"3", "4", "auto"};
    QTest::newRow("a command gets a terminal") << typed("plain", "top") << QStringList{"15", "30", "true"};
    // The file says no terminal for this host, so the `-t` that normally goes with a command must
    // be left out, as it would override that.
    QTest::newRow("RequestTTY decides") << typed("tty-box", "top") << QStringList{"15", "30", "false"};
    SSHSession imported;
    imported.name = imported.sshAlias = "web";
    imported.host = "web.example";
    imported.connectTimeout = 7; // as imported; "Default" in the dialog would be 0
    // The snapshot must be taken while the timeout is still 7. Setting it to 0 afterwards is then
    // a change by the user that hands the choice back to the file, which gives 7 and not the 15 of
    // the Preferences.
    imported.imported = imported.connectValues();
    imported.connectTimeout = 0;
    QTest::newRow("imported, timeout left to the file") << imported << QStringList{"7", "30", "auto"};
}

// The Preferences' connect timeout and keep-alive stand in only where the user's configuration
// sets none for the destination, as ssh itself resolves it.
void TestSSHConfig::defaultsYieldToTheConfiguration()
{
    QFETCH(SSHSession, session);
    QFETCH(QStringList, resolved);
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One file serves all rows. "plain" matches none of the blocks unless the user is ops, which
    // makes it the case where the Preferences apply.
    file.write("Match originalhost app1\n  ConnectTimeout 5\n"
               "Match user ops\n  ConnectTimeout 9\n"
               "Host *.quiet\n  ServerAliveInterval 20\n"
               "Host tty-box\n  RequestTTY no\n"
               "Host web\n  HostName web.example\n  ConnectTimeout 7\n");
    file.close();
    SSHLaunchDefaults defaults;
    defaults.connectTimeout = 15;
    defaults.serverAliveInterval = 30;
    // The configuration is handed over because ssh lets command-line options override the file: a
    // default may be passed only after checking that the file sets nothing.
    const QStringList args = sshLaunch(session, defaults, SSHConfig(config)).arguments;
    QString error;
    const QHash<QString, QStringList> values = sshResolves(config, args, &error);
    QVERIFY2(!values.isEmpty(), qPrintable(error));
    // Same order as the "resolved" column; a keyword ssh did not print becomes empty text and
    // fails the comparison.
    const QStringList got{values.value("connecttimeout").value(0),
                          values.value("serveraliveinterval").value(0), values.value("requesttty").value(0)};
    QVERIFY2(got == resolved, qPrintable(args.join(' ') + " -> " + got.join(' ')));
}

void TestSSHConfig::cleanupTestCase()
{
    // Stays silent when agreesWithSsh did not run, for instance when a single other test was
    // picked on the command line.
    if (fieldsCompared > 0)
        qInfo("ssh -G agreement: %d of %d fields", fieldsAgreeing, fieldsCompared);
}

// Runs on a core application without a GUI, so no display is needed; files and processes are all
// these tests use.
QTEST_GUILESS_MAIN(TestSSHConfig)
#include "tst_sshconfig.moc"
