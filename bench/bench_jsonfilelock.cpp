// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// How long one change of a JSON file holds up the thread that makes it (the GUI thread) when
// the file's lock is free, left behind by a process that ended, left by a hung one long ago,
// or kept by a live process for longer than a change waits: the worst case.
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "settings/jsonfile.h"

class BenchJsonFileLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QByteArray lockContents; // a real lock's, naming this process
    qint64 endedPid = 0;

    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }
    QString lockPath() const { return path() + QStringLiteral(".lock"); }

    void leaveLock(const QByteArray &contents, bool old) const
    {
        QFile lock(lockPath());
        lock.open(QIODevice::WriteOnly | QIODevice::Truncate);
        lock.write(contents);
        lock.flush();
        if (old)
            lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }

private slots:
    void initTestCase()
    {
        {
            QLockFile real(lockPath());
            QVERIFY(real.tryLock(0));
            QFile file(lockPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            lockContents = file.readAll();
        }
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        QVERIFY(ended.waitForStarted());
        endedPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        JsonFile::write(path(), QJsonObject{{QStringLiteral("n"), 0}});
    }

    void change_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("free") << "free";
        QTest::newRow("left by an ended process") << "ended";
        QTest::newRow("left by a hung process long ago") << "old";
        QTest::newRow("kept by a live process") << "live";
    }
    void change()
    {
        QFETCH(QString, lock);
        const QByteArray ended = QByteArray::number(endedPid) + lockContents.mid(lockContents.indexOf('\n'));
        QLockFile live(lockPath());
        if (lock == QLatin1String("live"))
            QVERIFY(live.tryLock(0));
        bool written = false;
        QBENCHMARK
        {
            if (lock == QLatin1String("ended"))
                leaveLock(ended, false);
            else if (lock == QLatin1String("old"))
                leaveLock(lockContents, true);
            JsonFile::modify(
                path(), QJsonObject(),
                [](QJsonObject &object) {
                    object.insert(QStringLiteral("n"), object.value(QStringLiteral("n")).toInt() + 1);
                },
                &written);
        }
        QCOMPARE(written, lock != QLatin1String("live"));
    }
};

QTEST_GUILESS_MAIN(BenchJsonFileLock)
#include "bench_jsonfilelock.moc"
