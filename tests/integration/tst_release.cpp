// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// scripts/make-release: the archive and manifest the updater fetches, and the install.sh in
// the archive, run into a staging root. The release is served over HTTPS, so the updater takes
// it the way it takes a real one.
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "buildconfig.h"
#include "settings/settings.h"
#include "support/httpstestserver.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "support/updatetestkit.h"
#include "update/releaseverify.h"
#include "update/updatechecker.h"
#include "update/updatedownload.h"

namespace {

// An absolute path, so it is appended directly to a staging root, and used alone where the final
// location is meant.
const QString installDir = QStringLiteral(KELVORA_INSTALL_DIR);
// Every character the manifest writer has to escape.
const QString changelog = QStringLiteral("Fixes:\n- \"quoted\" \\ path\ttab \u00e9");

// The exit code starts at -1, which a program that ran to its end does not report, so it stands
// for no usable result.
struct Result
{
    int exitCode = -1;
    QString output;
};

// Runs a program to its end and returns its status and output. A failed start, a timeout and a
// crash all give -1, along with whatever was printed until then. An empty environment means the
// child inherits this process's own.
Result run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess process;
    // Error text goes into the same output, so failure messages can show it. Callers that count
    // lines therefore count warnings too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(scaledTimeout(300000)) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QString::fromLocal8Bit(process.readAll())};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// Setting a process environment replaces the whole of it, so DESTDIR is added to a copy of the
// current one; alone it would leave the installer without PATH. The copy is taken at the call, so
// variables changed earlier by a test are included.
QProcessEnvironment withDestDir(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), root);
    return env;
}

// Empty when the program installed under the staging root runs and names this version.
QString stagedProgramProblem(const QString &root)
{
    const Result version =
        run(root + installDir + QStringLiteral("/bin/kelvora"), {QStringLiteral("--version")});
    // The newline closes the version: without it, 2.2.1 would also be found in 2.2.10.
    if (version.exitCode == 0 && version.output.contains(QStringLiteral("Kelvora " KELVORA_VERSION "\n")))
        return QString();
    return QStringLiteral("exit %1: %2").arg(version.exitCode).arg(version.output);
}

} // namespace

// The release is built, served and unpacked once in initTestCase, and the tests then share the
// paths kept in the members. Each test that installs uses a staging root of its own, so none
// depends on what another installed. The release folder itself must stay unchanged, because
// several tests run its install.sh.
class TestRelease : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void manifestDescribesArchive();
    void archiveHoldsOneFolderWithTheInstalledTree();
    void installerStagesARunnableTree_data();
    void installerStagesARunnableTree();
    void reinstallReplacesTheTreeOfARunningProgram();
    void updaterVerifiesAndUnpacksTheServedRelease();
    void unpublishableAddressRefused_data();
    void unpublishableAddressRefused();
    void installerLeavesAPackagedTreeAlone();

private:
    QString installRelease(const QString &root, const QString &installer = QString());

    // Holds the served release, the unpacked copy and the download folder, and removes them
    // together when the test object goes.
    QTemporaryDir work;
    HttpsTestServer server;
    QString urlBase;
    QString archivePath;
    QString manifestPath;
    QString releaseDir;
    // The private half signs the release in initTestCase; the public half is given to the checker,
    // which then accepts this release as genuine.
    SigningKey key;
};

void TestRelease::initTestCase()
{
    QVERIFY(work.isValid());
    // The staged program is started without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The updater's download folder, too, stays inside this test's folder.
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("tmp"))));
    qputenv("TMPDIR", work.filePath(QStringLiteral("tmp")).toLocal8Bit());
    // The server's folder is the release folder: the archive lies beside the manifest.
    const QString served = work.filePath(QStringLiteral("served/releases"));
    QVERIFY(QDir().mkpath(served));
    // Started before the release is made, because the manifest has to contain the server's
    // address, which is known only once it runs.
    QVERIFY2(server.start(work.filePath(QStringLiteral("served"))), qPrintable(server.errorString()));
    // Lets the checker in this process accept the test server's certificate over HTTPS.
    server.trustInThisProcess();
    urlBase = server.url(QStringLiteral("/releases/")).toString();

    // The parent of the folder holding the program: for a binary at build/bin/kelvora this is
    // build/bin/.., that is build.
    const QString buildDir =
        QFileInfo(QStringLiteral(KELVORA_BINARY)).dir().absoluteFilePath(QStringLiteral(".."));
    const Result made =
        run(QStringLiteral("bash"), {QStringLiteral(KELVORA_SOURCE_DIR "/scripts/make-release"),
                                     QStringLiteral("--build-dir"), buildDir, QStringLiteral("--out"), served,
                                     QStringLiteral("--url-base"), urlBase, QStringLiteral("--changelog"),
                                     changelog, QStringLiteral("--signing-key"), key.privateKeyFile()});
    QVERIFY2(made.exitCode == 0, qPrintable(made.output));
    const QStringList written = made.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The script prints two paths, the archive first and the manifest second. Any further line,
    // even a warning, fails here instead of being taken for a path.
    QCOMPARE(written.size(), 2);
    archivePath = written.at(0);
    manifestPath = written.at(1);

    const QString unpacked = work.filePath(QStringLiteral("unpacked"));
    QVERIFY(QDir().mkpath(unpacked));
    const Result tar =
        run(QStringLiteral("tar"), {QStringLiteral("-xzf"), archivePath, QStringLiteral("-C"), unpacked});
    QVERIFY2(tar.exitCode == 0, qPrintable(tar.output));
    // Hidden entries count too, so a stray dot file beside the release folder would be noticed.
    // The single name found becomes releaseDir.
    const QStringList top = QDir(unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(top.size(), 1);
    releaseDir = unpacked + QLatin1Char('/') + top.first();
}

// Recomputes digest, size and address from the archive on disk and compares them with the
// manifest, so the script's own figures are not taken on trust.
void TestRelease::manifestDescribesArchive()
{
    QJsonParseError error;
    const QJsonObject manifest = QJsonDocument::fromJson(readFile(manifestPath), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    const QByteArray archive = readFile(archivePath);
    QVERIFY(!archive.isEmpty());
    QCOMPARE(manifest.value(QStringLiteral("version")).toString(), QStringLiteral(KELVORA_VERSION));
    QCOMPARE(manifest.value(QStringLiteral("sha256")).toString(),
             QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex()));
    // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53, far above an
    // archive's size. The cast makes this an integer comparison.
    QCOMPARE(qint64(manifest.value(QStringLiteral("size")).toDouble()), qint64(archive.size()));
    QCOMPARE(manifest.value(QStringLiteral("download_url")).toString(),
             urlBase + QFileInfo(archivePath).fileName());
    // Quotes, backslash, line break, tab and the accented letter must all come back unchanged
    // after parsing.
    QCOMPARE(manifest.value(QStringLiteral("changelog")).toString(), changelog);
    // Signed as this version, and, for copies of earlier versions, over the digest alone.
    const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256);
    // The signed text is "kelvora-release", the version and the 64 hex digits of the digest,
    // separated by single spaces. A change of spacing or letter case on either side would
    // invalidate the signature.
    QVERIFY(ReleaseVerify::signatureValid(
        "kelvora-release " KELVORA_VERSION " " + digest.toHex(),
        manifest.value(QStringLiteral("release_signature")).toString().toLatin1(), key.publicKey()));
    // Here the signed message is the raw 32 bytes of the digest, not their hex form.
    QVERIFY(ReleaseVerify::signatureValid(
        digest, manifest.value(QStringLiteral("signature")).toString().toLatin1(), key.publicKey()));
}

void TestRelease::archiveHoldsOneFolderWithTheInstalledTree()
{
    // Only the start of the name is checked, since the part after "linux-" depends on the machine
    // the release is built on.
    QVERIFY(
        QFileInfo(archivePath).fileName().startsWith(QStringLiteral("kelvora-" KELVORA_VERSION "-linux-")));
    const QFileInfo installer(releaseDir + QStringLiteral("/install.sh"));
    // The tests start install.sh directly, without naming a shell, so its executable bit has to
    // survive packing and unpacking.
    QVERIFY(installer.isFile() && installer.isExecutable());
    QVERIFY(QFileInfo(releaseDir + QStringLiteral("/bin/kelvora")).isExecutable());
    QVERIFY(QFileInfo(releaseDir + QStringLiteral("/bin/kelvora-update-install")).isExecutable());
    QVERIFY(QFileInfo::exists(releaseDir + QStringLiteral("/resources/Kelvora.svg")));
    QVERIFY(QFileInfo::exists(releaseDir + QStringLiteral("/LICENSE")));
    QVERIFY(
        QFileInfo::exists(releaseDir + QStringLiteral("/share/applications/com.quillmark.Kelvora.desktop")));

    // Whatever the source tree carries for the program's fallbacks is in the archive.
    const QDir resources(QStringLiteral(KELVORA_SOURCE_DIR "/resources"));
    if (resources.exists(QStringLiteral("kel-logo.png")))
        QVERIFY(QFileInfo::exists(releaseDir + QStringLiteral("/resources/kel-logo.png")));
    // The list is empty if the source tree has no such folder, and the loop then asks for nothing.
    const QStringList schemes = QDir(resources.filePath(QStringLiteral("colorschemes")))
                                    .entryList({QStringLiteral("*.colorscheme")}, QDir::Files);
    for (const QString &scheme : schemes)
        QVERIFY2(QFileInfo::exists(releaseDir + QStringLiteral("/colorschemes/") + scheme),
                 qPrintable(scheme));
}

// Runs an install.sh with DESTDIR set to the given root; an empty installer argument selects the
// one in the unpacked release. Returns an empty string on success, otherwise the output and exit
// code, which callers show as the reason for the failure.
QString TestRelease::installRelease(const QString &root, const QString &installer)
{
    const QString script = installer.isEmpty() ? releaseDir + QStringLiteral("/install.sh") : installer;
    const Result installed = run(script, {}, withDestDir(root));
    return installed.exitCode == 0 ? QString()
                                   : installed.output + QStringLiteral(" (exit %1)").arg(installed.exitCode);
}

// The second row puts a desktop entry under usr/share first, as a distribution package would.
void TestRelease::installerStagesARunnableTree_data()
{
    QTest::addColumn<bool>("packaged");
    QTest::newRow("fresh system") << false;
    QTest::newRow("desktop files from the package") << true;
}

// Installs into an empty root, starts the installed program, then looks at which desktop files
// were written. The two rows expect opposite results under usr/local but the same program tree.
void TestRelease::installerStagesARunnableTree()
{
    QFETCH(bool, packaged);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString packagedEntry =
        root.filePath(QStringLiteral("usr/share/applications/com.quillmark.Kelvora.desktop"));
    if (packaged) {
        QVERIFY(QDir().mkpath(QFileInfo(packagedEntry).absolutePath()));
        // Left empty on purpose: a size of 0 after the install shows that the installer did not
        // write to the package's file.
        QFile entry(packagedEntry);
        QVERIFY(entry.open(QIODevice::WriteOnly));
    }

    const QString failure = installRelease(root.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const QString problem = stagedProgramProblem(root.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(QFileInfo::exists(root.path() + installDir + QStringLiteral("/resources/Kelvora.svg")));

    // Desktop files go to /usr/local unless the package manager already owns them.
    const QFileInfo link(root.filePath(QStringLiteral("usr/local/bin/kelvora")));
    const QString localEntry =
        root.filePath(QStringLiteral("usr/local/share/applications/com.quillmark.Kelvora.desktop"));
    if (packaged) {
        // exists() follows a link, and this one would point outside the staging root, where the
        // target may be absent. isSymLink() also catches such a dangling link.
        QVERIFY(!link.exists() && !link.isSymLink());
        QVERIFY(!QFileInfo::exists(localEntry));
        QCOMPARE(QFileInfo(packagedEntry).size(), 0);
    } else {
        // The target must not include the staging root, since the link has to be right once the
        // tree is in its final place.
        QCOMPARE(link.symLinkTarget(), installDir + QStringLiteral("/bin/kelvora"));
        QVERIFY(QFileInfo::exists(localEntry));
        QVERIFY(QFileInfo::exists(root.filePath(
            QStringLiteral("usr/local/share/icons/hicolor/scalable/apps/com.quillmark.Kelvora.svg"))));
    }
}

// Installs twice into one root, the second time while the program from the first install is
// running. Then checks that old files are gone, that the new program starts, and that no helper
// folders remain.
void TestRelease::reinstallReplacesTheTreeOfARunningProgram()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QString failure = installRelease(root.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString binary = root.path() + installDir + QStringLiteral("/bin/kelvora");
    // A file left from the old release must not survive the update.
    QFile stale(root.path() + installDir + QStringLiteral("/resources/stale.png"));
    // Opening for writing creates the empty file, which is enough, as only its existence is
    // checked later.
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    // The updater runs the installer while the old program is still open: its binary is busy.
    TestHome home;
    QProcess running;
    running.start(binary, {QStringLiteral("--new")});
    // Waiting for the start makes sure the binary is in use. Linux refuses to write into a running
    // executable, so an installer that overwrote it in place would fail here.
    QVERIFY(running.waitForStarted(scaledTimeout(30000)));

    failure = installRelease(root.path());
    // The program is stopped before the result is checked, so a failed install does not leave it
    // running while the staging root is being removed.
    running.kill();
    running.waitForFinished(scaledTimeout(30000));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QVERIFY(!stale.exists());
    const QString problem = stagedProgramProblem(root.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString parent = QFileInfo(root.path() + installDir).absolutePath();
    // The parent may hold only the install folder itself. A temporary or set-aside copy of the
    // tree, even a hidden one, would show up here.
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QFileInfo(installDir).fileName()});
}

// Follows an update from the check through the download to the installer: the manifest gives the
// offer, the offer's values start the download, and the path it reports is run into a staging
// root.
void TestRelease::updaterVerifiesAndUnpacksTheServedRelease()
{
    TestHome home;
    Settings settings;
    // A program one release older is offered this one.
    UpdateChecker checker(&settings, QStringLiteral("2.1.0"));
    // Must be set before the download starts, as the release is signed with this test's key.
    checker.download()->setPublicKey(key.publicKey());
    checker.setManifestUrl(server.url(QStringLiteral("/releases/") + QFileInfo(manifestPath).fileName()));
    // Both spies are attached before the check begins, so neither signal can be missed.
    QSignalSpy offered(&checker, &UpdateChecker::updateAvailable);
    QSignalSpy checked(&checker, &UpdateChecker::checkFinished);
    checker.checkForUpdates(false);
    QVERIFY(checked.wait(scaledTimeout(30000)));
    // Counted once the check has finished, so the offer must come before checkFinished.
    QCOMPARE(offered.count(), 1);
    const QVariantList offer = offered.first();
    QCOMPARE(offer.at(0).toString(), QStringLiteral(KELVORA_VERSION));
    QCOMPARE(offer.at(2).toString(), changelog);

    QSignalSpy ready(checker.download(), &UpdateDownload::installReady);
    QSignalSpy failed(checker.download(), &UpdateDownload::downloadFailed);
    // The offer's values go on in their own order with index 2 left out: that is the changelog,
    // which the download does not need.
    checker.download()->start(offer.at(0).toString(), offer.at(1).toString(), offer.at(3).toString(),
                              offer.at(4).toLongLong(), offer.at(5).toString());
    // Waits for either outcome, so a failed download is reported at once and not after the full
    // two minutes.
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), scaledTimeout(120000));
    // value() gives an empty default where first() would need an entry, so the message can be
    // built even when nothing failed.
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    const QString installer = ready.first().first().toString();
    // The installer must lie in a folder named like the one in the archive, which shows that the
    // path leads into the unpacked release.
    QCOMPARE(QFileInfo(installer).dir().dirName(), QFileInfo(releaseDir).fileName());

    // The located installer, run into a staging root instead of through pkexec.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString failure = installRelease(root.path(), installer);
    // Removes the folder above the release folder, which holds the unpacked download. This comes
    // before the checks, so it is cleaned up even when the install failed.
    QDir(QFileInfo(installer).dir().absoluteFilePath(QStringLiteral(".."))).removeRecursively();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString problem = stagedProgramProblem(root.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A manifest pointing at the placeholder addresses would announce a release nobody can fetch.
void TestRelease::unpublishableAddressRefused_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    // With no address given, the script falls back on its own default, which must be refused as
    // well.
    QTest::newRow("default address") << QStringList{} << "reserved address";
    QTest::newRow("reserved domain") << QStringList{QStringLiteral("--url-base"),
                                                    QStringLiteral(
                                                        "https://mirror.kelvora.invalid/releases/")}
                                     << "reserved address";
    // Host names ignore letter case, so the check for reserved domains has to do the same.
    QTest::newRow("reserved domain in capitals")
        << QStringList{QStringLiteral("--url-base"), QStringLiteral("https://Mirror.INVALID/releases/")}
        << "reserved address";
    QTest::newRow("plain http") << QStringList{QStringLiteral("--url-base"),
                                               QStringLiteral("http://example.org/releases/")}
                                << "https address";
}

// Calls the script with valid build and output folders, so the address is what has to be refused.
// Beside the status and the message, the output folder must stay empty: no archive may be left
// without a usable manifest.
void TestRelease::unpublishableAddressRefused()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QTemporaryDir out;
    const QString buildDir =
        QFileInfo(QStringLiteral(KELVORA_BINARY)).dir().absoluteFilePath(QStringLiteral(".."));
    const Result made =
        run(QStringLiteral("bash"),
            QStringList{QStringLiteral(KELVORA_SOURCE_DIR "/scripts/make-release"),
                        QStringLiteral("--build-dir"), buildDir, QStringLiteral("--out"), out.path()} +
                options);
    QCOMPARE(made.exitCode, 1);
    QVERIFY2(made.output.contains(message), qPrintable(made.output));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// When the Debian package owns the tree, only the package manager replaces it.
void TestRelease::installerLeavesAPackagedTreeAlone()
{
    StandInPath path;
    path.addRecorder(QStringLiteral("dpkg-query"));
    QTemporaryDir root;
    const Result installed = run(releaseDir + QStringLiteral("/install.sh"), {}, withDestDir(root.path()));
    // Refusing is a failure with status 1, not a silent success, so a caller can tell that nothing
    // was installed.
    QCOMPARE(installed.exitCode, 1);
    QVERIFY2(installed.output.contains(QStringLiteral("package manager")), qPrintable(installed.output));
    // The recorder writes one argument per line. The installer has to ask who owns the folder it
    // is about to replace, so the staging root is part of the path.
    QCOMPARE(readFile(path.argumentsFile(QStringLiteral("dpkg-query"))),
             "-S\n" + QFile::encodeName(root.path() + installDir) + '\n');
    // The question comes before any writing, so the staging root is still empty after the refusal.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// No GUI application is needed here, as the program itself runs in separate processes.
QTEST_GUILESS_MAIN(TestRelease)
#include "tst_release.moc"
