// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "settings/jsonfile.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsessionexchange.h"
#include "ssh/sshsessionstore.h"
#include "support/sessionbuilders.h"
#include "support/testenv.h"

namespace {

// Ten fields with nine bars between them, so a bare session reads
// "s-000000000001|||a.example|22|||||". The theme is added just where one is set. Jump hosts,
// forwards and the other ssh options are not part of the text, so tests about those compare the
// fields themselves.
QString describe(const SSHSession &s)
{
    const QString described =
        QStringList{s.id,       s.groupId,    s.name,         s.host,           QString::number(s.port),
                    s.username, s.authMethod, s.identityFile, s.startupCommand, s.color}
            .join(QLatin1Char('|'));
    return s.terminalTheme.isEmpty() ? described : described + QStringLiteral("|theme ") + s.terminalTheme;
}

QStringList describe(const QVector<SSHSession> &sessions)
{
    QStringList result;
    for (const SSHSession &s : sessions)
        result << describe(s);
    return result;
}

// Shows the stored expanded flag as a word, which makes the default visible: a group without the
// key reads "open".
QStringList describe(const QVector<SSHGroup> &groups)
{
    QStringList result;
    for (const SSHGroup &g : groups)
        result << QStringList{g.id, g.name, g.color, g.expanded ? "open" : "closed"}.join(QLatin1Char('|'));
    return result;
}

QStringList names(const QVector<SSHSession> &sessions)
{
    QStringList result;
    for (const SSHSession &s : sessions)
        result << s.name;
    return result;
}

// Text that does not parse gives an empty object, whose values read as empty or 0. A broken file
// therefore shows up in the caller's comparisons.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Lists the copies the store makes of files it could not use: they lie in the same folder, named
// after the file with ".bad-" and something more at the end.
QStringList keptAside(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".bad-*")}, QDir::Files);
}

// Creates the folder first, because some tests plant a file before a store has had a reason to
// make the folder. QVERIFY ends just this helper when the open fails.
void writeBytes(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

// The tests check the store in memory and then through a second store or the raw JSON on the same
// path, which tells a change that was saved from one that was merely held. Many work with two
// stores on one file, as two running instances would.
class TestSSHSessionStore : public QObject
{
    Q_OBJECT

private slots:
    void unusableFileLoadsEmptyAndIsKeptAside_data();
    void unusableFileLoadsEmptyAndIsKeptAside();
    void wrongTypesLoadAsDefaults();
    void addGivesIdsOnlyToRecordsWithout();
    void updateOfUnknownIdDoesNotWrite();
    void removeGroupUngroupsItsSessions();
    void duplicatedIdsActOnFirstOrAll();
    void saveAndReloadRoundTrip();
    void importedAliasAndOptionsRoundTrip();
    void tradeOptionsRoundTripAndOddValues();
    void twoStoresKeepEachOthersAdditions();
    void moveChangesOnlyTheGroup();
    void placeKeepsTheUsersOrder_data();
    void placeKeepsTheUsersOrder();
    void changeOnVanishedOrBrokenFileKeepsMemory_data();
    void changeOnVanishedOrBrokenFileKeepsMemory();
    void failedWriteIsReportedOnce();
    void changesThatCouldNotBeWrittenAreKept_data();
    void changesThatCouldNotBeWrittenAreKept();
    void emptyPathUsesConfigDir();

private:
    // Shared by the tests and removed when the class is destroyed. A test picks its own subfolder
    // or file name, so none finds another's sessions.
    QTemporaryDir tmp;
};

void TestSSHSessionStore::unusableFileLoadsEmptyAndIsKeptAside_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    // "missing" and "empty" have the same content, so the `exists` column is what tells no file
    // from a file of zero bytes.
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    // Valid JSON, but the root is a list where the store needs an object. "null" below is the same
    // case without a list.
    QTest::newRow("array") << true << QByteArray("[{\"id\": \"s-000000000001\"}]");
    QTest::newRow("cut off") << true << QByteArray("{\"sessions\": [{\"host\": \"a\"");
    QTest::newRow("null") << true << QByteArray("null");
}

void TestSSHSessionStore::unusableFileLoadsEmptyAndIsKeptAside()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    // The row's name keeps the rows apart. For "missing", the nested folders do not exist either,
    // so the first save has to create them.
    const QString path =
        tmp.filePath(QString::fromLatin1(QTest::currentDataTag()) + "/a/b/ssh_sessions.json");
    if (exists)
        writeBytes(path, content);

    SSHSessionStore store(path);
    QVERIFY(store.groups().isEmpty());
    QVERIFY(store.sessions().isEmpty());
    QCOMPARE(QFileInfo::exists(path), exists); // loading never writes

    // The first change is what writes. An unusable file has to be moved aside before that, or its
    // content would be lost under the new one.
    store.addSession(namedSession(QStringLiteral("new")));
    const QJsonObject root = readJson(path);
    QCOMPARE(root.value("version").toInt(), 1);
    QCOMPARE(root.value("sessions").toArray().size(), 1);
    QCOMPARE(root.value("sessions").toArray().at(0).toObject().value("host").toString(),
             QStringLiteral("new.example"));

    const QStringList aside = keptAside(path);
    // One copy per unusable file, and none when there was nothing to keep.
    QCOMPARE(aside.size(), exists ? 1 : 0);
    if (exists)
        QCOMPARE(readFile(QFileInfo(path).dir().filePath(aside.first())), content);
}

void TestSSHSessionStore::wrongTypesLoadAsDefaults()
{
    // The fixture is read where it lies, so this test must not change the store: a change would be
    // written into the source tree.
    SSHSessionStore store(QStringLiteral(KELVORA_FIXTURES_DIR "/ssh_sessions/wrong_types.json"));
    // Entries with wrong types are kept with empty fields, not dropped, so four groups come back
    // and the later ones keep their place. Without a usable flag a group is open; the last one
    // reads as closed.
    QCOMPARE(describe(store.groups()), (QStringList{"g-000000000001|No expanded key|#336699|open", "|||open",
                                                    "|||open", "g-000000000004|||closed"}));
    // An unusable port becomes 22, while the last entry shows that a 0 is kept as it is. The
    // fourth has neither id nor host and is still in the list.
    QCOMPARE(describe(store.sessions()), (QStringList{
                                             "s-000000000001|||a.example|22|||||",
                                             "s-000000000002|||b.example|22|||||",
                                             "s-000000000003|||c.example|2200|||||",
                                             "||||22|||||",
                                             "s-000000000005|||e.example|22|||||",
                                             "s-000000000006|||f.example|22|||||",
                                             "s-000000000007|||g.example|22|||||",
                                             "s-000000000008|||h.example|0|||||",
                                         }));
}

void TestSSHSessionStore::addGivesIdsOnlyToRecordsWithout()
{
    const QString path = tmp.filePath(QStringLiteral("ids/ssh_sessions.json"));
    SSHSessionStore store(path);
    // Counts the signal from here on. Loading happened in the constructor, so it cannot add to the
    // count.
    QSignalSpy changes(&store, &SSHSessionStore::sessionsChanged);
    store.addGroup(SSHGroup());
    const QString given = store.addSession(SSHSession());
    SSHSession fixed = namedSession(QStringLiteral("fixed"));
    fixed.id = QStringLiteral("s-custom");
    QCOMPARE(store.addSession(fixed), QStringLiteral("s-custom"));
    // The same id a second time is neither refused nor merged: the list ends up with two records
    // that share "s-custom".
    store.addSession(fixed);
    // One for the group and three for the sessions.
    QCOMPARE(changes.size(), 4); // one announcement per change

    QVERIFY(QRegularExpression("^g-[0-9a-f]{12}$").match(store.groups().at(0).id).hasMatch());
    const QVector<SSHSession> sessions = store.sessions();
    QCOMPARE(sessions.size(), 3);
    // Callers use the returned id to find the record again, so it must be the stored one and not a
    // second generated value.
    QCOMPARE(sessions.at(0).id, given); // what the caller was told is what was stored
    QVERIFY(QRegularExpression("^s-[0-9a-f]{12}$").match(sessions.at(0).id).hasMatch());
    QCOMPARE(sessions.at(1).id, QStringLiteral("s-custom"));
    QCOMPARE(sessions.at(2).id, QStringLiteral("s-custom"));
    QCOMPARE(describe(SSHSessionStore(path).sessions()), describe(sessions));

    // Several at once (an import): the same ids rule, in order after what was there.
    store.addSessions({namedSession(QStringLiteral("a")), fixed, namedSession(QStringLiteral("b"))});
    // Three were there before, so the batch takes positions 3 to 5 in the order given.
    const QVector<SSHSession> more = store.sessions();
    QCOMPARE(more.size(), 6);
    QCOMPARE(more.at(3).name, QStringLiteral("a"));
    QVERIFY(QRegularExpression("^s-[0-9a-f]{12}$").match(more.at(3).id).hasMatch());
    QCOMPARE(more.at(4).id, QStringLiteral("s-custom"));
    // Ids made within one call must differ from each other as well as from the older ones.
    QVERIFY(more.at(5).id != more.at(3).id);
    QCOMPARE(describe(SSHSessionStore(path).sessions()), describe(more));
}

// An update for an id the store does not hold is ignored in memory and on disk. It does not add
// the record.
void TestSSHSessionStore::updateOfUnknownIdDoesNotWrite()
{
    const QString path = tmp.filePath(QStringLiteral("unknown/ssh_sessions.json"));
    SSHSessionStore store(path);
    store.addGroup(SSHGroup());
    store.addSession(namedSession(QStringLiteral("known")));
    // With the file gone, any write would show by bringing it back, so its absence below proves
    // that neither update saved.
    QVERIFY(QFile::remove(path));

    SSHSession stranger = namedSession(QStringLiteral("stranger"));
    stranger.id = QStringLiteral("s-000000000000");
    store.updateSession(stranger);
    SSHGroup group;
    group.id = QStringLiteral("g-000000000000");
    store.updateGroup(group);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(names(store.sessions()), QStringList{"known"});

    // The other half of the check: an update of a known id does write, and restores the file from
    // what the store holds in memory.
    SSHSession known = store.sessions().at(0);
    known.port = 2022;
    store.updateSession(known);
    QCOMPARE(SSHSessionStore(path).session(known.id).port, 2022);
}

// Removing a group keeps its sessions and empties their group id, leaving other groups' sessions
// alone.
void TestSSHSessionStore::removeGroupUngroupsItsSessions()
{
    const QString path = tmp.filePath(QStringLiteral("groups/ssh_sessions.json"));
    SSHSessionStore store(path);
    SSHGroup a, b;
    a.id = QStringLiteral("g-00000000000a");
    b.id = QStringLiteral("g-00000000000b");
    store.addGroup(a);
    store.addGroup(b);
    store.addSession(namedSession(QStringLiteral("s1"), a.id));
    store.addSession(namedSession(QStringLiteral("s2")));
    store.addSession(namedSession(QStringLiteral("s3"), a.id));
    store.addSession(namedSession(QStringLiteral("s4"), b.id));

    store.removeGroup(a.id);
    QCOMPARE(store.groups().size(), 1);
    QCOMPARE(store.groups().at(0).id, b.id);
    // Ungrouped sessions come in file order, so "s2", which never had a group, stays between the
    // two that just lost theirs.
    QCOMPARE(names(store.ungroupedSessions()), (QStringList{"s1", "s2", "s3"}));
    QCOMPARE(names(store.sessionsInGroup(b.id)), QStringList{"s4"});
    const QJsonArray saved = readJson(path).value("sessions").toArray();
    // A missing key would also read as an empty string on the next line, so its presence is
    // checked apart: the key stays, with an empty value.
    QVERIFY(saved.at(0).toObject().contains("group_id"));
    QCOMPARE(saved.at(0).toObject().value("group_id").toString(), QString());

    // Removing an id nobody has still writes the file.
    QVERIFY(QFile::remove(path));
    store.removeGroup(QStringLiteral("g-nobody"));
    QCOMPARE(describe(SSHSessionStore(path).sessions()), describe(store.sessions()));
}

// Files may hold two records with one id. Lookup and update act on the first, while removal takes
// both, so deleting a session does not make a hidden twin appear.
void TestSSHSessionStore::duplicatedIdsActOnFirstOrAll()
{
    const QString path = tmp.filePath(QStringLiteral("dup.json"));
    // The test changes the store, so it works on a copy and leaves the fixture alone.
    QVERIFY(QFile::copy(QStringLiteral(KELVORA_FIXTURES_DIR "/ssh_sessions/duplicated_ids.json"), path));
    // `QFile::copy` carries the permissions over, so a copy from a read-only source tree could not
    // be written without this.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    SSHSessionStore store(path);
    const QString dup = QStringLiteral("s-00000000dup1");
    QCOMPARE(store.session(dup).name, QStringLiteral("first"));

    SSHSession changed = store.session(dup);
    changed.name = QStringLiteral("changed");
    store.updateSession(changed);
    // The record named "second" has the same id and is left as it was; positions do not change
    // either.
    QCOMPARE(names(store.sessions()), (QStringList{"changed", "other", "second"}));

    store.removeSession(dup);
    QCOMPARE(names(store.sessions()), QStringList{"other"});
    QCOMPARE(names(SSHSessionStore(path).sessions()), QStringList{"other"});
}

// Sets the fields to values other than their defaults and adds an empty session beside them, to
// compare both the exact keys in the file and what a second store reads back.
void TestSSHSessionStore::saveAndReloadRoundTrip()
{
    const QString path = tmp.filePath(QStringLiteral("roundtrip/ssh_sessions.json"));
    SSHSessionStore store(path);
    SSHGroup group;
    group.id = QStringLiteral("g-0123456789ab");
    // Quotes and letters outside ASCII show that the text is escaped and encoded so that it reads
    // back unchanged.
    group.name = QStringLiteral("Büro \"east\"");
    group.color = QStringLiteral("#aa0000");
    group.expanded = false;
    store.addGroup(group);
    SSHSession full;
    full.id = QStringLiteral("s-0123456789ab");
    full.groupId = group.id;
    full.name = QStringLiteral("Web ✓");
    full.host = QStringLiteral("web.example");
    full.port = 2222;
    full.username = QStringLiteral("deploy");
    full.authMethod = QStringLiteral("key");
    full.identityFile = QStringLiteral("~/.ssh/id");
    full.startupCommand = QStringLiteral("tmux attach || tmux");
    full.color = QStringLiteral("#00ff00");
    full.terminalTheme = QStringLiteral("Light");
    store.addSession(full);
    store.addSession(SSHSession());

    const QJsonObject root = readJson(path);
    QCOMPARE(root.value("version").toInt(), 1);
    // `QJsonObject::keys()` returns the keys sorted, so the expected lists have to be in
    // alphabetical order too.
    const QStringList groupKeys{"color", "expanded", "id", "name"};
    QCOMPARE(root.value("groups").toArray().at(0).toObject().keys(), groupKeys);
    // The keys every version reads; a terminal theme only where one is set, so that a file
    // without one stays as older versions wrote it.
    const QStringList sessionKeys{"auth_method", "color", "group_id",        "host",    "id", "identity_file",
                                  "name",        "port",  "startup_command", "username"};
    const QJsonArray sessions = root.value("sessions").toArray();
    QStringList themedKeys = sessionKeys + QStringList{"terminal_theme"};
    // "terminal_theme" belongs between "startup_command" and "username", so appending it is not
    // enough for the comparison.
    themedKeys.sort();
    QCOMPARE(sessions.at(0).toObject().keys(), themedKeys);
    QCOMPARE(sessions.at(0).toObject().value("terminal_theme").toString(), QString("Light"));
    // The empty session still writes the ten basic keys. Just the theme is left out.
    QCOMPARE(sessions.at(1).toObject().keys(), sessionKeys);

    SSHSessionStore reloaded(path);
    QCOMPARE(describe(reloaded.groups()), describe(store.groups()));
    QCOMPARE(describe(reloaded.sessions()), describe(store.sessions()));
    QCOMPARE(describe(reloaded.session(full.id)), describe(full));
}

// The alias, what it was imported with and the ssh options are written only when set, so a
// file without them reads as before; wrong values read as "not set".
void TestSSHSessionStore::importedAliasAndOptionsRoundTrip()
{
    const QString path = tmp.filePath(QStringLiteral("alias/ssh_sessions.json"));
    SSHSessionStore store(path);
    SSHSession session = namedSession(QStringLiteral("web1"));
    session.port = 2222;
    session.startupCommand = QStringLiteral("tmux attach");
    session.localForwards = QStringList{QStringLiteral("8080:localhost:80")};
    session.forwardAgent = true;
    session.identitiesOnly = true;
    session.connectTimeout = 90;
    session.serverAliveInterval = 30;
    session.sshAlias = QStringLiteral("web1");
    // The snapshot has to be taken before the host is edited on the next line. After that, the
    // host is the one value in which the session differs from what was imported.
    session.imported = session.connectValues();
    session.host = QStringLiteral("changed.example"); // edited since the import
    // The store makes the id. It is put back into the local copy so that the reloaded session can
    // be looked up by it.
    session.id = store.addSession(session);

    const QJsonObject written = readJson(path).value("sessions").toArray().at(0).toObject();
    QCOMPARE(written.value("ssh_alias").toString(), QString("web1"));
    QCOMPARE(written.value("connect_timeout").toInt(), 90);
    // The snapshot holds the values that were set, and neither the alias nor the name. Its host is
    // still the imported "web1.example", while the session's own is the edited one.
    QCOMPARE(written.value("imported").toObject().keys(),
             (QStringList{"connect_timeout", "forward_agent", "host", "identities_only", "local_forwards",
                          "port", "server_alive_interval", "startup_command"}));
    QCOMPARE(written.value("imported").toObject().value("host").toString(), QString("web1.example"));

    // ssh's configuration still names the alias, so the session connects through it.
    const QString configPath = tmp.filePath(QStringLiteral("alias/ssh_config"));
    writeBytes(configPath, "Host web1\n    HostName web1.example\n");
    const SSHConfig config(configPath);
    // Captures the configuration by reference, which is fine because `config` lives until the end
    // of the test. The same launcher serves the alias session and the odd records below.
    const auto launched = [&config](const SSHSession &s) {
        return sshLaunch(s, SSHLaunchDefaults(), config).arguments;
    };
    SSHSessionStore reloaded(path);
    const SSHSession back = reloaded.session(session.id);
    QCOMPARE(launched(back), launched(session));
    // Values that still equal the snapshot, such as port 2222, the forward and the timeouts, are
    // left to the alias. The edited host differs, so it alone is passed, as `HostName`, ahead of
    // the alias. The `-t` comes from the startup command.
    QCOMPARE(launched(back), (QStringList{"-t", "-o", "HostName=changed.example", "web1"}));
    QVERIFY(back.identitiesOnly);
    QCOMPARE(back.serverAliveInterval, 30);

    // The first record has an alias but no snapshot, the second a list as its snapshot, the third
    // a list as its alias. The numbers are wrong in different ways: a string, a fraction, a
    // negative value and one far beyond what an int holds.
    writeBytes(path, R"({"sessions": [
        {"id": "s-1", "host": "h", "ssh_alias": "h1", "connect_timeout": "30", "server_alive_interval": 1.5,
         "identities_only": "yes"},
        {"id": "s-2", "host": "h", "ssh_alias": "h2", "imported": [], "connect_timeout": -4,
         "server_alive_interval": 1e12},
        {"id": "s-3", "host": "h", "ssh_alias": ["h3"], "imported": {"host": 5, "port": "x"}}]})");
    SSHSessionStore odd(path);
    QCOMPARE(odd.sessions().size(), 3);
    for (const SSHSession &s : odd.sessions()) {
        QVERIFY(!s.identitiesOnly);
        QCOMPARE(s.connectTimeout, 0);
        QCOMPARE(s.serverAliveInterval, 0);
        // The alias is dropped even where it is a proper string, because without a usable snapshot
        // there is nothing to tell an edited value from an imported one.
        QCOMPARE(s.sshAlias, QString());
        // With alias and options read as not set, the launch falls back to the plain host.
        QCOMPARE(launched(s), QStringList{"h"});
    }
}

// X11 forwarding, AddKeysToAgent and the further options survive a reload; a file without them
// or with wrong types reads as "not set", and an unchecked option line is kept for the dialog.
void TestSSHSessionStore::tradeOptionsRoundTripAndOddValues()
{
    const QString path = tmp.filePath(QStringLiteral("trade/ssh_sessions.json"));
    SSHSession session = namedSession(QStringLiteral("x"));
    session.x11Forwarding = SSHSession::X11Forwarding::Trusted;
    session.addKeysToAgent = QStringLiteral("ask");
    session.extraOptions = QStringList{QStringLiteral("Compression=yes"), QStringLiteral("ProxyCommand=x")};
    // A new store is built for the write and another for the read, so the values can come back
    // just by way of the file.
    const QString id = SSHSessionStore(path).addSession(session);
    const SSHSession back = SSHSessionStore(path).session(id);
    QCOMPARE(back.x11Forwarding, SSHSession::X11Forwarding::Trusted);
    QCOMPARE(back.addKeysToAgent, QString("ask"));
    QCOMPARE(back.extraOptions, session.extraOptions);

    // The three records cover missing keys, a wrong word with wrong types, and a boolean beside a
    // list of mixed content.
    writeBytes(path, R"({"sessions": [
        {"id": "s-1", "host": "h"},
        {"id": "s-2", "host": "h", "x11_forwarding": "sometimes", "add_keys_to_agent": ["yes"],
         "ssh_options": "Compression=yes"},
        {"id": "s-3", "host": "h", "x11_forwarding": true, "ssh_options": [1, "Compression=yes"]}]})");
    const SSHSessionStore odd(path);
    QCOMPARE(odd.sessions().size(), 3);
    for (const SSHSession &s : odd.sessions()) {
        QCOMPARE(s.x11Forwarding, SSHSession::X11Forwarding::Off);
        QCOMPARE(s.addKeysToAgent, QString());
    }
    QCOMPARE(odd.sessions().at(1).extraOptions, QStringList());
    // A list is read item by item: the number goes and the string stays. A bare string in place of
    // the list, as in the second record, gives no options.
    QCOMPARE(odd.sessions().at(2).extraOptions, QStringList{"Compression=yes"});
    // Only sessions that use them carry the keys.
    SSHSessionStore(path).addSession(namedSession(QStringLiteral("plain")));
    // New sessions are appended, so the last one is the plain session just added.
    const QJsonObject plain = readJson(path).value("sessions").toArray().last().toObject();
    QVERIFY(!plain.contains("x11_forwarding") && !plain.contains("add_keys_to_agent") &&
            !plain.contains("ssh_options"));
}

void TestSSHSessionStore::twoStoresKeepEachOthersAdditions()
{
    const QString path = tmp.filePath(QStringLiteral("two/ssh_sessions.json"));
    SSHSessionStore first(path);
    // Both stores are built before the file exists, so both start empty and neither knows what the
    // other is about to add.
    SSHSessionStore second(path);
    first.addSession(namedSession(QStringLiteral("from-first")));
    second.addSession(namedSession(QStringLiteral("from-second")));
    // A change reads the file again before it is applied, so the second store picks up
    // "from-first" instead of writing over it with its own list.
    QCOMPARE(names(second.sessions()), (QStringList{"from-first", "from-second"}));

    first.addGroup(SSHGroup());
    // A change to the groups brings in the sessions as well; what is read again is the whole file.
    QCOMPARE(names(first.sessions()), (QStringList{"from-first", "from-second"}));
    second.removeSession(first.sessions().at(0).id);
    QCOMPARE(names(SSHSessionStore(path).sessions()), QStringList{"from-second"});
    // The group was added by the first store and survives a removal made through the second.
    QCOMPARE(SSHSessionStore(path).groups().size(), 1);
}

void TestSSHSessionStore::moveChangesOnlyTheGroup()
{
    const QString path = tmp.filePath(QStringLiteral("move/ssh_sessions.json"));
    SSHSessionStore first(path);
    SSHGroup web;
    web.id = QStringLiteral("g-00000000000a");
    first.addGroup(web);
    SSHSession box = namedSession(QStringLiteral("box"));
    box.id = QStringLiteral("s-00000000000a");
    first.addSession(box);
    // Another instance edits the session meanwhile; moving it here keeps that edit.
    SSHSessionStore(path).updateSession([&] {
        // Edits a copy, so `box` and the list in `first` keep the old host. The move below has to
        // cope with that.
        SSHSession edited = box;
        edited.host = QStringLiteral("edited.example");
        return edited;
    }());
    // `first` still has "box.example" in memory. The call passes ids and not a whole session, so
    // the edited host read from the file stays; an update with the old copy would have put the old
    // host back.
    first.moveSession(box.id, web.id);
    QCOMPARE(describe(SSHSessionStore(path).session(box.id)),
             QStringLiteral("s-00000000000a|g-00000000000a|box|edited.example|22|||||"));
    // An empty group id takes the session out of its group.
    first.moveSession(box.id, QString());
    QCOMPARE(SSHSessionStore(path).session(box.id).groupId, QString());

    // An unknown id writes nothing.
    const QByteArray before = readFile(path);
    first.moveSession(QStringLiteral("s-0000000000ff"), web.id);
    QCOMPARE(readFile(path), before);
}

void TestSSHSessionStore::placeKeepsTheUsersOrder_data()
{
    // What is moved, written as "s:" for a session or "g:" for a group and then its name. The
    // group column is used for sessions only.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("before");
    // Sessions as "name/group" in file order, then the groups in file order.
    QTest::addColumn<QStringList>("sessions");
    QTest::addColumn<QStringList>("groups");
    const QStringList groups{"A", "B", "C"};
    // The starting order, which must match the one the test builds. Rows that expect no change
    // refer to it.
    const QStringList sessions{"a1/A", "loose/", "a2/A", "b1/B"};
    QTest::newRow("before a session of its group")
        << "s:a2"
        << "A"
        << "a1" << QStringList{"a2/A", "a1/A", "loose/", "b1/B"} << groups;
    // One call changes both the group and the position: "a1" leaves A and lands directly before
    // "b1".
    QTest::newRow("before a session of another group")
        << "s:a1"
        << "B"
        << "b1" << QStringList{"loose/", "a2/A", "a1/B", "b1/B"} << groups;
    // With nothing to stand before, the session goes to the end of the whole list, past "b1" of
    // another group, and not just behind the last of its own.
    QTest::newRow("last in a group") << "s:a1"
                                     << "A"
                                     << "" << QStringList{"loose/", "a2/A", "b1/B", "a1/A"} << groups;
    QTest::newRow("out of any group, last") << "s:b1"
                                            << ""
                                            << "" << QStringList{"a1/A", "loose/", "a2/A", "b1/"} << groups;
    // Taking the session out first and then looking for it as the target would not find it and
    // would send it to the end. It has to stay where it is.
    QTest::newRow("before itself stays") << "s:a2"
                                         << "A"
                                         << "a2" << sessions << groups;
    // The target may have been removed by another instance meanwhile. The move is still made, as
    // if no target had been given.
    QTest::newRow("before one that is gone: last")
        << "s:a1"
        << "A"
        << "zz" << QStringList{"loose/", "a2/A", "b1/B", "a1/A"} << groups;
    QTest::newRow("group first") << "g:C"
                                 << ""
                                 << "A" << sessions << QStringList{"C", "A", "B"};
    QTest::newRow("group last") << "g:A"
                                << ""
                                << "" << sessions << QStringList{"B", "C", "A"};
    QTest::newRow("group before itself") << "g:B"
                                         << ""
                                         << "B" << sessions << groups;
}

void TestSSHSessionStore::placeKeepsTheUsersOrder()
{
    QFETCH(QString, place);
    QFETCH(QString, group);
    QFETCH(QString, before);
    const QString path = tmp.filePath(QStringLiteral("place/%1.json").arg(QTest::currentDataTag()));
    // Ids carry the names, so the table can speak of them.
    auto id = [](const QString &prefix, const QString &name) {
        // An empty name has to stay empty: it means "no group" or "last", while "g-" or "s-" would
        // be an unknown id.
        return name.isEmpty() ? QString() : prefix + QStringLiteral("-") + name;
    };
    {
        SSHSessionStore store(path);
        for (const char *name : {"A", "B", "C"}) {
            SSHGroup g;
            g.id = id(QStringLiteral("g"), QString::fromLatin1(name));
            g.name = QString::fromLatin1(name);
            store.addGroup(g);
        }
        // The part before the slash is the name and the part after it the group, so "loose/" gives
        // an empty group.
        for (const QString &entry : QStringList{"a1/A", "loose/", "a2/A", "b1/B"}) {
            SSHSession s =
                namedSession(entry.section('/', 0, 0), id(QStringLiteral("g"), entry.section('/', 1)));
            s.id = id(QStringLiteral("s"), s.name);
            store.addSession(s);
        }
    }
    // A fresh store, so the move works on what was loaded from the file and not on the list the
    // block above built.
    SSHSessionStore store(path);
    const QString name = place.mid(2);
    if (place.startsWith(QLatin1String("s:")))
        store.placeSession(id(QStringLiteral("s"), name), id(QStringLiteral("g"), group),
                           id(QStringLiteral("s"), before));
    else
        store.placeGroup(id(QStringLiteral("g"), name), id(QStringLiteral("g"), before));

    // What the file holds, which older versions show as it is.
    const SSHSessionStore reloaded(path);
    // Rebuilds the table's "name/group" form: `mid(2)` takes "g-" off the group id and leaves an
    // ungrouped session with nothing after the slash.
    QStringList sessions;
    for (const SSHSession &s : reloaded.sessions())
        sessions << s.name + QStringLiteral("/") + s.groupId.mid(2);
    QStringList groups;
    for (const SSHGroup &g : reloaded.groups())
        groups << g.name;
    QTEST(sessions, "sessions");
    QTEST(groups, "groups");
    // The order in memory and in the file must agree, or the list shown would change with the next
    // start.
    QCOMPARE(describe(store.sessions()), describe(reloaded.sessions()));
}

void TestSSHSessionStore::changeOnVanishedOrBrokenFileKeepsMemory_data()
{
    QTest::addColumn<QByteArray>("replacement"); // empty: the file is deleted
    QTest::newRow("deleted") << QByteArray();
    QTest::newRow("broken by hand") << QByteArray("{ \"sessions\": [ oops ");
}

// A readable file takes precedence over the list in memory, as the test with two stores shows.
// When the file is gone or cannot be read, the store must fall back on memory instead of treating
// it as an empty list.
void TestSSHSessionStore::changeOnVanishedOrBrokenFileKeepsMemory()
{
    QFETCH(QByteArray, replacement);
    const QString path = tmp.filePath(QString::fromLatin1(QTest::currentDataTag()) + "/ssh_sessions.json");
    SSHSessionStore store(path);
    store.addSession(namedSession(QStringLiteral("old")));
    if (replacement.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        writeBytes(path, replacement);

    // This change meets the missing or broken file. It has to write "old" again along with "new".
    store.addSession(namedSession(QStringLiteral("new")));
    QCOMPARE(names(store.sessions()), (QStringList{"old", "new"}));
    QCOMPARE(names(SSHSessionStore(path).sessions()), (QStringList{"old", "new"}));
    // A broken file is kept aside because someone may want to repair it; a deleted one leaves
    // nothing to keep.
    QCOMPARE(keptAside(path).size(), replacement.isEmpty() ? 0 : 1);
}

void TestSSHSessionStore::failedWriteIsReportedOnce()
{
    // A plain file where the folder should be makes the write fail whatever the user's rights are,
    // which taking permissions away would not do for root.
    writeBytes(tmp.filePath(QStringLiteral("plainfile")), "not a folder");
    const QString path = tmp.filePath(QStringLiteral("plainfile/ssh_sessions.json"));
    // The reporter is shared by the JSON files, so the spy has to be in place before the first
    // write fails.
    QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);

    SSHSessionStore store(path);
    store.addSession(namedSession(QStringLiteral("a")));
    store.addSession(namedSession(QStringLiteral("b")));
    // Both changes fail to reach the disk, yet the user is told once and not again with the second
    // change.
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), path);
    QCOMPARE(names(store.sessions()), (QStringList{"a", "b"}));
}

void TestSSHSessionStore::changesThatCouldNotBeWrittenAreKept_data()
{
    // Each change is made with arguments that are gone once the call returns, as a dialog's
    // would be; the kept change is replayed later, with the next change that is written.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("groups");   // "id|name", as the file has them in the end
    QTest::addColumn<QStringList>("sessions"); // "id|group|name"
    const QStringList group{"g-1|G1"};
    // The records in their final form. The first two are there from the start, "elsewhere" comes
    // from the other instance and "last" from the write that finally succeeds.
    const QString old = "s-1||old", two = "s-2|g-1|two", elsewhere = "s-9||elsewhere", last = "s-8||last";
    QTest::newRow("add group") << "addGroup" << QStringList{"g-1|G1", "g-2|G2"}
                               << QStringList{old, two, elsewhere, last};
    QTest::newRow("update group") << "updateGroup" << QStringList{"g-1|Renamed"}
                                  << QStringList{old, two, elsewhere, last};
    // Replaying the removal has to ungroup its session in the file as well, so "two" ends up
    // without a group id.
    QTest::newRow("remove group") << "removeGroup" << QStringList{}
                                  << QStringList{old, "s-2||two", elsewhere, last};
    // "three" comes after "elsewhere" although it was added earlier: the kept change is applied to
    // the file as it is now, which already holds the other instance's session.
    QTest::newRow("add session") << "addSession" << group
                                 << QStringList{old, two, elsewhere, "s-3||three", last};
    QTest::newRow("add sessions") << "addSessions" << group
                                  << QStringList{old, two, elsewhere, "s-3||three", "s-4|g-1|four", last};
    // The update is made in place, so the renamed session stays first.
    QTest::newRow("update session") << "updateSession" << group
                                    << QStringList{"s-1||first", two, elsewhere, last};
    QTest::newRow("remove session") << "removeSession" << group << QStringList{two, elsewhere, last};
    QTest::newRow("move session") << "moveSession" << group
                                  << QStringList{"s-1|g-1|old", two, elsewhere, last};
    // Group and session arrive together, and as their ids are free they are kept.
    QTest::newRow("import sessions") << "importSessions" << QStringList{"g-1|G1", "g-7|Imported"}
                                     << QStringList{old, two, elsewhere, "s-7|g-7|seven", last};
    // Our lists replace the file's: what the other instance added meanwhile goes.
    QTest::newRow("save") << "save" << group << QStringList{old, two, last};
    // The groups and the session come from three separate calls, so the store has to keep a
    // sequence of changes and not just the latest.
    QTest::newRow("several, in order") << "several" << QStringList{"g-1|G1", "g-2|G2", "g-3|G3"}
                                       << QStringList{old, two, elsewhere, "s-3||three", last};
}

// Makes one kind of change while writes fail, lets another store write to the file, and then makes
// a change that succeeds. The failed change must turn up in the file beside the other store's.
void TestSSHSessionStore::changesThatCouldNotBeWrittenAreKept()
{
    QFETCH(QString, change);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, sessions);
    const auto session = [](const char *id, const char *group, const char *name) {
        SSHSession s = namedSession(QString::fromLatin1(name), QString::fromLatin1(group));
        s.id = QString::fromLatin1(id);
        return s;
    };
    // The "--" marks where groups end and sessions begin, matching the way the expected list is
    // put together below.
    const auto summary = [](const SSHSessionStore &store) {
        QStringList result;
        for (const SSHGroup &g : store.groups())
            result << g.id + '|' + g.name;
        result << "--";
        for (const SSHSession &s : store.sessions())
            result << s.id + '|' + s.groupId + '|' + s.name;
        return result;
    };

    const QString path = tmp.filePath(QStringLiteral("full-%1/ssh_sessions.json").arg(change));
    SSHSessionStore store(path);
    store.addGroup(makeGroup("g-1", "G1"));
    store.addSessions({session("s-1", "", "old"), session("s-2", "g-1", "two")});
    // Taken before writes are blocked, to show later that a failed attempt leaves the file whole
    // and not cut short.
    const QByteArray before = readFile(path);
    {
        // The file exists and reads fine, but no write can land (a full disk).
        FileSizeLimit full(16);
        // The limit holds until the end of this block, so the change under test has to be made
        // inside it. The names compared here are those in the `change` column.
        if (change == "addGroup") {
            store.addGroup(makeGroup("g-2", "G2"));
        } else if (change == "updateGroup") {
            store.updateGroup(makeGroup("g-1", "Renamed"));
        } else if (change == "removeGroup") {
            store.removeGroup(QString::fromLatin1("g-1"));
        } else if (change == "addSession") {
            store.addSession(session("s-3", "", "three"));
        } else if (change == "addSessions") {
            store.addSessions({session("s-3", "", "three"), session("s-4", "g-1", "four")});
        } else if (change == "updateSession") {
            store.updateSession(session("s-1", "", "first"));
        } else if (change == "removeSession") {
            store.removeSession(QString::fromLatin1("s-1"));
        } else if (change == "moveSession") {
            store.moveSession(QString::fromLatin1("s-1"), QString::fromLatin1("g-1"));
        } else if (change == "importSessions") {
            SSHSessionExport content;
            content.groups = {makeGroup("g-7", "Imported")};
            content.sessions = {session("s-7", "g-7", "seven")};
            // Session list and content are passed as temporaries, and `content` itself ends with
            // this branch. The kept change must hold its own copies to be replayed later.
            SSHSessionExchange(store).importSessions(SSHSessionExport(content),
                                                     QVector<SSHSession>(content.sessions));
        } else if (change == "save") {
            // Saving makes no single change but puts the store's whole lists in place, which is
            // why this row loses "elsewhere".
            store.save();
        } else {
            // Reached for "several", and for any name that no branch above knows, so a misspelt
            // row would run this instead.
            store.addGroup(makeGroup("g-2", "G2"));
            store.addGroup(makeGroup("g-3", "G3"));
            store.addSession(session("s-3", "", "three"));
        }
        QCOMPARE(readFile(path), before);
    }
    // Meanwhile another instance adds its own; the next write that works keeps both.
    SSHSessionStore other(path);
    // This store loaded the file after the failed attempt, so it knows nothing of the kept change
    // and writes a list without it.
    other.addSession(session("s-9", "", "elsewhere"));
    // The store reads the file, applies the kept changes in their order and then this one, which
    // is why "last" is at the end in all rows.
    store.addSession(session("s-8", "", "last"));
    const SSHSessionStore reread(path);
    QCOMPARE(summary(reread), groups + QStringList{"--"} + sessions);
    // The store's own lists must match the file too, including the session it learned of while
    // writing.
    QCOMPARE(summary(store), summary(reread));
}

void TestSSHSessionStore::emptyPathUsesConfigDir()
{
    // Set up before the store and destroyed after it, so the store has this home for its whole
    // life and the default path is looked for under its configuration folder.
    TestHome home;
    SSHSessionStore store{QString()};
    QCOMPARE(store.filePath(), home.configDir() + QStringLiteral("/ssh_sessions.json"));
    // Building the store settles the path; this change is what puts a file there.
    store.addGroup(SSHGroup());
    QVERIFY(QFileInfo::exists(home.configDir() + QStringLiteral("/ssh_sessions.json")));
}

QTEST_GUILESS_MAIN(TestSSHSessionStore)
#include "tst_sshsessionstore.moc"
