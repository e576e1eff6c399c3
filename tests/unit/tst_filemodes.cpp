// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The configuration lists the user's servers, user names and key paths: what we create there is
// private, and what the user already has keeps the mode they chose.
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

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
        QTest::newRow("open") << 0755 << 0644; // never tightened behind the user's back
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
};

QTEST_GUILESS_MAIN(TestFileModes)
#include "tst_filemodes.moc"
