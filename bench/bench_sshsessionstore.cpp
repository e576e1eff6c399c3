// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Cost of the session store at 1,000 and 10,000 sessions: loading, saving, one change
// (which re-reads and rewrites the file) and an import checked against the stored sessions.
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "settings/jsonfile.h"
#include "ssh/sshconfigimporter.h"
#include "ssh/sshsessionstore.h"

namespace {

QJsonObject sessionJson(int i)
{
    return QJsonObject{{"id", QStringLiteral("s-%1").arg(i, 12, 16, QLatin1Char('0'))},
                       {"group_id", QString()},
                       {"name", QStringLiteral("host%1").arg(i)},
                       {"host", QStringLiteral("host%1.example").arg(i)},
                       {"port", 22},
                       {"username", QStringLiteral("user")},
                       {"auth_method", QStringLiteral("key")},
                       {"identity_file", QStringLiteral("~/.ssh/id_ed25519")},
                       {"startup_command", QString()},
                       {"color", QString()}};
}

// A store file with `count` sessions named host0..host<count-1>.
QString writeStore(const QTemporaryDir &dir, int count)
{
    QJsonArray sessions;
    for (int i = 0; i < count; ++i)
        sessions.append(sessionJson(i));
    const QString path = dir.filePath(QStringLiteral("ssh_sessions_%1.json").arg(count));
    JsonFile::write(path, QJsonObject{{"version", 1}, {"groups", QJsonArray()}, {"sessions", sessions}});
    return path;
}

// An ssh config with `count` Host blocks; every other one is already in the store.
QString writeConfig(const QTemporaryDir &dir, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        // Odd ones are stored under their alias already; even ones are new.
        const QByteArray alias = i % 2 ? "host" + QByteArray::number(i) : "alias" + QByteArray::number(i);
        const int host = i % 2 ? i : count + i;
        text += "Host " + alias + "\n  HostName host" + QByteArray::number(host) +
                ".example\n  User user\n  IdentityFile ~/.ssh/id_ed25519\n\n";
    }
    const QString path = dir.filePath(QStringLiteral("config_%1").arg(count));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

} // namespace

class BenchSSHSessionStore : public QObject
{
    Q_OBJECT

private slots:
    void load_data() { sizes(); }
    void load();
    void save_data() { sizes(); }
    void save();
    void addOneSession_data() { sizes(); }
    void addOneSession();
    void importSSHConfig_data() { sizes(); }
    void importSSHConfig();

private:
    void sizes()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("1000") << 1000;
        QTest::newRow("10000") << 10000;
    }
    QTemporaryDir dir;
};

void BenchSSHSessionStore::load()
{
    QFETCH(int, count);
    const QString path = writeStore(dir, count);
    QBENCHMARK
    {
        SSHSessionStore store(path);
        QCOMPARE(store.sessions().size(), count);
    }
}

void BenchSSHSessionStore::save()
{
    QFETCH(int, count);
    SSHSessionStore store(writeStore(dir, count));
    QBENCHMARK
    {
        store.save();
    }
}

void BenchSSHSessionStore::addOneSession()
{
    QFETCH(int, count);
    SSHSessionStore store(writeStore(dir, count));
    SSHSession session;
    session.host = QStringLiteral("new.example");
    // Two changes per round, so the file keeps its size.
    QBENCHMARK
    {
        store.addSession(session);
        store.removeSession(store.sessions().last().id);
    }
}

void BenchSSHSessionStore::importSSHConfig()
{
    QFETCH(int, count);
    SSHSessionStore store(writeStore(dir, count));
    const QString config = writeConfig(dir, count);
    QBENCHMARK
    {
        QCOMPARE(SSHConfigImporter(store).candidates(config).size(), count / 2);
    }
}

QTEST_GUILESS_MAIN(BenchSSHSessionStore)
#include "bench_sshsessionstore.moc"
