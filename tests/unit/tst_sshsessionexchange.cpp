// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Exporting the saved sessions to a file and importing them from one.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "ssh/sshsessionexchange.h"
#include "ssh/sshsessionstore.h"
#include "support/sessionbuilders.h"
#include "support/testenv.h"

namespace {

// What the sidebar shows of a store: groups with their sessions, then the ungrouped ones;
// "name|colour|open" for a group, every field but the ids for a session (of the route, the
// jump hosts and agent forwarding; the terminal theme after them).
QStringList outline(const SSHSessionStore &store)
{
    // Joins nine fields with eight bars, so an empty field still shows as a gap: a session with
    // just a host and the default port reads "|web2.example|22||||||".
    const auto session = [](const SSHSession &s) {
        const QString route = s.jumpHosts.join(QLatin1Char(',')) + (s.forwardAgent ? " agent" : "") +
                              (s.terminalTheme.isEmpty() ? "" : " theme " + s.terminalTheme);
        return QStringList{s.name,           s.host,       QString::number(s.port),
                           s.username,       s.authMethod, s.identityFile,
                           s.startupCommand, s.color,      route}
            .join(QLatin1Char('|'));
    };
    QStringList lines;
    // Grouped sessions are indented by two spaces, so a session that lands in the wrong group, or
    // in none, changes the outline even when its fields are right.
    for (const SSHGroup &g : store.groups()) {
        lines << QStringList{g.name, g.color, g.expanded ? "open" : "closed"}.join(QLatin1Char('|'));
        for (const SSHSession &s : store.sessionsInGroup(g.id))
            lines << "  " + session(s);
    }
    for (const SSHSession &s : store.ungroupedSessions())
        lines << session(s);
    return lines;
}

// Keeps the order of the list, because the tests also check the order in which sessions are
// offered.
QStringList hosts(const QVector<SSHSession> &sessions)
{
    QStringList result;
    for (const SSHSession &s : sessions)
        result << s.host;
    return result;
}

// Replaces what the file held. QVERIFY returns from the function it stands in, so a failed open is
// recorded as a failure but ends just this helper, not the test that called it.
void writeBytes(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

// The tests write stores and export files below one temporary folder that lasts for the whole run.
// They stay apart by using different names in it, and rows that reuse a path have to clear it
// first.
class TestSSHSessionExchange : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;

private slots:
    // Exports a store, reads the file back and imports it into an empty store. Comparing outlines
    // covers the groups, their order and the sessions' fields at once.
    void roundTripOntoEmptyProfile()
    {
        SSHSessionStore source(tmp.filePath("source/ssh_sessions.json"));
        source.addGroup(makeGroup("g-00000000000a", "Production", "#aa0000", false));
        // A group that has no sessions in the export comes along too. That differs from a group
        // whose sessions were offered but not chosen, which `importMergesWithWhatIsHeld` expects
        // to stay behind.
        source.addGroup(makeGroup("g-00000000000b", "Empty", "#00aa00"));
        SSHSession web = makeSession("s-00000000000a", "g-00000000000a", "web.example", "deploy");
        // This session gets a value in each field that the outline shows, so one lost on the way
        // would change the text.
        web.name = "Web ✓";
        web.port = 2222;
        web.authMethod = "key";
        web.identityFile = "~/.ssh/id_web";
        web.startupCommand = "tmux attach";
        web.color = "#123456";
        web.terminalTheme = "Solarized Dark";
        web.jumpHosts = QStringList{"ops@bastion.example:2200"};
        web.forwardAgent = true;
        source.addSession(web);
        source.addSession(makeSession("s-00000000000b", "", "loose.example", "ops"));
        source.addSession(makeSession("s-00000000000c", "g-00000000000a", "db.example"));

        const QString exported = tmp.filePath("kelvora-sessions.json");
        // The export goes over a file that others may read, to show that the old permissions are
        // not carried over to the new content.
        writeBytes(exported, "an older export, readable by everyone");
        QVERIFY(QFile::setPermissions(exported, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QString error;
        QVERIFY2(SSHSessionExchange(source).exportTo(exported, &error), qPrintable(error));
        // Besides the owner's bits Qt reports what the current user may do, in separate flags.
        // They are masked out so that the comparison is about the mode of the file alone.
        const QFile::Permissions forUs = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(exported) & ~forUs, QFile::ReadOwner | QFile::WriteOwner);
        // The store's own format, version included.
        const QJsonObject root = QJsonDocument::fromJson(readFile(exported)).object();
        const QJsonObject own = QJsonDocument::fromJson(readFile(source.filePath())).object();
        // Compares the parsed objects, so spacing and line breaks may differ while keys and values
        // may not.
        QCOMPARE(root, own);
        QCOMPARE(root.value("version").toInt(), 1);

        SSHSessionStore target(tmp.filePath("target/ssh_sessions.json"));
        SSHSessionExport content;
        QVERIFY2(SSHSessionExchange::readExport(exported, &content, &error), qPrintable(error));
        const QVector<SSHSession> offered = SSHSessionExchange(target).importCandidates(content);
        // Candidates come in the order of the file. "loose.example" is second here, although the
        // sidebar outline puts ungrouped sessions last.
        QCOMPARE(hosts(offered), QStringList({"web.example", "loose.example", "db.example"}));
        SSHSessionExchange(target).importSessions(content, offered);
        QCOMPARE(outline(target), outline(source));
        // A second store on the same path reads from disk, which shows that the import was saved
        // and not just held in memory.
        QCOMPARE(outline(SSHSessionStore(target.filePath())), outline(source));
        // Free ids are kept, so a second export names the same records.
        QCOMPARE(target.session("s-00000000000a").host, QString("web.example"));
        QCOMPARE(target.group("g-00000000000a").name, QString("Production"));
    }

    void unwritableTargetFailsAndKeepsWhatWasThere()
    {
        SSHSessionStore store(tmp.filePath("unwritable/ssh_sessions.json"));
        store.addSession(makeSession("", "", "box"));
        QString error;
        // The export does not create missing folders for the path it is given. The store does so
        // for its own file, as the other tests here rely on.
        QVERIFY(!SSHSessionExchange(store).exportTo(tmp.filePath("no/such/folder/out.json"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(tmp.filePath("no/such/folder/out.json")));
    }

    // Another user may plant a link under the chosen name in a shared folder (/tmp): the export
    // never writes through it, whether or not what it points at exists yet.
    void linkAtTargetIsRefused_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file of the user's") << true;
        QTest::newRow("link to a file not there yet") << false;
    }
    void linkAtTargetIsRefused()
    {
        QFETCH(bool, targetExists);
        SSHSessionStore store(tmp.filePath("linked/ssh_sessions.json"));
        store.addSession(makeSession("", "", "box"));
        // The two rows use different names, so the file made for the first cannot exist by
        // accident in the second.
        const QString victim = tmp.filePath(targetExists ? "bashrc" : "created-through-link");
        if (targetExists)
            writeBytes(victim, "precious\n");
        const QString planted = tmp.filePath("planted.json");
        // Both rows plant the link at the same path, and `QFile::link` does not replace an
        // existing entry. Removing a link takes away the link, not what it points at.
        QFile::remove(planted);
        QVERIFY(QFile::link(victim, planted));

        QString error;
        QVERIFY(!SSHSessionExchange(store).exportTo(planted, &error));
        QVERIFY2(error.contains("symbolic link"), qPrintable(error));
        QCOMPARE(readFile(victim), targetExists ? QByteArray("precious\n") : QByteArray());
        // Needed beside the content check, which expects empty bytes for the second row and so
        // could not tell an empty file created through the link from no file.
        QCOMPARE(QFileInfo::exists(victim), targetExists);
        // The link must still be there and point to the same place: a refused export does not
        // replace it with a regular file either.
        QCOMPARE(QFileInfo(planted).symLinkTarget(), victim);
        // Nothing else was left in the folder.
        QCOMPARE(QDir(tmp.path()).entryList({"*planted*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList{"planted.json"});
    }

    // Imports into a store that already holds clashing names, ids and destinations. Groups are
    // matched by name, sessions by host, port and user, and an id is replaced just where it is
    // already taken.
    void importMergesWithWhatIsHeld()
    {
        const QString exported = tmp.filePath("merge-export.json");
        {
            SSHSessionStore other(tmp.filePath("merge-other/ssh_sessions.json"));
            other.addGroup(makeGroup("g-00000000000a", "Web", "#aa0000"));
            other.addGroup(makeGroup("g-00000000000b", "Db", "#0000aa", false));
            other.addGroup(makeGroup("g-00000000000c", "Lab"));
            other.addSession(makeSession("s-00000000000a", "g-00000000000a", "held.example", "www"));
            other.addSession(makeSession("s-00000000000b", "g-00000000000a", "web2.example"));
            other.addSession(makeSession("s-00000000000c", "g-00000000000b", "db1.example"));
            other.addSession(makeSession("s-00000000000d", "g-00000000000c", "lab1.example"));
            other.addSession(makeSession("s-00000000000e", "g-00000000000c", "lab2.example"));
            other.addSession(makeSession("s-00000000000f", "", "loose.example"));
            other.addSession(makeSession("s-000000000010", "", ""));
            QVERIFY(SSHSessionExchange(other).exportTo(exported, nullptr));
        }

        SSHSessionStore store(tmp.filePath("merge/ssh_sessions.json"));
        // A group of the same name under another id, a group whose id the export uses for
        // another group, the same host/port/user as an exported session, and an exported
        // session's id on a different host.
        store.addGroup(makeGroup("g-0000000000ff", "Web", "#ffffff"));
        store.addGroup(makeGroup("g-00000000000b", "Mine"));
        store.addSession(makeSession("s-0000000000ff", "", "held.example", "www"));
        store.addSession(makeSession("s-00000000000b", "g-00000000000b", "mine.example"));

        SSHSessionExport content;
        QVERIFY(SSHSessionExchange::readExport(exported, &content, nullptr));
        const QVector<SSHSession> offered = SSHSessionExchange(store).importCandidates(content);
        // Held and host-less sessions are not offered.
        QCOMPARE(hosts(offered), QStringList({"web2.example", "db1.example", "lab1.example", "lab2.example",
                                              "loose.example"}));
        // Lab's sessions are not chosen, so Lab does not come along.
        SSHSessionExchange(store).importSessions(content, {offered.at(0), offered.at(1), offered.at(4)});

        // "web2.example" joins the held Web group, which keeps its own colour #ffffff instead of
        // the exported #aa0000. Db arrives with its exported colour and closed, and the loose
        // session goes after the held one.
        QCOMPARE(outline(store),
                 QStringList({"Web|#ffffff|open", "  |web2.example|22||||||", "Mine||open",
                              "  |mine.example|22||||||", "Db|#0000aa|closed", "  |db1.example|22||||||",
                              "|held.example|22|www|||||", "|loose.example|22||||||"}));
        QCOMPARE(store.groups().size(), 3);
        const SSHGroup db = store.groups().last();
        // Db's exported id belongs to "Mine" here, so Db needs a new one. Its session must follow
        // to the new id; the outline above would otherwise show db1.example under "Mine".
        QVERIFY(db.id != "g-00000000000b");
        // "g-" and twelve digits, the length of a generated id.
        QCOMPARE(db.id.size(), 14);
        // Ids already taken were replaced; free ones kept.
        QSet<QString> ids;
        for (const SSHSession &s : store.sessions())
            ids.insert(s.id);
        QCOMPARE(ids.size(), store.sessions().size());
        // The exported "web2.example" had this id as well. The held session keeps it, and the
        // newcomer is the one that changes.
        QCOMPARE(store.session("s-00000000000b").host, QString("mine.example"));
        QCOMPARE(store.session("s-00000000000c").host, QString("db1.example"));
        QCOMPARE(store.session("s-00000000000f").host, QString("loose.example"));
        QCOMPARE(outline(SSHSessionStore(store.filePath())), outline(store));

        // Importing the same file again offers only what is still missing.
        QCOMPARE(hosts(SSHSessionExchange(store).importCandidates(content)),
                 QStringList({"lab1.example", "lab2.example"}));
    }

    // One message covers the files that can be read but are not exports, whether they fail as
    // JSON, by their root or by the type of a key. A file that cannot be opened has its own.
    void foreignFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        const QString notExport = "The file is not a Kelvora sessions export.";
        QTest::newRow("not JSON") << QByteArray("Host box\n  User me\n") << notExport;
        QTest::newRow("array") << QByteArray("[{\"host\": \"box\"}]") << notExport;
        QTest::newRow("settings file") << QByteArray(R"({"theme": "dark", "font_size": 11})") << notExport;
        // Both lists are present, so this row shows that the version alone decides whether such an
        // object is an export.
        QTest::newRow("no version") << QByteArray(R"({"groups": [], "sessions": []})") << notExport;
        QTest::newRow("sessions not a list")
            << QByteArray(R"({"version": 1, "sessions": {"host": "box"}})") << notExport;
        // The sessions list is fine here; a wrong type for the groups is enough to refuse the
        // whole file instead of importing a part.
        QTest::newRow("groups not a list")
            << QByteArray(R"({"version": 1, "groups": "Web", "sessions": []})") << notExport;
        // Empty content tells the test to write no file at all.
        QTest::newRow("missing") << QByteArray() << "The file cannot be read.";
    }
    void foreignFileIsRefused()
    {
        QFETCH(QByteArray, content);
        const QString path = tmp.filePath("foreign.json");
        // The rows share one path, so the file of the row before has to go, or "missing" would
        // find it.
        QFile::remove(path);
        if (!content.isEmpty())
            writeBytes(path, content);
        SSHSessionExport read;
        // A marker in the output argument: a failed read must leave the caller's content as it
        // was, neither cleared nor half filled.
        read.sessions.append(makeSession("s-000000000001", "", "untouched"));
        QString error;
        QVERIFY(!SSHSessionExchange::readExport(path, &read, &error));
        QTEST(error, "error");
        QCOMPARE(hosts(read.sessions), QStringList({"untouched"}));
    }
};

QTEST_GUILESS_MAIN(TestSSHSessionExchange)
#include "tst_sshsessionexchange.moc"
