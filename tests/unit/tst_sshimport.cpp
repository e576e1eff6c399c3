// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "ssh/remminaimporter.h"
#include "ssh/sshconfigimporter.h"
#include "ssh/sshsessionexchange.h"
#include "ssh/sshsessionstore.h"
#include "support/testenv.h"

namespace {

// Root of the sample files, a path supplied by the build as a macro. The tests append their
// subfolders to it.
const QString fixtures = QStringLiteral(KELVORA_FIXTURES_DIR);

// Turns a session into one line of ten fields, so that a failed comparison shows at once which
// field is off. A leading "||" means that id and group are empty, as in
// "||web|web.example.com|2222|deploy||||". Jump hosts and forwards are not part of the line and
// need checks of their own.
QStringList describe(const QVector<SSHSession> &sessions)
{
    QStringList result;
    for (const SSHSession &s : sessions)
        result << QStringList{s.id,
                              s.groupId,
                              s.name,
                              s.host,
                              QString::number(s.port),
                              s.username,
                              s.authMethod,
                              s.identityFile,
                              s.startupCommand,
                              s.color}
                      .join(QLatin1Char('|'));
    return result;
}

// Takes its list by value, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestSSHImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sshConfigBlocks();
    void alreadySavedIsSameNameAndSameConnection_data();
    void alreadySavedIsSameNameAndSameConnection();
    void sshConfigWithoutCandidates_data();
    void sshConfigWithoutCandidates();
    void remminaProfiles();
    void remminaSearchesBothFoldersInOrder();
    void shellCharactersAreLeftOutWithTheReason();

private:
    // Shared by all tests of the class, unlike the store, which init() builds anew.
    QTemporaryDir tmp;
    // Holds what the imports must not offer again: stored.example, port 22, user alice.
    QScopedPointer<SSHSessionStore> store;
};

void TestSSHImport::init()
{
    // The folder outlives the single test, so the file is removed before the store is built on it;
    // otherwise sessions saved by one test could turn up in the next.
    QFile::remove(tmp.filePath(QStringLiteral("ssh_sessions.json")));
    store.reset(new SSHSessionStore(tmp.filePath(QStringLiteral("ssh_sessions.json"))));
    SSHSession stored;
    stored.name = QStringLiteral("Already here");
    stored.host = QStringLiteral("stored.example");
    stored.username = QStringLiteral("alice");
    store->addSession(stored);
}

void TestSSHImport::sshConfigBlocks()
{
    QVector<SSHImportLeftOut> leftOut;
    const QVector<SSHSession> candidates =
        SSHConfigImporter(*store).candidates(fixtures + "/ssh_config/config", &leftOut);
    // Another name for a stored address is another session.
    QCOMPARE(describe(candidates), (QStringList{
                                       "||web|web.example.com|2222|deploy||||",
                                       "||db|db.internal|0|first|key|~/.ssh/db_key||",
                                       "||bare-alias|wildcard.example|22|me||||",
                                       "||other-alias|wildcard.example|22|me||||",
                                       "||kv|kv.example|22|wildcard-user||||",
                                       "||stored|stored.example|22|alice||||",
                                       "||stored-other-user|stored.example|22|bob||||",
                                       "||stored-other-port|stored.example|2200|alice||||",
                                       "||twin|twin.example|22|wildcard-user||||",
                                       "||pw-only|pw.example|22|wildcard-user|password|||",
                                   }));
    // The size is checked first, so first() is not reached on an empty list.
    QCOMPARE(leftOut.size(), 1);
    QCOMPARE(leftOut.first().name, QString("jump?"));
    QCOMPARE(store->sessions().size(), 1); // importing never changes the store
}

void TestSSHImport::alreadySavedIsSameNameAndSameConnection_data()
{
    QTest::addColumn<QString>("stored"); // name|host|user|forward|command of the stored session
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("leftOut");
    // Both come from the last Host line of the test's configuration and do not depend on what is
    // stored. That line being last, they follow the entry for a saved session.
    const QStringList always{"*.example  —  a pattern: it adds settings to the hosts it matches",
                             "bad;name  —  ssh does not take this name as a host"};
    const QStringList all{"alpha", "alpha-tunnel", "inner"};
    // Only "alpha" is held back. The other two lead to the same host and user, but under names
    // that are not stored yet.
    QTest::newRow("same name, same connection")
        << "alpha|alpha.example|ann||" << QStringList{"alpha-tunnel", "inner"}
        << QStringList{"alpha  —  already saved as 'alpha'"} + always;
    QTest::newRow("same connection, another name") << "Alpha box|alpha.example|ann||" << all << always;
    // The stored session runs "htop" and the candidate runs nothing, so the equal name does not
    // make them the same; the candidate is offered with a note.
    QTest::newRow("same name, another command")
        << "alpha|alpha.example|ann||htop" << QStringList{"alpha (differs)", "alpha-tunnel", "inner"}
        << always;
    QTest::newRow("same name, another forward")
        << "alpha-tunnel|alpha.example|ann|9:h:9|" << QStringList{"alpha", "alpha-tunnel (differs)", "inner"}
        << always;
    // With the forward equal as well, the tunnel counts as saved. Compare the row above, where
    // 9:h:9 against 8080:localhost:80 is enough to offer it.
    QTest::newRow("the tunnel itself")
        << "alpha-tunnel|alpha.example|ann|8080:localhost:80|" << QStringList{"alpha", "inner"}
        << QStringList{"alpha-tunnel  —  already saved as 'alpha-tunnel'"} + always;
}

// Another way to a saved host (a tunnel, a bastion) is offered; only a stored session of the
// same name that runs the same thing makes a candidate already saved, and the list says so.
void TestSSHImport::alreadySavedIsSameNameAndSameConnection()
{
    QFETCH(QString, stored);
    // Stands in for the home folder, so the empty path given to the importer below leads to this
    // configuration.
    TestHome home;
    home.writeFile(".ssh/config", "Host alpha\n HostName alpha.example\n User ann\n"
                                  "Host alpha-tunnel\n HostName alpha.example\n User ann\n"
                                  " LocalForward 8080 localhost:80\n"
                                  "Host inner\n HostName alpha.example\n User ann\n ProxyJump bastion\n"
                                  "Host *.example bad;name\n Port 22\n");
    // Empty parts are kept, so at(4) exists in each row: "alpha|alpha.example|ann||" splits into
    // five fields, the last two empty.
    const QStringList fields = stored.split('|');
    SSHSession session;
    session.name = fields.at(0);
    session.host = fields.at(1);
    session.username = fields.at(2);
    // Here empty parts are skipped: an empty field must give no forwards, not a list with one
    // empty forward, which would differ from the candidate's.
    session.localForwards = fields.at(3).split(',', Qt::SkipEmptyParts);
    session.startupCommand = fields.at(4);
    store->addSession(session);

    QVector<SSHImportLeftOut> leftOut;
    QStringList offered;
    for (const SSHSession &candidate : SSHConfigImporter(*store).candidates(QString(), &leftOut))
        offered << candidate.name +
                       (candidate.importNote.contains("connects differently") ? " (differs)" : "");
    QTEST(offered, "offered");
    QStringList left;
    for (const SSHImportLeftOut &entry : leftOut)
        left << entry.name + "  —  " + entry.reason;
    QTEST(left, "leftOut");
}

void TestSSHImport::sshConfigWithoutCandidates_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("only options") << fixtures + "/ssh_config/only_options";
    // A path that cannot be read as a file is treated like one without hosts: an empty list, not
    // an error.
    QTest::newRow("missing file") << fixtures + "/ssh_config/no_such_file";
    QTest::newRow("a folder") << fixtures + "/ssh_config";
}

void TestSSHImport::sshConfigWithoutCandidates()
{
    QFETCH(QString, path);
    QVERIFY(SSHConfigImporter(*store).candidates(path).isEmpty());
}

void TestSSHImport::remminaProfiles()
{
    const QVector<SSHSession> candidates = RemminaImporter(*store).candidates(fixtures + "/remmina/profiles");
    // Sorted on both sides, so the order in which the profiles are read does not matter. In "Bad
    // port" the part after the colon is not a number, so it stays in the host and the port is 22.
    QCOMPARE(sorted(describe(candidates)), sorted({
                                               "||Build box|build01|2222|deploy|key|/home/u/.ssh/id_ed25519|"
                                               "ls -la, pwd|",
                                               "||Lower case|plain.example|22|||||",
                                               "||Six|2001:db8::1|2200|||||",
                                               "||Bare six|2001:db8::5|22|||||",
                                               "||Bad port|odd.example:ssh|22|||||",
                                               "||Escapes|esc.example|22||key|C:\\keys\\id|echo a\\b c|",
                                               "||Behind bastion|inner.example|22|||||",
                                               "||Tunnel six|inner6.example|22|||||",
                                               "||Tunnel off|off.example|22|||||",
                                           }));
    // A profile's SSH tunnel becomes the jump host, when it is on; one that is not safe to
    // pass to ssh keeps the profile out (shellCharactersAreLeftOutWithTheReason).
    QHash<QString, QStringList> jumps;
    // The jump hosts are checked by session name. value() gives an empty list for an unknown name
    // too, but the comparison above has already shown that all these names are present.
    for (const SSHSession &session : candidates)
        jumps.insert(session.name, session.jumpHosts);
    QCOMPARE(jumps.value("Behind bastion"), QStringList{"jump@bastion.example:2222"});
    // An IPv6 address keeps its brackets here; without them the port could not be told from the
    // last group of the address.
    QCOMPARE(jumps.value("Tunnel six"), QStringList{"[2001:db8::9]:2200"});
    QCOMPARE(jumps.value("Tunnel off"), QStringList());
    QCOMPARE(jumps.value("Build box"), QStringList());
}

void TestSSHImport::remminaSearchesBothFoldersInOrder()
{
    TestHome home;
    // With neither profile folder in the home yet, the search gives an empty list.
    QVERIFY(RemminaImporter(*store).candidates(QString()).isEmpty());

    const QString profiles = fixtures + "/remmina/profiles/";
    // The same profile goes into both folders and a second one into just one of them, to see
    // whether copies are merged.
    home.writeFile(".local/share/remmina/build.remmina", readFile(profiles + "build.remmina"));
    home.writeFile(".remmina/build.remmina", readFile(profiles + "build.remmina"));
    home.writeFile(".remmina/lower.remmina", readFile(profiles + "lower.remmina"));
    // The default path of the other import follows the home folder too.
    home.writeFile(".ssh/config", "Host here\n  HostName here.example\n");
    QCOMPARE(SSHConfigImporter(*store).candidates(QString()).size(), 1);

    const QStringList found = describe(RemminaImporter(*store).candidates(QString()));
    // Three, not two: the copies are not merged, and each folder contributes its own.
    QCOMPARE(found.size(), 3);
    QVERIFY(found.first().startsWith("||Build box|"));
    // The first line serves as the expected text of the second copy, since both were made from the
    // same file. The order of the remaining two is left open.
    QCOMPARE(sorted(found.mid(1)), sorted({found.first(), "||Lower case|plain.example|22|||||"}));
}

// Hosts, users and jump hosts that a shell or ssh's configuration would read as more than a
// name never become candidates; the list of what was left out says why.
void TestSSHImport::shellCharactersAreLeftOutWithTheReason()
{
    // Puts name and reason on one line, so that both are covered by a single comparison.
    auto reasons = [](const QVector<SSHImportLeftOut> &leftOut) {
        QStringList lines;
        for (const SSHImportLeftOut &entry : leftOut)
            lines << entry.name + " | " + entry.reason;
        return lines;
    };
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One bad value in the host and one in the user, followed by a plain entry that must still be
    // offered: a refused block does not stop the import.
    file.write("Host evil-host\n  HostName a`id`.example\n"
               "Host evil-user\n  HostName ok.example\n  User x$(id)\n"
               "Host fine\n  HostName fine.example\n");
    file.close();
    QVector<SSHImportLeftOut> leftOut;
    QCOMPARE(describe(SSHConfigImporter(*store).candidates(config, &leftOut)),
             QStringList{"||fine|fine.example|22|||||"});
    // The message names the first character at fault: the backquote in "a`id`.example", the dollar
    // sign in "x$(id)".
    QCOMPARE(
        reasons(leftOut),
        (QStringList{
            "evil-host | Host \"a`id`.example\" is not valid: it may not contain ` (nor any of ` $ ( ) ; "
            "& | < > \\ and quotes).",
            "evil-user | User \"x$(id)\" is not valid: it may not contain $ (nor any of ` $ ( ) ; & | "
            "< > \\ and quotes)."}));

    // Emptied before each reuse, so the counts below concern one importer only.
    leftOut.clear();
    RemminaImporter(*store).candidates(fixtures + "/remmina/profiles", &leftOut);
    QCOMPARE(leftOut.size(), 1);
    QCOMPARE(leftOut.first().name, QString("Tunnel hostile"));
    // A jump host that begins with a dash would be read by ssh as an option instead of a host.
    QVERIFY2(leftOut.first().reason.startsWith("Jump host \"-oProxyCommand=touch /tmp/x\" is not valid"),
             qPrintable(leftOut.first().reason));

    // The third way in, a list of exported sessions, is held to the same rule as the two importers
    // above.
    SSHSessionExport exported;
    exported.sessions.resize(3);
    exported.sessions[0].name = "jump";
    exported.sessions[0].host = "inner.example";
    // Shell characters in both the user and the host part of the jump host, while the session's
    // own host is plain, so the refusal can only come from the jump host.
    exported.sessions[0].jumpHosts = QStringList{"a`id`@jump$(id).example"};
    exported.sessions[1].name = "quote";
    exported.sessions[1].host = "in'ner.example";
    exported.sessions[2].name = "fine";
    exported.sessions[2].host = "fine.example";
    leftOut.clear();
    const QVector<SSHSession> offered = SSHSessionExchange(*store).importCandidates(exported, &leftOut);
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().name, QString("fine"));
    QCOMPARE(leftOut.size(), 2);
    // The entries follow the order of the exported sessions, so index 0 is "jump" and index 1 is
    // "quote".
    QVERIFY2(leftOut.at(0).reason.startsWith("Jump host"), qPrintable(leftOut.at(0).reason));
    QVERIFY2(leftOut.at(1).reason.startsWith("Host \"in'ner.example\""), qPrintable(leftOut.at(1).reason));
}

// No widgets are used, so the tests run without a GUI application and need no display.
QTEST_GUILESS_MAIN(TestSSHImport)
#include "tst_sshimport.moc"
