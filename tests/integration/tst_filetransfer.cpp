// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "ssh/filetransfer.h"
#include "ssh/sftpcommand.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "support/sessionbuilders.h"
#include "support/sshtestserver.h"
#include "support/testdeadline.h"
#include "support/testenv.h"

// Uploads and downloads through sftp against a real sshd on 127.0.0.1, which shares this
// machine's files: the "remote" side is a folder the test can look into.
class TestFileTransfer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared: initTestCase() once, init() before
    // each test and again before each data row. A slot ending in _data supplies the rows for the
    // test of the same name.
    void initTestCase();
    void init();
    void awkwardNamesGoBothWaysByteForByte_data();
    void awkwardNamesGoBothWaysByteForByte();
    void folderUploadKeepsItsTree();
    void nameWithLineBreakIsRefused();
    void existingTargetIsReplacedOnlyWhenAgreed_data();
    void existingTargetIsReplacedOnlyWhenAgreed();
    void cancelledUploadLeavesNoFile();
    void failuresCarryTheServersWords_data();
    void failuresCarryTheServersWords();

private:
    // sftp's options for the test server, at most `kbitPerSecond` when given.
    QStringList connection(int kbitPerSecond = 0) const;
    // Runs the transfer until it ends or asks; returns its last state.
    FileTransfer::State run(FileTransfer &transfer) const;
    // Content differs on each run and can hold zero bytes and line ends, so a copy that treats the
    // file as text would show up in a comparison.
    static QByteArray randomBytes(int size);
    // The names in `folder` that a transfer left under its temporary name.
    static QStringList leftovers(const QString &folder);

    TestHome home;
    SSHTestServer server;
    // Held by pointer so that init() can swap in a new folder; reset() destroys the previous
    // QTemporaryDir, which deletes its folder from disk.
    QScopedPointer<QTemporaryDir> local;
    QScopedPointer<QTemporaryDir> remote;
};

// One server serves all the tests. If it fails to start, the failed check here keeps Qt Test from
// running any of them.
void TestFileTransfer::initTestCase()
{
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    server.usePathWithWrapper();
}

// Each row gets empty folders, so listings of a whole folder can be compared exactly and no target
// exists unless the test made it.
void TestFileTransfer::init()
{
    local.reset(new QTemporaryDir);
    remote.reset(new QTemporaryDir);
    QVERIFY(local->isValid() && remote->isValid());
}

// Goes through sshLaunch() with no startup command, then turns that launch into sftp's arguments.
// The limit is put in front as sftp's own -l option, which counts in Kbit/s; 0 leaves it out.
QStringList TestFileTransfer::connection(int kbitPerSecond) const
{
    const SSHLaunch launch =
        sshLaunch(loginSession(server, QString()), SSHLaunchDefaults(), SSHConfig(server.clientConfigPath()));
    QStringList args;
    if (kbitPerSecond > 0)
        args << QStringLiteral("-l") << QString::number(kbitPerSecond);
    return args + sftpConnectionArguments(launch);
}

// On a timeout this returns whatever state the transfer is in, so callers notice it as a mismatch
// with the state they expect.
FileTransfer::State TestFileTransfer::run(FileTransfer &transfer) const
{
    QSignalSpy changes(&transfer, &FileTransfer::stateChanged);
    transfer.start();
    QDeadlineTimer deadline(scaledTimeout(60000));
    // A transfer that asks would wait for an answer nobody gives here, so that state ends the loop
    // too. The state is checked again at least every 200 ms, so a change signalled before wait()
    // began is not missed for long.
    while (!transfer.isFinished() && transfer.state() != FileTransfer::State::AskingToReplace &&
           !deadline.hasExpired())
        changes.wait(200);
    return transfer.state();
}

QByteArray TestFileTransfer::randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Looks at folders and hidden entries as well, since a folder upload or a name starting with a dot
// could leave those behind.
QStringList TestFileTransfer::leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.kelvora-part")}, QDir::AllEntries | QDir::Hidden);
}

void TestFileTransfer::awkwardNamesGoBothWaysByteForByte_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << QStringLiteral("two words.txt");
    QTest::newRow("trailing space") << QStringLiteral("end ");
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
    QTest::newRow("single quote") << QStringLiteral("it's");
    QTest::newRow("backslash") << QStringLiteral("back\\slash\\");
    QTest::newRow("leading dash") << QStringLiteral("-rf");
    QTest::newRow("unicode") << QStringLiteral("r\u00E9sum\u00E9 \u65E5\u672C.txt");
    // As a pattern this also matches the decoy aXbYcd: * takes X, ? takes Y and [d] takes d.
    QTest::newRow("pattern characters") << QStringLiteral("a*b?c[d]");
    QTest::newRow("braces") << QStringLiteral("{x,y}");
    QTest::newRow("comment sign") << QStringLiteral("#notes");
    // A shell run in the test's working folder would create a file named pwned there, which the
    // test looks for at its end.
    QTest::newRow("shell words") << QStringLiteral("$(touch pwned);`id`|&");
    QTest::newRow("tab") << QStringLiteral("a\tb");
}

void TestFileTransfer::awkwardNamesGoBothWaysByteForByte()
{
    QFETCH(QString, name);
    const QByteArray content = randomBytes(300 * 1024);
    const QString source = local->filePath(name);
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    // A name the pattern characters would also match: only the one meant may travel.
    QFile decoy(local->filePath(QStringLiteral("aXbYcd")));
    QVERIFY(decoy.open(QIODevice::WriteOnly));
    decoy.close();

    const QString remotePath = remote->filePath(name);
    FileTransfer up(FileTransfer::Direction::Upload, source, remotePath, connection(), {});
    QCOMPARE(run(up), FileTransfer::State::Done);
    QFile arrived(remotePath);
    QVERIFY(arrived.open(QIODevice::ReadOnly));
    QCOMPARE(arrived.readAll(), content);
    // Comparing the full listing catches a changed name, the decoy and a leftover temporary file
    // in one step.
    QCOMPARE(QDir(remote->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{name});
    QCOMPARE(up.bytesDone(), qint64(content.size()));

    // A separate folder, so the bytes compared afterwards can only have come from the download and
    // not from the original source.
    const QTemporaryDir back;
    const QString target = back.filePath(name);
    // The local path comes first and the remote path second in both directions; only the Direction
    // says which one is read.
    FileTransfer down(FileTransfer::Direction::Download, target, remotePath, connection(), {});
    QCOMPARE(run(down), FileTransfer::State::Done);
    QFile fetched(target);
    QVERIFY(fetched.open(QIODevice::ReadOnly));
    QCOMPARE(fetched.readAll(), content);
    QCOMPARE(leftovers(back.path()), QStringList());
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/pwned")));
}

// The remote path names the new folder itself, not its parent. A copy nested as "my folder/my
// folder" would therefore fail when the inner file is opened.
void TestFileTransfer::folderUploadKeepsItsTree()
{
    const QString tree = local->filePath(QStringLiteral("my folder"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/sub dir")));
    const QByteArray inner = randomBytes(4096);
    QFile a(tree + QStringLiteral("/sub dir/it's here"));
    QVERIFY(a.open(QIODevice::WriteOnly) && a.write(inner) == inner.size());
    a.close();

    FileTransfer up(FileTransfer::Direction::Upload, tree, remote->filePath(QStringLiteral("my folder")),
                    connection(), {});
    QCOMPARE(run(up), FileTransfer::State::Done);
    QFile arrived(remote->filePath(QStringLiteral("my folder/sub dir/it's here")));
    QVERIFY(arrived.open(QIODevice::ReadOnly));
    QCOMPARE(arrived.readAll(), inner);
    QCOMPARE(leftovers(remote->path()), QStringList());
}

// An empty source is enough, because the transfer has to fail on the name alone and leave the
// remote folder empty.
void TestFileTransfer::nameWithLineBreakIsRefused()
{
    const QString source = local->filePath(QStringLiteral("two\nlines"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FileTransfer up(FileTransfer::Direction::Upload, source, remote->filePath(QStringLiteral("two\nlines")),
                    connection(), {});
    QCOMPARE(run(up), FileTransfer::State::Failed);
    QVERIFY2(up.errorText().contains(QLatin1String("line break")), qPrintable(up.errorText()));
    QCOMPARE(QDir(remote->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestFileTransfer::existingTargetIsReplacedOnlyWhenAgreed_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("replace") << true;
    QTest::newRow("keep") << false;
}

void TestFileTransfer::existingTargetIsReplacedOnlyWhenAgreed()
{
    QFETCH(bool, agree);
    const QString name = QStringLiteral("report \"final\".txt");
    QFile old(remote->filePath(name));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QFile fresh(local->filePath(name));
    QVERIFY(fresh.open(QIODevice::WriteOnly) && fresh.write("new content") == 11);
    fresh.close();

    FileTransfer up(FileTransfer::Direction::Upload, fresh.fileName(), old.fileName(), connection(), {});
    // Attached before run(), because the question is raised while run() is still waiting.
    QSignalSpy asked(&up, &FileTransfer::replaceRequested);
    QCOMPARE(run(up), FileTransfer::State::AskingToReplace);
    QCOMPARE(asked.count(), 1);
    // Nothing replaced while the question is open.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // Closing matters: the later open() looks the name up again, while a handle kept open could go
    // on showing the old file after a rename put a new one in its place.
    old.close();

    QSignalSpy changes(&up, &FileTransfer::stateChanged);
    up.replace(agree);
    QTRY_VERIFY_WITH_TIMEOUT(up.isFinished(), scaledTimeout(30000));
    // Declining counts as Cancelled, not as Failed. Either answer must also clear away the
    // temporary file.
    QCOMPARE(up.state(), agree ? FileTransfer::State::Done : FileTransfer::State::Cancelled);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), agree ? QByteArray("new content") : QByteArray("old"));
    QCOMPARE(leftovers(remote->path()), QStringList());
}

void TestFileTransfer::cancelledUploadLeavesNoFile()
{
    // 64 MiB at 40 Mbit/s: many seconds, so Cancel lands mid-copy.
    const QString source = local->filePath(QStringLiteral("big.bin"));
    QFile file(source);
    // resize() sets the length without writing 64 MiB of data; the content plays no part here.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(64 * 1024 * 1024));
    file.close();
    const QString target = remote->filePath(QStringLiteral("big.bin"));
    // 64 MiB is about 537 million bits, so at 40000 Kbit/s the copy needs roughly 13 seconds.
    FileTransfer up(FileTransfer::Direction::Upload, source, target, connection(40000), {});
    QSignalSpy progress(&up, &FileTransfer::progressed);
    up.start();
    QTRY_VERIFY_WITH_TIMEOUT(up.bytesDone() > 0, scaledTimeout(30000));
    // Proves the copy is still under way; had it already finished, the cancel below would test
    // nothing.
    QVERIFY(up.bytesDone() < up.bytesTotal());
    // The temporary file has to be seen first, or its absence after the cancel would not show that
    // it was removed.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(FileTransfer::partName(target)), scaledTimeout(30000));

    up.cancel();
    // Cancelling may take a while to complete, so the folder is inspected only once the transfer
    // reports its end.
    QTRY_VERIFY_WITH_TIMEOUT(up.isFinished(), scaledTimeout(30000));
    QCOMPARE(up.state(), FileTransfer::State::Cancelled);
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(leftovers(remote->path()), QStringList());
}

void TestFileTransfer::failuresCarryTheServersWords_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QString>("remotePath");
    QTest::addColumn<QString>("words");
    QTest::newRow("upload into a missing folder")
        << true << QStringLiteral("/nonexistent-kelvora/dir/file") << QStringLiteral("No such file");
    QTest::newRow("download of a missing file")
        << false << QStringLiteral("/nonexistent-kelvora/file") << QStringLiteral("not found");
}

// The local file is created only for the upload. For the download it must be absent beforehand, so
// that the last check can tell whether the failed transfer left one behind.
void TestFileTransfer::failuresCarryTheServersWords()
{
    QFETCH(bool, upload);
    QFETCH(QString, remotePath);
    QFETCH(QString, words);
    QFile file(local->filePath(QStringLiteral("file")));
    if (upload) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
    }
    FileTransfer transfer(upload ? FileTransfer::Direction::Upload : FileTransfer::Direction::Download,
                          file.fileName(), remotePath, connection(), {});
    QCOMPARE(run(transfer), FileTransfer::State::Failed);
    // On a mismatch the full error text is printed, which shows what was reported instead.
    QVERIFY2(transfer.errorText().contains(words), qPrintable(transfer.errorText()));
    QCOMPARE(leftovers(local->path()), QStringList());
    if (!upload)
        QVERIFY(!file.exists());
}

// Needs no display, yet still provides the application object and event loop that the signals and
// timed waits depend on.
QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
