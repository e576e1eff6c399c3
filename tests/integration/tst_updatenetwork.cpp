// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The update checker against a real HTTPS server on 127.0.0.1.
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include "settings/settings.h"
#include "support/httpstestserver.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "support/updatetestkit.h"
#include "update/updatechecker.h"
#include "update/updatedownload.h"

// Runs UpdateChecker and its UpdateDownload against two local HTTPS servers, one whose certificate
// this process trusts and one whose certificate it does not. The check tests serve a manifest and
// compare the signals that come back; the download tests start a download, wait for installReady
// or downloadFailed, and then look at the folder it left under TMPDIR. initTestCase() must come
// first, because the later tests share its servers, release archive and temporary folder. Routes
// and throttling stay on the shared server, so tests that slow it down set it back. cleanup()
// fails any test that leaves an update folder, so tests whose download succeeds remove theirs.
class TestUpdateNetwork : public QObject
{
    Q_OBJECT

private:
    HttpsTestServer server;
    // Started like the other server but not passed to trustInThisProcess(), so a TLS handshake
    // with it has to fail.
    HttpsTestServer untrusted;
    QTemporaryDir serverRoot;
    QByteArray release; // kelvora-2.2.1/install.sh and a program beside it
    QTemporaryDir temp; // TMPDIR of every test here
    // Declared after temp and therefore destroyed before the folder whose path it holds.
    std::unique_ptr<ScopedEnv> tmpdir;

    // The messages of one download of release 2.2.1, announced as `size` bytes, that ends in a
    // failure.
    QString failureOf(UpdateChecker &checker, const QUrl &url, const QString &digest, qint64 size)
    {
        // Both spies must exist before start(), or a signal sent early would be lost.
        QSignalSpy failed(checker.download(), &UpdateDownload::downloadFailed);
        QSignalSpy ready(checker.download(), &UpdateDownload::installReady);
        checker.download()->start("2.2.1", url.toString(), digest, size);
        // wait() counts only signals that arrive after it is called, so this helper suits failures
        // reported from the event loop. A timeout and an unexpected installReady both give the
        // marker text, which matches none of the expected messages.
        if (!failed.wait(scaledTimeout(30000)) || !ready.isEmpty())
            return QStringLiteral("<no failure>");
        return failed.first().first().toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(serverRoot.path()), qPrintable(server.errorString()));
        QVERIFY2(untrusted.start(serverRoot.path()), qPrintable(untrusted.errorString()));
        server.trustInThisProcess();
        // The README beside the version folder is unpacked too; archiveName() counts on it when it
        // expects two files.
        release = makeTarGz({{"kelvora-2.2.1/install.sh", "#!/bin/sh\necho installing\n"},
                             {"kelvora-2.2.1/bin/kelvora", "binary"},
                             {"README", "top level file"}});
        QVERIFY(!release.isEmpty());
        server.setRoute("/releases/kelvora-2.2.1.tar.gz", release);
        // A redirect whose body is a release: still no content.
        server.setRedirect("/dl/moved.tar.gz", server.url("/releases/kelvora-2.2.1.tar.gz").toEncoded(),
                           release);
        // Set once the server root already exists, so from here on the update folders of the tests
        // gather in temp, where updateFolders() looks for them.
        tmpdir = std::make_unique<ScopedEnv>("TMPDIR", temp.path().toLocal8Bit());
    }

    // Runs after each test and each data row. The folders are deleted before the comparison,
    // because a failing QCOMPARE returns at once and the leftovers would then fail the following
    // tests as well.
    void cleanup()
    {
        const QStringList left = updateFolders(temp.path());
        for (const QString &folder : left)
            QDir(temp.filePath(folder)).removeRecursively();
        QCOMPARE(left, QStringList());
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "update", "latest" or "failed"
        // The fractional size is deliberate input: check() expects 1000.9 to be announced as 1000.
        // The download address is only passed through, as no check fetches it.
        const QByteArray newer = R"({"version":"2.2.1","download_url":"https://127.0.0.1/x.tar.gz",)"
                                 R"("changelog":"Fixes","sha256":"abc","size":1000.9})";
        QTest::newRow("newer") << QByteArray("/newer.json") << newer << "update";
        // The largest manifest read; a byte more is refused.
        const auto padded = [&newer](int size) { return QByteArray(size - newer.size(), ' ') + newer; };
        // The padding is spaces in front of the JSON, which a parser skips, so these two rows
        // differ in length alone: 65536 bytes give an update and 65537 a failure.
        QTest::newRow("64 KiB") << QByteArray("/full.json") << padded(64 * 1024) << "update";
        QTest::newRow("a byte over 64 KiB") << QByteArray("/over.json") << padded(64 * 1024 + 1) << "failed";
        QTest::newRow("same version")
            << QByteArray("/same.json") << QByteArray(R"({"version":"2.2.0"})") << "latest";
        // An object without a version counts as nothing new rather than as an error, unlike the
        // next rows, whose bodies are not a JSON object at all.
        QTest::newRow("no version") << QByteArray("/noversion.json") << QByteArray("{}") << "latest";
        QTest::newRow("array") << QByteArray("/array.json") << QByteArray(R"([{"version":"9.0"}])")
                               << "failed";
        QTest::newRow("html") << QByteArray("/page.html") << QByteArray("<html>9.0</html>") << "failed";
        QTest::newRow("empty body") << QByteArray("/empty.json") << QByteArray() << "failed";
        QTest::newRow("not found") << QByteArray("/missing.json") << QByteArray() << "failed";
        QTest::newRow("redirect not followed") << QByteArray("/moved.json") << QByteArray() << "failed";
        QTest::newRow("redirect's body is no manifest")
            << QByteArray("/moved-with-body.json") << QByteArray() << "failed";
    }
    // Gathers updateAvailable and checkFailed in one list, so a single comparison covers the
    // payload, the order and the absence of further signals. "latest" means that neither came and
    // checkFinished carried false.
    void check()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        TestHome home;
        Settings settings;
        // A row with an empty body adds no route, which is how /missing.json stays unknown to the
        // server; the redirect paths are set up just below.
        if (!body.isEmpty())
            server.setRoute(path, body);
        // The target and the body of the second redirect both offer 2.2.1, which is newer than
        // 2.2.0. A checker that followed the redirect or read its body would therefore report an
        // update instead of the expected failure.
        server.setRedirect("/moved.json", server.url("/target.json").toEncoded());
        server.setRedirect("/moved-with-body.json", server.url("/target.json").toEncoded(),
                           R"({"version":"2.2.1"})");
        server.setRoute("/target.json", R"({"version":"2.2.1"})");

        UpdateChecker checker(&settings, "2.2.0");
        checker.setManifestUrl(server.url(QString::fromLatin1(path)));
        QStringList events;
        connect(
            &checker, &UpdateChecker::updateAvailable, this,
            [&](const QString &version, const QString &url, const QString &changelog, const QString &sha,
                qlonglong size) {
                events
                    << QStringLiteral("available %1 %2 %3 %4 %5").arg(version, url, changelog, sha).arg(size);
            });
        connect(&checker, &UpdateChecker::checkFailed, this, [&](const QString &) { events << "failed"; });
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        checker.checkForUpdates(false);
        QVERIFY(finished.wait(scaledTimeout(30000)));
        // One check must finish exactly once, whichever way it ends.
        QCOMPARE(finished.count(), 1);

        if (outcome == "update") {
            QCOMPARE(events, QStringList{"available 2.2.1 https://127.0.0.1/x.tar.gz Fixes abc 1000"});
            QCOMPARE(finished.first().first().toBool(), true);
        } else {
            QCOMPARE(events, outcome == "failed" ? QStringList{"failed"} : QStringList());
            QCOMPARE(finished.first().first().toBool(), false);
        }
        // The last request must be for the row's own path; a followed redirect would leave
        // /target.json here.
        QCOMPARE(server.requests().last().path, path);
        QCOMPARE(server.requests().last().headers.value("user-agent"), QByteArray("Kelvora/2.2.0"));
        // No network manager stays behind: an idle one polls the network state every 10 s.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deferred deletions were delivered by hand just above, since they otherwise wait for the
        // event loop; without that, a manager already marked for deletion would still be found.
        QVERIFY(checker.findChildren<QNetworkAccessManager *>().isEmpty());
        // A manual check leaves the daily timer alone.
        QCOMPARE(settings.value(SettingKeys::lastUpdateCheck), 0);
    }

    void untrustedCertificateFails()
    {
        TestHome home;
        Settings settings;
        // Taken before the check so that the end of the test can show that the count did not move.
        const int served = untrusted.requests().size();
        UpdateChecker checker(&settings, "2.2.0");
        checker.setManifestUrl(untrusted.url("/newer.json"));
        QSignalSpy failed(&checker, &UpdateChecker::checkFailed);
        QSignalSpy available(&checker, &UpdateChecker::updateAvailable);
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        checker.checkForUpdates(false);
        QVERIFY(finished.wait(scaledTimeout(30000)));
        QCOMPARE(failed.count(), 1);
        // Only the part "SSL" is compared, in any case, because the rest of the text comes from
        // the TLS library. On a mismatch the whole message is printed.
        QVERIFY2(failed.first().first().toString().contains("SSL", Qt::CaseInsensitive),
                 qPrintable(failed.first().first().toString()));
        QCOMPARE(available.count(), 0);
        // The certificate is refused during the handshake, before any HTTP request is sent, so the
        // server has no new one on record.
        QCOMPARE(untrusted.requests().size(), served);
    }

    // A server that never stops answering: the check reads 64 KiB, gives up, and counts.
    void endlessManifestCutShort()
    {
        TestHome home;
        Settings settings;
        // Static, so the lambda given to setClock() can use it without a capture.
        static constexpr qint64 now = 1800000000;
        UpdateChecker checker(&settings, "2.2.0");
        checker.setClock([] { return now; });
        // Each piece is 16 KiB, so four reach the limit of 64 KiB and the next one passes it.
        // Spaces are valid before JSON, which leaves the amount as the reason to stop.
        server.setEndless("/endless.json", QByteArray(16 * 1024, ' '));
        checker.setManifestUrl(server.url("/endless.json"));
        QSignalSpy failed(&checker, &UpdateChecker::checkFailed);
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        checker.checkIfDue();
        // Counted as soon as it starts, so not even a crash could make every start check again.
        QCOMPARE(settings.value(SettingKeys::lastUpdateCheck), now);
        QVERIFY(finished.wait(scaledTimeout(30000)));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(),
                 QString("The update server sent more than 64 KiB of update information."));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(checker.checksRunning(), 0);
        // Cut off at once, not read on: what went out is what the buffers on the way hold.
        QVERIFY2(server.streamed() < 32 << 20, qPrintable(QString::number(server.streamed())));
        // Polls instead of checking once, because the manager is removed through the event loop
        // some time after checkFinished.
        QTRY_VERIFY_WITH_TIMEOUT(checker.findChildren<QNetworkAccessManager *>().isEmpty(),
                                 scaledTimeout(30000));
    }

    // Moves a fake clock by hand to test the limit of one day. The stored time starts at 0, so the
    // first call is due; after that a check at 1800000000 blocks the next until 1800086400.
    void automaticCheckOncePerDay()
    {
        TestHome home;
        Settings settings;
        qint64 now = 1800000000;
        UpdateChecker checker(&settings, "2.2.0");
        // Captured by reference, so each later change to now is what the checker reads.
        checker.setClock([&now] { return now; });
        // Even a failed automatic check counts.
        checker.setManifestUrl(server.url("/missing.json"));
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        auto pending = [&checker] { return checker.checksRunning(); };

        checker.checkIfDue();
        // The check is already counted as running when checkIfDue() returns, so no event loop is
        // needed to see whether one began.
        QCOMPARE(pending(), 1);
        QVERIFY(finished.wait(scaledTimeout(30000)));
        QCOMPARE(settings.value(SettingKeys::lastUpdateCheck), now);

        // One second short of a day: 86399 seconds have passed since the stored time and nothing
        // may start.
        now += 86399;
        checker.checkIfDue();
        QCOMPARE(pending(), 0);

        // Now exactly 86400 seconds have passed, which is enough; the limit itself counts as due.
        now += 1;
        checker.checkIfDue();
        QCOMPARE(pending(), 1);
        // wait() needs a new signal, so the checkFinished of the first check cannot satisfy it.
        QVERIFY(finished.wait(scaledTimeout(30000)));
        QCOMPARE(settings.value(SettingKeys::lastUpdateCheck), now);
    }

    // Follows a successful download to its end: one private folder that holds the archive and its
    // unpacked tree, with the installer's path given by installReady. A second start() on the same
    // object then has to replace that folder.
    void downloadInstallsFromFolder()
    {
        TestHome home;
        Settings settings;
        UpdateChecker checker(&settings, "2.2.0");
        QSignalSpy ready(checker.download(), &UpdateDownload::installReady);
        QSignalSpy progress(checker.download(), &UpdateDownload::downloadProgress);
        checker.download()->start("2.2.1", server.url("/releases/kelvora-2.2.1.tar.gz").toString(),
                                  sha256Hex(release), release.size());
        QVERIFY(ready.wait(scaledTimeout(30000)));

        const QString installer = ready.first().first().toString();
        const QStringList folders = updateFolders(temp.path());
        QCOMPARE(folders.size(), 1);
        const QString folder = temp.filePath(folders.first());
        QCOMPARE(installer, folder + "/kelvora-2.2.1/install.sh");
        // Masking with these three bits requires all of them and ignores the read and write bits.
        const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QCOMPARE(QFile::permissions(installer) & exec, exec);
        // The archive stays beside the unpacked tree under the last part of its address, byte for
        // byte as served.
        QCOMPARE(readFile(folder + "/kelvora-2.2.1.tar.gz"), release);
        // Nobody else may place or change files in it.
        QCOMPARE(QFile::permissions(folder) & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY(!progress.isEmpty());
        // The last report must cover the whole archive, not just some part before the end.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(release.size()));
        QCOMPARE(server.requests().last().headers.value("user-agent"), QByteArray("Kelvora/2.2.0"));

        // The next download starts over in a new folder.
        checker.download()->start("2.2.1", server.url("/releases/kelvora-2.2.1.tar.gz").toString(),
                                  sha256Hex(release), release.size());
        // No event loop runs between start() and this line, so start() itself must delete the
        // folder of the previous download.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(ready.wait(scaledTimeout(30000)));
        // The second folder belongs to a finished download, and cleanup() would count it as left
        // behind.
        removeUpdateFolderOf(ready.last().first().toString());
    }

    void archiveName_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("sent"); // what reaches the server
        QTest::addColumn<QString>("name");
        QTest::newRow("last segment, decoded")
            << QByteArray("/dl/release%20one.tar.gz") << QByteArray("/dl/release%20one.tar.gz")
            << "release one.tar.gz";
        // With nothing after the last slash there is no name to take, so the fixed fallback is
        // used.
        QTest::newRow("ends in a slash")
            << QByteArray("/dl/") << QByteArray("/dl/") << "Kelvora-update.tar.gz";
        // Decoding %2F gives "../../escape.tar.gz". Only what follows the last slash may become
        // the file name, or the archive would be written outside its folder.
        QTest::newRow("escaped slashes stay inside")
            << QByteArray("/dl/..%2F..%2Fescape.tar.gz") << QByteArray("/dl/..%2F..%2Fescape.tar.gz")
            << "escape.tar.gz";
        // The address is resolved before it is requested, so "/dl/.." reaches the server as "/"
        // and leaves no name either.
        QTest::newRow("parent segment") << QByteArray("/dl/..") << QByteArray("/") << "Kelvora-update.tar.gz";
    }
    void archiveName()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, sent);
        QFETCH(QString, name);
        TestHome home;
        Settings settings;
        // Registered under the path that reaches the server, which in the last row differs from
        // the one in the address.
        server.setRoute(sent, release);
        UpdateChecker checker(&settings, "2.2.0");
        QSignalSpy ready(checker.download(), &UpdateDownload::installReady);
        QSignalSpy failed(checker.download(), &UpdateDownload::downloadFailed);
        checker.download()->start("2.2.1", server.url(QString::fromLatin1(path)).toString(),
                                  sha256Hex(release), release.size());
        // value() yields an empty default when the list has no entry, so the message can be built
        // even if downloadFailed did not come, as after a timeout.
        QVERIFY2(ready.wait(scaledTimeout(30000)), qPrintable(failed.value(0).value(0).toString()));
        QCOMPARE(server.requests().last().path, sent);
        const QStringList folders = updateFolders(temp.path());
        QCOMPARE(folders.size(), 1);
        const QDir folder(temp.filePath(folders.first()));
        QVERIFY(folder.entryList(QDir::Files).contains(name));
        // An exact count also catches stray files. The kelvora-2.2.1 folder is not counted,
        // because only files are listed.
        QCOMPARE(folder.entryList(QDir::Files).size(), 2); // with the archive's README
        // Nothing may land directly in the temporary folder, one level above the update folder.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files), QStringList());
        QDir(folder).removeRecursively();
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("digest");  // "good" for the body's own
        QTest::addColumn<QString>("message"); // "good" stands for the body's digest, "url" for the address

        const QByteArray good = sha256Hex(release).toLatin1();
        QTest::newRow("network error")
            << QByteArray("/dl/missing.tar.gz") << QByteArray() << "good"
            << "Download failed: Error transferring url - server replied: Not Found";
        // The name comes to 307 characters, more than the 255 bytes that common Linux file systems
        // allow, so creating the file fails although address and folder are fine.
        const QByteArray longName = "/dl/" + QByteArray(300, 'a') + ".tar.gz";
        QTest::newRow("unwritable file") << longName << release << "good"
                                         << "Failed to write download: File name too long";
        QTest::newRow("wrong digest")
            << QByteArray("/dl/a.tar.gz") << release << QString(64, '0')
            << QString("SHA256 verification failed.\nExpected: %1\nGot: good").arg(QString(64, '0'));
        // The digest is right except for its case. The comparison is exact, so it is refused, and
        // the message repeats it as it was given.
        QTest::newRow("digest in capitals")
            << QByteArray("/dl/a.tar.gz") << release << QString::fromLatin1(good.toUpper())
            << QString("SHA256 verification failed.\nExpected: %1\nGot: good").arg(QString(good.toUpper()));
        QTest::newRow("no digest") << QByteArray("/dl/a.tar.gz") << release << ""
                                   << "SHA256 verification failed.\nExpected: \nGot: good";
        // The digest matches these bytes, so the check of the digest passes and the failure comes
        // from unpacking.
        QTest::newRow("not an archive")
            << QByteArray("/dl/b.tar.gz") << QByteArray("plain text, no gzip") << "good"
            << "Extraction failed: *not in gzip format*"; // the rest is tar's own wording
        // An installer at the top level does not count; it has to lie inside the archive's folder,
        // which here holds just a README.
        QTest::newRow("installer only at the top")
            << QByteArray("/dl/c.tar.gz")
            << makeTarGz({{"install.sh", "#!/bin/sh\n"}, {"kelvora-2.2.1/README", "no installer here"}})
            << "good"
            << "install.sh not found in the downloaded archive.";
        // The path install.sh exists here but is a directory, so a test for mere existence would
        // accept it.
        QTest::newRow("installer is a folder")
            << QByteArray("/dl/d.tar.gz") << makeTarGz({{"kelvora-2.2.1/install.sh/x", "nested"}}) << "good"
            << "install.sh not found in the downloaded archive.";
        // The redirect's own body is the release, and its real digest and size are announced. Both
        // would match, so the status is the one thing left to refuse it by. The digest is written
        // out because "good" would stand for the digest of this row's empty body.
        QTest::newRow("redirect with a release as its body")
            << QByteArray("/dl/moved.tar.gz") << QByteArray() << QString::fromLatin1(good)
            << "Download failed: the server answered with status 302.";
        // The archive must be the release it is offered as.
        QTest::newRow("archive of an older release")
            << QByteArray("/dl/e.tar.gz")
            << makeTarGz({{"kelvora-2.1.0-linux-x86_64/install.sh", "#!/bin/sh\n"}}) << "good"
            << "Update verification failed: the archive holds version \"2.1.0\", not 2.2.1.";
        // A folder name without a version gives an empty one in the message; it is not taken to be
        // the offered release.
        QTest::newRow("archive named for no release")
            << QByteArray("/dl/f.tar.gz") << makeTarGz({{"release/install.sh", "#!/bin/sh\n"}}) << "good"
            << "Update verification failed: the archive holds version \"\", not 2.2.1.";
    }
    // Fills the placeholders of the row, runs one download through failureOf() and compares the
    // message. The update folder must be gone while the checker still exists, so the failure
    // itself has to remove it, not the destructor.
    void downloadFailures()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, digest);
        QFETCH(QString, message);
        TestHome home;
        Settings settings;
        if (!body.isEmpty())
            server.setRoute(path, body);
        const QString ownDigest = sha256Hex(body);
        if (digest == "good")
            digest = ownDigest;
        // Only the "Got:" part is replaced, so the expected digest in the message stays as the row
        // wrote it.
        message.replace("Got: good", "Got: " + ownDigest);
        message.replace("url", server.url(QString::fromLatin1(path)).toString());

        UpdateChecker checker(&settings, "2.2.0");
        // Rows without a body announce the size of the release. A size of 0 would be refused
        // before any request, and the 404 and 302 answers would not be reached.
        const QString failure = failureOf(checker, server.url(QString::fromLatin1(path)), digest,
                                          body.isEmpty() ? release.size() : body.size());
        // "Extraction failed: *not in gzip format*" splits into a beginning that must match and a
        // part that may stand anywhere, which leaves room for the wording tar adds.
        if (message.contains('*')) {
            const QStringList parts = message.split('*');
            QVERIFY2(failure.startsWith(parts.at(0)) && failure.contains(parts.at(1)), qPrintable(failure));
        } else {
            QCOMPARE(failure, message);
        }
        QCOMPARE(updateFolders(temp.path()), QStringList());
    }

    // What is refused before anything is unpacked: an address without TLS, a release that
    // does not say how large it is or is not newer, a body larger than announced, and, once a
    // release key is set, any archive its holder did not sign as this version.
    void refusedDownloads_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("version");   // what the release is offered as
        QTest::addColumn<qint64>("size");       // announced
        QTest::addColumn<QString>("signature"); // "" no key set, else which signature the manifest has
        QTest::addColumn<QString>("message");   // empty: installs
        QTest::addColumn<bool>("fetched");      // whether anything was asked of the server
        // The true size; the rows around it shift it by one byte or more to test the limit.
        const qint64 exact = release.size();
        const QString refused = "Update verification failed: the release signature is not valid.";
        const QString tooMuch = "Download failed: the server sent more than the announced size";
        const QString noSize = "Download refused: the update does not give its size.";
        QTest::newRow("http address") << "http"
                                      << "2.2.1" << exact << ""
                                      << "Download refused: the update is not offered over https." << false;
        QTest::newRow("no size") << "https"
                                 << "2.2.1" << qint64(0) << "" << noSize << false;
        QTest::newRow("negative size") << "https"
                                       << "2.2.1" << qint64(-5) << "" << noSize << false;
        // 2^40 bytes is 1024 times the limit of 1024 MiB. The cast comes first because shifting a
        // plain int by 40 is undefined.
        QTest::newRow("larger than any release")
            << "https"
            << "2.2.1" << (qint64(1) << 40) << ""
            << "Download refused: the update is larger than 1024 MiB." << false;
        // The version equals the running 2.2.0, so being the same is not enough.
        QTest::newRow("not newer")
            << "https"
            << "2.2.0" << exact << ""
            << "Download refused: version \"2.2.0\" is not newer than this Kelvora (2.2.0)." << false;
        // One byte too few is announced, the smallest excess there is. The server has to be asked
        // first, so unlike the rows above this one counts a request.
        QTest::newRow("more than announced") << "https"
                                             << "2.2.1" << exact - 1 << "" << tooMuch << true;
        QTest::newRow("far more than announced") << "https"
                                                 << "2.2.1" << qint64(1) << "" << tooMuch << true;
        QTest::newRow("exactly as announced") << "https"
                                              << "2.2.1" << exact << ""
                                              << "" << true;
        QTest::newRow("signed") << "https"
                                << "2.2.1" << exact << "good"
                                << "" << true;
        QTest::newRow("signature of other bytes") << "https"
                                                  << "2.2.1" << exact << "other bytes" << refused << true;
        QTest::newRow("signed by another key") << "https"
                                               << "2.2.1" << exact << "other key" << refused << true;
        // The bytes and the key are right, but the signature was made for 2.2.2 while 2.2.1 is
        // offered, so it must cover the version as well as the archive.
        QTest::newRow("signed as another version") << "https"
                                                   << "2.2.1" << exact << "other version" << refused << true;
        // Copies of earlier versions check this one; it says nothing of the version.
        QTest::newRow("signature over the digest alone")
            << "https"
            << "2.2.1" << exact << "digest only" << refused << true;
        // "missing" matches no branch in refusedDownloads(), so an empty signature is passed
        // although a key is set.
        QTest::newRow("no signature") << "https"
                                      << "2.2.1" << exact << "missing" << refused << true;
        QTest::newRow("not base64") << "https"
                                    << "2.2.1" << exact << "garbage" << refused << true;
    }
    // Starts one download per row and checks three things: the message, whether the server was
    // asked at all, and that a refused release does not also report installReady.
    void refusedDownloads()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, version);
        QFETCH(qint64, size);
        QFETCH(QString, signature);
        QFETCH(QString, message);
        QFETCH(bool, fetched);
        // Static, so one pair of keys serves all rows instead of being made anew for each.
        static const SigningKey key;
        static const SigningKey otherKey;
        QVERIFY(key.isValid() && otherKey.isValid());
        TestHome home;
        Settings settings;
        UpdateChecker checker(&settings, "2.2.0");
        QByteArray signed_;
        // Without a signature in the row no key is set, and the download is judged by the other
        // checks alone.
        if (!signature.isEmpty()) {
            checker.download()->setPublicKey(key.publicKey());
            if (signature == "good")
                signed_ = key.signRelease(version, release);
            else if (signature == "other bytes")
                signed_ = key.signRelease(version, release + "x");
            else if (signature == "other key")
                signed_ = otherKey.signRelease(version, release);
            else if (signature == "other version")
                signed_ = key.signRelease("2.2.2", release);
            else if (signature == "digest only")
                signed_ = key.sign(release);
            else if (signature == "garbage")
                signed_ = "!!not base64!!";
        }
        QUrl url = server.url("/releases/kelvora-2.2.1.tar.gz");
        // Host, port and path stay the same, so the http row differs from a good address in its
        // scheme alone.
        url.setScheme(scheme);
        const int served = server.requests().size();

        QSignalSpy failed(checker.download(), &UpdateDownload::downloadFailed);
        QSignalSpy ready(checker.download(), &UpdateDownload::installReady);
        checker.download()->start(version, url.toString(), sha256Hex(release), size,
                                  QString::fromLatin1(signed_));
        // Polls both spies instead of calling wait(), because a refusal that start() reports
        // before it returns would be missed by wait().
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty() || !ready.isEmpty(), scaledTimeout(30000));
        // Exactly one new request, or none. This is what shows that the first rows are refused
        // before the server is contacted.
        QCOMPARE(server.requests().size(), served + (fetched ? 1 : 0));
        if (message.isEmpty()) {
            QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
            removeUpdateFolderOf(ready.first().first().toString());
            return;
        }
        QCOMPARE(failed.first().first().toString(), message);
        QVERIFY(ready.isEmpty());
    }

    void extractionTimesOut()
    {
        TestHome home;
        Settings settings;
        StandInPath path;
        // exec makes the sleep take the place of the shell, so stopping the started process leaves
        // no sleeping child behind.
        path.addScript("tar", "exec sleep 60\n");
        UpdateChecker checker(&settings, "2.2.0");
        // The limit must run out before the script's 60 seconds and within the wait in
        // failureOf(). The digest and size are correct, so the download does get as far as
        // unpacking.
        checker.download()->setExtractionTimeout(300);
        QCOMPARE(failureOf(checker, server.url("/releases/kelvora-2.2.1.tar.gz"), sha256Hex(release),
                           release.size()),
                 QString("Extraction timed out."));
    }

    void noTemporaryFolder()
    {
        TestHome home;
        Settings settings;
        // Points TMPDIR at a folder that does not exist. It is declared before the checker and so
        // outlasts it.
        ScopedEnv missing("TMPDIR", temp.filePath("does-not-exist").toLocal8Bit());
        UpdateChecker checker(&settings, "2.2.0");
        // Not in the root directory, where an empty temporary path would put it.
        QCOMPARE(failureOf(checker, server.url("/releases/kelvora-2.2.1.tar.gz"), sha256Hex(release),
                           release.size()),
                 QString("Failed to write download: The temporary directory does not exist."));
    }

    void progressWithoutLength_data()
    {
        QTest::addColumn<qint64>("expectedSize");
        QTest::addColumn<qint64>("total");
        // The announced size differs from the 65536 bytes served, so a total of 123456 can only
        // have come from the announcement.
        QTest::newRow("manifest size stands in") << qint64(123456) << qint64(123456);
    }
    void progressWithoutLength()
    {
        QFETCH(qint64, expectedSize);
        QFETCH(qint64, total);
        TestHome home;
        Settings settings;
        server.setRoute("/dl/unsized.tar.gz", QByteArray(64 * 1024, 'z'));
        server.setSendContentLength(false);
        // Slowed down so that progress is reported while the body is still arriving: more than one
        // report, the first below 64 KiB.
        server.setThrottle(4096, 10);
        UpdateChecker checker(&settings, "2.2.0");
        QSignalSpy failed(checker.download(), &UpdateDownload::downloadFailed);
        QSignalSpy progress(checker.download(), &UpdateDownload::downloadProgress);
        // "0" cannot equal a SHA-256 digest, so the download is sure to end in downloadFailed,
        // which is what the test waits for.
        checker.download()->start("2.2.1", server.url("/dl/unsized.tar.gz").toString(), "0", expectedSize);
        // The result is kept and checked only after the server is back to normal, because a
        // failing QVERIFY would return at once and leave it slow for the tests that follow.
        const bool done = failed.wait(scaledTimeout(30000));
        server.setSendContentLength(true);
        server.setThrottle(0, 0);
        QVERIFY(done);
        QVERIFY(progress.size() > 1);
        QVERIFY(progress.first().at(0).toLongLong() < 64 * 1024);
        QCOMPARE(progress.first().at(1).toLongLong(), total);
    }

    // Cancels a transfer of 1 MiB that is known to be under way, then shows that no signal follows
    // and that the same object can download again.
    void cancelDuringSlowDownload()
    {
        TestHome home;
        Settings settings;
        const QByteArray big = QByteArray(1 << 20, 'x');
        server.setRoute("/dl/slow.tar.gz", big);
        server.setThrottle(1024, 20);
        UpdateChecker checker(&settings, "2.2.0");
        QSignalSpy progress(checker.download(), &UpdateDownload::downloadProgress);
        QSignalSpy ready(checker.download(), &UpdateDownload::installReady);
        QSignalSpy failed(checker.download(), &UpdateDownload::downloadFailed);
        checker.download()->start("2.2.1", server.url("/dl/slow.tar.gz").toString(), sha256Hex(big),
                                  big.size());
        // Waits for the first received bytes, so that cancel() meets a running transfer and not
        // one still connecting.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().first().toLongLong() > 0,
                                 scaledTimeout(30000));
        QCOMPARE(updateFolders(temp.path()).size(), 1);

        checker.download()->cancel();
        server.setThrottle(0, 0);
        // Checked without returning to the event loop, so cancel() has to remove the folder before
        // it returns.
        QCOMPARE(updateFolders(temp.path()), QStringList());
        // The network manager goes once no request runs, and the cancelled reply with it: from
        // then on nothing is left that could report.
        QTRY_VERIFY_WITH_TIMEOUT(checker.findChildren<QNetworkAccessManager *>().isEmpty(),
                                 scaledTimeout(30000));
        // Counted only after the manager is gone, when a late report from the cancelled reply is
        // no longer possible.
        QCOMPARE(failed.count(), 0);
        QCOMPARE(ready.count(), 0);

        // A later download is unaffected.
        checker.download()->start("2.2.1", server.url("/releases/kelvora-2.2.1.tar.gz").toString(),
                                  sha256Hex(release), release.size());
        QVERIFY(ready.wait(scaledTimeout(30000)));
        QCOMPARE(failed.count(), 0);
        removeUpdateFolderOf(ready.first().first().toString());
    }

    void closingDuringDownloadRemovesFolder()
    {
        TestHome home;
        Settings settings;
        server.setRoute("/dl/slow2.tar.gz", QByteArray(1 << 20, 'y'));
        server.setThrottle(1024, 20);
        // Created with new because the test has to destroy it in the middle of the transfer.
        auto *checker = new UpdateChecker(&settings, "2.2.0");
        QSignalSpy progress(checker->download(), &UpdateDownload::downloadProgress);
        // The announced size equals the body, so the download is not cut off for its size before
        // the checker is deleted.
        checker->download()->start("2.2.1", server.url("/dl/slow2.tar.gz").toString(), "x", 1 << 20);
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), scaledTimeout(30000));
        // The destructor has to clear the folder itself, as nothing runs the event loop before the
        // check below.
        delete checker;
        server.setThrottle(0, 0);
        QCOMPARE(updateFolders(temp.path()), QStringList());
    }
};

// Provides main() with a QCoreApplication, which gives the event loop that the network code needs
// without requiring a display.
QTEST_GUILESS_MAIN(TestUpdateNetwork)
#include "tst_updatenetwork.moc"
