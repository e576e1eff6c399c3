// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The configuration lists the user's servers, user names and key paths: what we create there is
// private, the writers keep the mode a file has, and at start what an earlier version left open
// to others is made private.
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "settings/jsonfile.h"
#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"
#include "support/testenv.h"

namespace {

int modeOf(const QString &path)
{
    struct stat info;
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Sets the process umask for as long as it lives.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : old(umask(mask)) {}
    ~ScopedUmask() { umask(old); }

private:
    mode_t old;
};

// Writes through each of the program's writers: settings, SSH sessions, a plain JSON file
// (how the workspace is saved), and a read-modify-write that records the lock file's mode.
int writeEverything(const QString &configDir)
{
    Settings settings;
    settings.setValue(SettingKeys::fontSize, 13);
    SSHSessionStore store(QString{});
    SSHSession session;
    session.id = "a";
    session.name = "web";
    session.host = "example.org";
    store.addSession(session);
    JsonFile::write(configDir + "/session.json", QJsonObject{{"tabs", 1}});
    int lockMode = -1;
    JsonFile::modify(configDir + "/settings.json", {},
                     [&](QJsonObject &) { lockMode = modeOf(configDir + "/settings.json.lock"); });
    return lockMode;
}

} // namespace

class TestFileModes : public QObject
{
    Q_OBJECT

private slots:
    void createdPrivate()
    {
        ScopedUmask mask(022);
        TestHome home;
        const QString dir = home.configDir();
        QVERIFY(!QFileInfo::exists(dir));
        QCOMPARE(writeEverything(dir), 0600);
        QCOMPARE(modeOf(dir), 0700);
        for (const char *name : {"settings.json", "ssh_sessions.json", "session.json"})
            QCOMPARE(modeOf(dir + '/' + name), 0600);

        // A copy of an unusable file is private too, even when the original was not.
        const QString broken = dir + "/session.json";
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{ not json");
        file.close();
        QVERIFY(QFile::setPermissions(broken, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::ReadOther));
        const QString copy = JsonFile::keepAside(broken);
        QVERIFY(!copy.isEmpty());
        QCOMPARE(modeOf(copy), 0600);
        QCOMPARE(readFile(copy), QByteArray("{ not json"));
        QCOMPARE(modeOf(broken), 0644);
    }

    void existingModesKept_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("open") << 0755 << 0644; // a write alone changes no mode
        QTest::newRow("group") << 0750 << 0640;
        QTest::newRow("private") << 0700 << 0600; // nor loosened
    }
    void existingModesKept()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        ScopedUmask mask(022);
        TestHome home;
        const QString dir = home.configDir();
        const QStringList names{"settings.json", "ssh_sessions.json", "session.json"};
        for (const QString &name : names) {
            home.writeFile(".config/Kelvora/" + name, "{}");
            QCOMPARE(chmod(QFile::encodeName(dir + '/' + name).constData(), mode_t(fileMode)), 0);
        }
        QCOMPARE(chmod(QFile::encodeName(dir).constData(), mode_t(folderMode)), 0);
        writeEverything(dir);
        QCOMPARE(modeOf(dir), folderMode);
        for (const QString &name : names) {
            QCOMPARE(modeOf(dir + '/' + name), fileMode);
            QVERIFY(readFile(dir + '/' + name).size() > 2); // really written
        }
    }

    // What start-up does before reading anything.
    void startMakesOwnFilesPrivate()
    {
        TestHome home;
        const QString dir = home.configDir();
        const auto setMode = [](const QString &path, int mode) {
            return chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
        };
        for (const char *name : {"settings.json", "ssh_sessions.json", "session.json.bad-1"})
            home.writeFile(QString(".config/Kelvora/") + name, "{}");
        QVERIFY(setMode(dir + "/settings.json", 0644));
        QVERIFY(setMode(dir + "/ssh_sessions.json", 0664));
        QVERIFY(setMode(dir + "/session.json.bad-1", 0400)); // never loosened
        // A link is not followed: what it points at keeps its mode.
        home.writeFile("elsewhere.json", "{}");
        QVERIFY(setMode(home.path() + "/elsewhere.json", 0644));
        QVERIFY(QFile::link(home.path() + "/elsewhere.json", dir + "/link.json"));
        QVERIFY(QDir(dir).mkdir("folder"));
        QVERIFY(setMode(dir + "/folder", 0755));
        // Another user's file is theirs to keep as it is (only root can make one here).
        const bool asRoot = geteuid() == 0;
        if (asRoot) {
            home.writeFile(".config/Kelvora/theirs.json", "{}");
            QVERIFY(setMode(dir + "/theirs.json", 0644));
            QCOMPARE(chown(QFile::encodeName(dir + "/theirs.json").constData(), 65534, 65534), 0);
        }
        QVERIFY(setMode(dir, 0755));

        JsonFile::makeFolderPrivate(dir);
        QCOMPARE(modeOf(dir), 0700);
        QCOMPARE(modeOf(dir + "/settings.json"), 0600);
        QCOMPARE(modeOf(dir + "/ssh_sessions.json"), 0600);
        QCOMPARE(modeOf(dir + "/session.json.bad-1"), 0400);
        QCOMPARE(modeOf(home.path() + "/elsewhere.json"), 0644);
        QCOMPARE(modeOf(dir + "/folder"), 0755);
        if (asRoot)
            QCOMPARE(modeOf(dir + "/theirs.json"), 0644);
    }

    // A configuration folder that is a link, or another user's, is left as it is.
    void startLeavesLinkedFolderAlone()
    {
        TestHome home;
        const QString dir = home.configDir();
        home.writeFile("real/settings.json", "{}");
        const QString real = home.path() + "/real";
        QVERIFY(QDir().mkpath(QFileInfo(dir).absolutePath()));
        QVERIFY(QFile::link(real, dir));
        QCOMPARE(chmod(QFile::encodeName(real).constData(), 0755), 0);
        QCOMPARE(chmod(QFile::encodeName(real + "/settings.json").constData(), 0644), 0);
        JsonFile::makeFolderPrivate(dir);
        QCOMPARE(modeOf(real), 0755);
        QCOMPARE(modeOf(real + "/settings.json"), 0644);
    }
};

QTEST_GUILESS_MAIN(TestFileModes)
#include "tst_filemodes.moc"
