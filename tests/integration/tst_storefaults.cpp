// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// What users actually hit: a process killed in the middle of writing, and two Kelvora
// windows saving sessions at the same time. Nothing saved may be lost.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

#include "settings/jsonfile.h"
#include "ssh/sshsessionstore.h"
#include "support/testdeadline.h"
#include "support/testenv.h"

class TestStoreFaults : public QObject
{
    Q_OBJECT

private:
    // The moments writers are killed at: KELVORA_TEST_SEED set to the seed a run printed
    // repeats that run's moments.
    QRandomGenerator random;

    static QStringList storedNames(const QString &path, bool *valid)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(readFile(path), &error);
        *valid = doc.isObject();
        QStringList names;
        for (const QJsonValue &value : doc.object().value("sessions").toArray())
            names << value.toObject().value("name").toString();
        return names;
    }

    static void startWriter(QProcess &process, const QString &prefix, int count)
    {
        process.setProgram(KELVORA_STOREWRITER);
        process.setArguments({prefix, QString::number(count)});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        QVERIFY(process.waitForStarted(scaledTimeout(10000)));
    }

private slots:
    void initTestCase()
    {
        bool given = false;
        quint32 seed = qEnvironmentVariable("KELVORA_TEST_SEED").toUInt(&given);
        if (!given)
            seed = QRandomGenerator::system()->generate();
        qInfo("seed %u (KELVORA_TEST_SEED=%u repeats this run)", seed, seed);
        random.seed(seed);
    }

    void killedWriterLeavesWholeFile()
    {
        TestHome home;
        const QString path = home.configDir() + "/ssh_sessions.json";
        QStringList previous;
        for (int round = 0; round < 12; ++round) {
            QProcess writer;
            startWriter(writer, QStringLiteral("round%1").arg(round), 100000);
            // Let it write a few times, then kill it at a random moment of a write.
            QVERIFY(writer.waitForReadyRead(scaledTimeout(20000)));
            QTest::qWait(int(random.bounded(20, 200)));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(scaledTimeout(10000)));

            bool valid = false;
            const QStringList names = storedNames(path, &valid);
            QVERIFY2(valid, qPrintable(QStringLiteral("round %1: not a whole JSON object").arg(round)));
            // Everything stored in earlier rounds is still there, in order, and nothing twice.
            QVERIFY2(names.mid(0, previous.size()) == previous, "sessions were lost");
            const QSet<QString> unique(names.begin(), names.end());
            QCOMPARE(unique.size(), names.size());
            previous = names;
        }
        QVERIFY(previous.size() > 12);
        // A lock a killed writer left behind is taken over: a change that found the file
        // locked by a live process would leave it as it is, and say so.
        SSHSessionStore store(path);
        SSHSession last;
        last.host = "after.test";
        QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);
        store.addSession(last);
        bool valid = false;
        QCOMPARE(storedNames(path, &valid).size(), previous.size() + 1);
        QCOMPARE(failures.count(), 0);
        QVERIFY(!QFileInfo::exists(path + ".lock"));
    }

    void twoWritersKeepEverySession()
    {
        TestHome home;
        const QString path = home.configDir() + "/ssh_sessions.json";
        const int count = 150;
        QProcess first, second;
        startWriter(first, "first", count);
        startWriter(second, "second", count);
        QVERIFY(first.waitForFinished(scaledTimeout(120000)));
        QVERIFY(second.waitForFinished(scaledTimeout(120000)));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        bool valid = false;
        const QStringList names = storedNames(path, &valid);
        QVERIFY(valid);
        QCOMPARE(names.size(), 2 * count);
        for (int i = 0; i < count; ++i) {
            QVERIFY(names.contains(QStringLiteral("first-%1").arg(i)));
            QVERIFY(names.contains(QStringLiteral("second-%1").arg(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
