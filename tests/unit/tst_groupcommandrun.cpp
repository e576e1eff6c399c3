// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QtTest>

#include "ssh/cappedoutput.h"
#include "ssh/groupcommandrun.h"

using Status = GroupCommandRun::Status;
// Test data travels in QVariants, so the status column needs the type to be known to the meta-type
// system.
Q_DECLARE_METATYPE(GroupCommandRun::Status)

// How a command run on many hosts reads what each ssh left behind, and keeps its output.
class TestGroupCommandRun : public QObject
{
    Q_OBJECT

private slots:
    void classify_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QString>("output");
        QTest::addColumn<Status>("status");
        QTest::newRow("clean") << 0 << false << false << "up 3 days" << Status::Succeeded;
        QTest::newRow("the command failed") << 3 << false << false << "" << Status::Failed;
        // ssh exits with 255 for its own errors, so this row and the next three differ only in the
        // output, which decides the status.
        QTest::newRow("batch mode refused the password")
            << 255 << false << false << "me@web1: Permission denied (publickey,password).\n"
            << Status::NeedsLogin;
        QTest::newRow("refused") << 255 << false << false
                                 << "ssh: connect to host 127.0.0.1 port 9: Connection refused\n"
                                 << Status::Unreachable;
        QTest::newRow("unknown host")
            << 255 << false << false << "ssh: Could not resolve hostname nowhere: Name or service not known\n"
            << Status::Unreachable;
        // Also 255, but the words speak neither of a login nor of an unreachable host, so it stays
        // a plain failure.
        QTest::newRow("host key changed") << 255 << false << false << "Host key verification failed.\n"
                                          << Status::Failed;
        // Only ssh's own failure is read for its words: a command may print anything.
        QTest::newRow("the command said it")
            << 1 << false << false << "Permission denied (x)" << Status::Failed;
        // A run ended for time counts as crashed too, so the time-out has to win over the crash;
        // the next row has the crash alone.
        QTest::newRow("ended for running too long") << -1 << true << true << "" << Status::TimedOut;
        QTest::newRow("killed otherwise") << -1 << true << false << "" << Status::Failed;
    }
    void classify()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, crashed);
        QFETCH(bool, timedOut);
        QFETCH(QString, output);
        QTEST(GroupCommandRun::classify(exitCode, crashed, timedOut, output), "status");
    }

    // However much a host prints, its beginning and end are kept and the cut is said.
    void outputIsCapped_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("text");
        // The test keeps 4 bytes from the beginning and 4 from the end, so these 6 bytes come back
        // whole.
        QTest::newRow("fits") << QList<QByteArray>{"abc", "def"} << "abcdef";
        // 8 bytes fill both ends exactly: nothing is lost, so no cut is announced.
        QTest::newRow("exactly the cap") << QList<QByteArray>{"abcd", "wxyz"} << "abcdwxyz";
        // 1000 chunks of 10 bytes make 10000; less the 8 kept, 9992 are reported as cut. The end
        // has to move along with each chunk.
        QTest::newRow("flood in small chunks")
            << QVector<QByteArray>(1000, "0123456789").toList()
            << QString("0123\n[\u2026 output cut: 9992 of 10000 bytes not kept \u2026]\n6789");
        // A single append far larger than both ends: 1048576 + 4 = 1048580 bytes, of which 1048572
        // are dropped.
        QTest::newRow("one huge chunk") << QList<QByteArray>{QByteArray(1 << 20, 'x') + "TAIL"}
                                        << QString("xxxx\n[\u2026 output cut: 1048572 of 1048580 bytes not "
                                                   "kept \u2026]\nTAIL");
    }
    void outputIsCapped()
    {
        QFETCH(QList<QByteArray>, chunks);
        CappedOutput output(4, 4);
        qint64 total = 0;
        for (const QByteArray &chunk : chunks) {
            output.append(chunk);
            total += chunk.size();
        }
        QTEST(output.text(), "text");
        QCOMPARE(output.totalBytes(), total);
        // Strictly more than 4 + 4 bytes, in line with the row that fits exactly.
        QCOMPARE(output.isCut(), total > 8);
    }

    // No host: finished at once, nothing started.
    void emptyRunFinishes()
    {
        GroupCommandRun run({}, 8, 60);
        // The spy must be connected before start(), because the signal comes during that call. No
        // event loop runs before the count is checked, so a signal sent later would be missed.
        QSignalSpy finished(&run, &GroupCommandRun::finished);
        run.start();
        QCOMPARE(finished.count(), 1);
        QVERIFY(run.isFinished());
    }
};

QTEST_GUILESS_MAIN(TestGroupCommandRun)
#include "tst_groupcommandrun.moc"
