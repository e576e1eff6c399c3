// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// What the program reads about other processes from /proc: a program name with spaces and
// parentheses must not shift the fields, and a process that is gone answers nothing.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "support/testdeadline.h"
#include "system/processinfo.h"

// Runs a copy of /bin/sleep under awkward file names and checks what ProcessInfo answers while it
// lives and once it is gone. The data slot supplies the names and the test slot runs once for
// each. Order matters: the child must have started before its pid is used, and must be reaped
// before the answers turn to 0 and an empty string.
class TestProcessInfo : public QObject
{
    Q_OBJECT

private slots:
    void fieldsSurviveAHostileProgramName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "sleeper";
        // /proc/pid/stat would read "(a) 1 2 (b) S ppid": cutting at the first ")" gives state 1
        // and parent 2.
        QTest::newRow("spaces and parentheses") << "a) 1 2 (b";
        QTest::newRow("ends in a parenthesis") << "x )";
    }

    void fieldsSurviveAHostileProgramName()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(program, {QStringLiteral("30")});
        QVERIFY(process.waitForStarted(scaledTimeout(30000)));
        const qint64 pid = process.processId();

        QCOMPARE(ProcessInfo::parentPid(pid), qint64(::getpid()));
        QCOMPARE(ProcessInfo::firstChild(pid), qint64(0));
        QCOMPARE(ProcessInfo::workingDirectory(pid), QDir(dir.path()).canonicalPath());
        QCOMPARE(ProcessInfo::firstChild(::getpid()), pid);

        process.kill();
        // Waiting also reaps the child; a killed but unreaped process would still have its /proc
        // entry.
        QVERIFY(process.waitForFinished(scaledTimeout(30000)));
        QCOMPARE(ProcessInfo::parentPid(pid), qint64(0));
        QCOMPARE(ProcessInfo::workingDirectory(pid), QString());
    }

    void nothingIsReadForImpossiblePids()
    {
        for (const qint64 pid : {qint64(0), qint64(-1)}) {
            QCOMPARE(ProcessInfo::parentPid(pid), qint64(0));
            QCOMPARE(ProcessInfo::foregroundGroup(pid), qint64(0));
            QCOMPARE(ProcessInfo::workingDirectory(pid), QString());
        }
    }
};

QTEST_GUILESS_MAIN(TestProcessInfo)
#include "tst_processinfo.moc"
