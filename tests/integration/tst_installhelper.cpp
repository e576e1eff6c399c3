// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The privileged install helper, called directly as anyone could: it installs only an archive
// whose digest and signature it checked itself, from a copy in a folder of its own, and only
// a release newer than the installed one.
#include <QtTest>

#include "support/testenv.h"
#include "support/updatetestkit.h"

// Runs the test build of the helper as a separate process, once per table row, and judges it by
// exit status, printed text and the files it leaves. A row carries an archive and short codes for
// digest and signature, which the test body turns into real values computed from that archive. The
// public key, destination, work folder and installed version reach the helper through environment
// variables set for the length of one test. A second table covers calls with missing or unusable
// arguments, which must end in status 1 with the work folder empty.
class TestInstallHelper : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir temp;
    SigningKey key;
    // Signs just as correctly as key, but its public half is never handed to the helper, so its
    // signatures have the right form and the wrong origin.
    SigningKey otherKey;

    // The installer text follows the shebang line, so it is a plain shell body. The folder name is
    // the only place in the archive that states a version, and the rows about older releases
    // depend on the helper reading it there.
    static QByteArray releaseWith(const QByteArray &installer, const QString &folder = "kelvora-2.2.1")
    {
        return makeTarGz(
            {{folder + "/install.sh", "#!/bin/sh\n" + installer}, {folder + "/bin/kelvora", "binary"}});
    }

private slots:
    void verifiesBeforeInstalling_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("digest");    // "good": the archive's own
        QTest::addColumn<QString>("version");   // what the release is installed as
        QTest::addColumn<QString>("signature"); // "good", "other bytes", "other key", "other version",
                                                // "digest only", "none", or literal
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // what the helper says on failure

        // Copies the bin/kelvora beside the script to "installed", so finding "binary" there shows
        // that the script ran from the unpacked release and wrote to the given destination.
        const QByteArray script =
            "mkdir -p \"$DESTDIR\" && cat \"$(dirname \"$0\")/bin/kelvora\" > \"$DESTDIR/installed\"\n";
        const QByteArray installs = releaseWith(script);
        // The installed version is the helper's own; here it is told 2.2.0.
        const QByteArray older = releaseWith(script, "kelvora-2.1.0-linux-x86_64");
        const QString refused = "Update verification failed: the release signature is not valid.";
        QTest::newRow("verified") << installs << "good"
                                  << "2.2.1"
                                  << "good" << 0 << "";
        // The platform suffix must not count as part of the version: this folder still has to
        // match 2.2.1.
        QTest::newRow("release folder as make-release names it")
            << releaseWith(script, "kelvora-2.2.1-linux-x86_64") << "good"
            << "2.2.1"
            << "good" << 0 << "";
        QTest::newRow("digest in capitals") << installs << "GOOD"
                                            << "2.2.1"
                                            << "good" << 0 << "";
        // Has the length of a SHA-256 digest in hex, and the signature is good, so only the digest
        // comparison can refuse this row.
        QTest::newRow("wrong digest") << installs << QString(64, 'a') << "2.2.1"
                                      << "good" << 1 << "SHA256 verification failed.";
        QTest::newRow("signature of other bytes") << installs << "good"
                                                  << "2.2.1"
                                                  << "other bytes" << 1 << refused;
        QTest::newRow("signed by another key") << installs << "good"
                                               << "2.2.1"
                                               << "other key" << 1 << refused;
        // The same bytes signed for 2.2.2: the signature covers the version as well as the
        // archive.
        QTest::newRow("signed as another version") << installs << "good"
                                                   << "2.2.1"
                                                   << "other version" << 1 << refused;
        QTest::newRow("signature over the digest alone") << installs << "good"
                                                         << "2.2.1"
                                                         << "digest only" << 1 << refused;
        // Passes three arguments instead of four. That is still refused as a bad signature, with
        // the same message as a wrong one.
        QTest::newRow("no signature") << installs << "good"
                                      << "2.2.1"
                                      << "none" << 1 << refused;
        QTest::newRow("garbage signature") << installs << "good"
                                           << "2.2.1"
                                           << "@@@" << 1 << refused;
        // Digest and signature both hold here, because the old bytes are signed as 2.2.1. Only
        // comparing the version in the folder name with the one asked for reveals the old release.
        QTest::newRow("older release offered as newer")
            << older << "good"
            << "2.2.1"
            << "good" << 1 << "the archive holds version \"2.1.0\", not 2.2.1";
        // Everything agrees on 2.1.0, so the comparison with the installed 2.2.0 has to refuse it.
        QTest::newRow("older release")
            << older << "good"
            << "2.1.0"
            << "good" << 1 << "version \"2.1.0\" is not newer than the installed 2.2.0";
        // Newer is strict: an equal version is refused too.
        QTest::newRow("installed release again")
            << releaseWith(script, "kelvora-2.2.0") << "good"
            << "2.2.0"
            << "good" << 1 << "version \"2.2.0\" is not newer than the installed 2.2.0";
        QTest::newRow("no installer") << makeTarGz({{"kelvora-2.2.1/README", "nothing to run"}}) << "good"
                                      << "2.2.1"
                                      << "good" << 1 << "install.sh not found in the archive";
        // An ordinary installer failure passes through as the helper's own status. Nothing is
        // copied, since this script does not contain the copying line.
        QTest::newRow("installer fails") << releaseWith("exit 3\n") << "good"
                                         << "2.2.1"
                                         << "good" << 3 << "";
        // pkexec's own statuses for a refusal must not come from the installer.
        QTest::newRow("installer says 127") << releaseWith("exit 127\n") << "good"
                                            << "2.2.1"
                                            << "good" << 1 << "";
    }
    void verifiesBeforeInstalling()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, digest);
        QFETCH(QString, version);
        QFETCH(QString, signature);
        QFETCH(int, status);
        QFETCH(QString, message);
        QVERIFY(key.isValid() && otherKey.isValid());
        QVERIFY(!archive.isEmpty());

        QTemporaryDir download, root, work;
        // The name says 2.2.1 for the older archives too, so a version taken from the file name
        // would not produce the expected messages.
        const QString archivePath = download.filePath("kelvora-2.2.1.tar.gz");
        QFile file(archivePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        // Closing flushes the buffered bytes, which the helper needs because it opens the file by
        // path.
        file.close();
        // Any value but these two codes goes to the helper unchanged, as the row with 64 letters a
        // does.
        if (digest == "good")
            digest = sha256Hex(archive);
        else if (digest == "GOOD")
            digest = sha256Hex(archive).toUpper();
        // The arguments are positional: archive, digest, version, then the signature if there is
        // one.
        QStringList arguments{archivePath, digest, version};
        if (signature == "good")
            arguments << key.signRelease(version, archive);
        else if (signature == "other bytes")
            arguments << key.signRelease(version, archive + "x");
        else if (signature == "other key")
            arguments << otherKey.signRelease(version, archive);
        else if (signature == "other version")
            arguments << key.signRelease("2.2.2", archive);
        else if (signature == "digest only")
            arguments << key.sign(archive);
        else if (signature != "none")
            arguments << signature;

        // These are named locals so that the variables stay set until the test returns; the child
        // process inherits them when it starts.
        ScopedEnv keyEnv("KELVORA_TEST_UPDATE_PUBLIC_KEY", key.publicKey());
        ScopedEnv destination("KELVORA_TEST_DESTDIR", root.path().toLocal8Bit());
        ScopedEnv workEnv("KELVORA_TEST_WORK_DIR", work.path().toLocal8Bit());
        ScopedEnv installed("KELVORA_TEST_INSTALLED_VERSION", "2.2.0");
        QByteArray output;
        QCOMPARE(runProgram(KELVORA_INSTALL_HELPER_TEST, arguments, &output), status);
        // An empty message means the output is not checked, as for the successful rows and those
        // where the installer itself fails.
        if (!message.isEmpty())
            QVERIFY2(output.contains(message.toUtf8()), output.constData());
        // A refusal must leave nothing at the destination, so the expected content is then empty.
        QCOMPARE(readFile(root.filePath("installed")), status == 0 ? QByteArray("binary") : QByteArray());
        // Its private folder goes whatever the outcome; the user's download is left alone.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QCOMPARE(readFile(archivePath), archive);
    }

    // The last two rows pass all four arguments, so there it is the path that must be refused: one
    // does not exist, the other is a folder.
    void refusesWrongUse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("archive only") << QStringList{"/nonexistent.tar.gz"};
        QTest::newRow("no version") << QStringList{"/nonexistent.tar.gz", QString(64, '0')};
        QTest::newRow("missing archive") << QStringList{"/nonexistent.tar.gz", QString(64, '0'), "9.0", "x"};
        QTest::newRow("a folder") << QStringList{"/", QString(64, '0'), "9.0", "x"};
    }
    void refusesWrongUse()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir work;
        ScopedEnv workEnv("KELVORA_TEST_WORK_DIR", work.path().toLocal8Bit());
        QCOMPARE(runProgram(KELVORA_INSTALL_HELPER_TEST, arguments), 1);
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestInstallHelper)
#include "tst_installhelper.moc"
