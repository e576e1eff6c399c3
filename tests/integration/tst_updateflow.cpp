// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The update flow as the user meets it: Help menu, message boxes, progress dialog, pkexec.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QProgressDialog>
#include <QtTest>

#include "buildconfig.h"
#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "support/httpstestserver.h"
#include "support/modaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "support/updatetestkit.h"
#include "support/windowtest.h"
#include "update/updatechecker.h"
#include "update/updatedownload.h"

namespace {

// What a message box showed.
struct Shown
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool covered = false; // another modal window came up over it
};

// A visible message box other than those in `passOver` (the window list is in no set order).
QMessageBox *visibleMessageBox(const QList<QPointer<QMessageBox>> &passOver = {})
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && !passOver.contains(box))
            return box;
    }
    return nullptr;
}

// The message boxes up now, which a watcher for the next one must not take for it.
QList<QPointer<QMessageBox>> messageBoxesUp()
{
    QList<QPointer<QMessageBox>> up;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            up << box;
    }
    return up;
}

// Once the next message box is up: records it and presses `button` (e.g. "OK", "Later").
// Other modal windows (the progress dialog) are passed over.
void whenMessageBox(Shown *shown, const QString &button, const std::function<void()> &then = {})
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    const QList<QPointer<QMessageBox>> alreadyUp = messageBoxesUp();
    QObject::connect(timer, &QTimer::timeout, [timer, shown, button, then, alreadyUp] {
        QMessageBox *box = visibleMessageBox(alreadyUp);
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->icon = box->icon();
        shown->covered = QApplication::activeModalWidget() != box;
        if (then)
            then();
        // Closed either way, so a box with other buttons fails the test instead of hanging it.
        if (!pressButton(box, button))
            box->done(0);
    });
    timer->start();
    QTimer::singleShot(scaledTimeout(60000), timer, [timer] { timer->deleteLater(); });
}

// Posted events before timers, as the plain Unix event dispatcher runs them (Qt's GLib one may
// fire a due timer first): in that order a download refused at once once left the progress
// dialog's show timer running under the box that said so. Every test here holds in either.
void postedEventsBeforeTimers()
{
    qputenv("QT_NO_GLIB", "1");
}
Q_CONSTRUCTOR_FUNCTION(postedEventsBeforeTimers)

} // namespace

class TestUpdateFlow : public QObject
{
    Q_OBJECT

private:
    HttpsTestServer server;
    HttpsTestServer untrusted;
    QByteArray release;
    QTemporaryDir temp;
    std::unique_ptr<ScopedEnv> tmpdir;
    std::unique_ptr<TestHome> home;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ProgramModel> model;
    std::unique_ptr<MainWindow> window;
    UpdateChecker *checker = nullptr;

    // A start of the program: its model and its window, the earlier ones gone first.
    void start()
    {
        window.reset();
        model = std::make_unique<ProgramModel>(settings.get(), "2.2.0");
        window = std::make_unique<MainWindow>(model->windowModel());
        model->scheduleUpdateCheck();
        checker = &model->updateChecker;
    }

    // A manifest at `path` offering 2.2.1 from `archivePath` with the given digest.
    // `size` < 0: the size of the release archive.
    void offer(const QByteArray &path, const QByteArray &archivePath, const QString &digest,
               const QString &changelog = "Faster tabs", const QByteArray &signature = QByteArray(),
               qint64 size = -1)
    {
        server.setRoute(path,
                        QStringLiteral(R"({"version":"2.2.1","download_url":"%1","changelog":"%2",)"
                                       R"("sha256":"%3","size":%4,"release_signature":"%5"})")
                            .arg(server.url(QString::fromLatin1(archivePath)).toString(), changelog, digest)
                            .arg(size < 0 ? release.size() : size)
                            .arg(QString::fromLatin1(signature))
                            .toUtf8());
    }

    // What the installer is started with, one argument a line, for the download of `installer`.
    QByteArray installArguments(const QString &installer) const
    {
        const QString archive = QDir::cleanPath(installer + "/../../kelvora-2.2.1.tar.gz");
        return QStringList{KELVORA_INSTALL_HELPER_TEST, archive, sha256Hex(release), "2.2.1"}
                   .join('\n')
                   .toLocal8Bit() +
               '\n';
    }

    void manualCheck(const QByteArray &path)
    {
        checker->setManifestUrl(server.url(QString::fromLatin1(path)));
        windowAction(*window, "checkUpdatesAction")->trigger();
    }

    // Takes up the offer at `manifest`; returns the installer the download produced, once the
    // box that follows (recorded in `after`) was closed. Empty when it did not come to that.
    QString acceptOffer(const QByteArray &manifest, Shown *after)
    {
        QSignalSpy ready(checker->download(), &UpdateDownload::installReady);
        Shown offerBox;
        whenMessageBox(&offerBox, "Update Now", [after] { whenMessageBox(after, "OK"); });
        manualCheck(manifest);
        if (!ready.wait(scaledTimeout(30000)) ||
            !QTest::qWaitFor([after] { return !after->title.isEmpty(); }, scaledTimeout(30000)))
            return QString();
        return ready.first().first().toString();
    }

    // The install helper of the tests, and no Debian package on this machine.
    void useTestParts(UpdateChecker *updater)
    {
        updater->download()->setInstallHelper(KELVORA_INSTALL_HELPER_TEST);
        updater->setPackageDatabase(temp.filePath("no-dpkg"));
    }

    // After a download that did not finish: the next offer can be taken up, and installs.
    void nextOfferInstalls()
    {
        StandInPath path;
        path.addRecorder("pkexec");
        Shown doneBox;
        const QString installer = acceptOffer("/offer.json", &doneBox);
        QCOMPARE(doneBox.title, QString("Update Complete"));
        QCOMPARE(readFile(path.argumentsFile("pkexec")), installArguments(installer));
    }

    // The download or install dialog of the update flow, while one is shown.
    QProgressDialog *progress() const { return window->findChild<QProgressDialog *>("updateProgressDialog"); }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(QString()), qPrintable(server.errorString()));
        QVERIFY2(untrusted.start(QString()), qPrintable(untrusted.errorString()));
        server.trustInThisProcess();
        release =
            makeTarGz({{"kelvora-2.2.1/install.sh",
                        "#!/bin/sh\nmkdir -p \"$DESTDIR\" && echo original > \"$DESTDIR/installed\"\n"}});
        server.setRoute("/kelvora-2.2.1.tar.gz", release);
        server.setRoute("/latest.json", R"({"version":"2.2.0"})");
        offer("/offer.json", "/kelvora-2.2.1.tar.gz", sha256Hex(release));
        tmpdir = std::make_unique<ScopedEnv>("TMPDIR", temp.path().toLocal8Bit());
    }

    void init()
    {
        home = std::make_unique<TestHome>();
        settings = std::make_unique<Settings>();
        // Today's automatic check is done; tests that want it reset this.
        settings->setValue(SettingKeys::lastUpdateCheck, QDateTime::currentSecsSinceEpoch());
        start();
        QVERIFY(checker);
        useTestParts(checker);
        window->show();
    }

    void cleanup()
    {
        window.reset();
        model.reset();
        settings.reset();
        home.reset();
        // Only a successful download leaves its folder, for the installer.
        QCOMPARE(updateFolders(temp.path()), QStringList());
    }

    void aboutBox()
    {
        Shown shown;
        whenMessageBox(&shown, "OK");
        windowAction(*window, "aboutAction")->trigger();
        QCOMPARE(shown.title, QString("About Kelvora"));
        QVERIFY2(shown.text.startsWith(
                     "<h2>Kelvora v2.2.0</h2><p>A terminal emulator by Quillmark</p><p><a href=\"https://"),
                 qPrintable(shown.text));
        const QUrl link(shown.text.section('"', 1, 1));
        QCOMPARE(link.scheme(), QString("https"));
        QVERIFY(shown.text.endsWith(">" + link.host() + "</a></p>"));
    }

    void manualCheckResults_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // "*" at the end: the rest is the network layer's reason
        QTest::addColumn<int>("icon");
        QTest::newRow("latest") << true << QByteArray("/latest.json") << "Update Check"
                                << "You are running the latest version." << int(QMessageBox::Information);
        QTest::newRow("server error") << true << QByteArray("/missing.json") << "Update Check"
                                      << "Could not check for updates: *" << int(QMessageBox::Warning);
        QTest::newRow("untrusted certificate")
            << false << QByteArray("/latest.json") << "Update Check"
            << "Could not check for updates: *" << int(QMessageBox::Warning);
    }
    void manualCheckResults()
    {
        QFETCH(bool, trusted);
        QFETCH(QByteArray, path);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        Shown shown;
        whenMessageBox(&shown, "OK");
        checker->setManifestUrl((trusted ? server : untrusted).url(QString::fromLatin1(path)));
        windowAction(*window, "checkUpdatesAction")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!shown.title.isEmpty(), scaledTimeout(30000));
        QCOMPARE(shown.title, title);
        if (text.endsWith('*')) {
            text.chop(1);
            QVERIFY2(shown.text.startsWith(text) && shown.text.size() > text.size(), qPrintable(shown.text));
        } else {
            QCOMPARE(shown.text, text);
        }
        QCOMPARE(int(shown.icon), icon);
    }

    void offerLater_data()
    {
        QTest::addColumn<QString>("changelog");
        QTest::addColumn<QString>("text");
        QTest::newRow("with changelog")
            << "Faster tabs"
            << "Kelvora 2.2.1 is available.\n\nFaster tabs\n\nWould you like to update now?";
        QTest::newRow("empty changelog") << ""
                                         << "Kelvora 2.2.1 is available.\n\nWould you like to update now?";
    }
    void offerLater()
    {
        QFETCH(QString, changelog);
        QFETCH(QString, text);
        offer("/later.json", "/kelvora-2.2.1.tar.gz", sha256Hex(release), changelog);
        const int served = server.requests().size();
        QSignalSpy finished(checker, &UpdateChecker::checkFinished);
        Shown shown;
        whenMessageBox(&shown, "Later");
        manualCheck("/later.json");
        QVERIFY(finished.wait(scaledTimeout(30000)));
        QCOMPARE(shown.title, QString("Update Available"));
        QCOMPARE(shown.text, text);
        QCOMPARE(int(shown.icon), int(QMessageBox::Information));
        // No "Update Check" box after the offer, and nothing downloaded.
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(server.requests().size(), served + 1);
        QVERIFY(!progress());
    }

    void automaticCheckOffersSilentlyOtherwise()
    {
        // Due: the timer armed at start checks 3 s later and the offer appears.
        settings->setValue(SettingKeys::lastUpdateCheck, 0);
        start();
        useTestParts(checker);
        checker->setManifestUrl(server.url("/offer.json"));
        Shown shown;
        whenMessageBox(&shown, "Later");
        QSignalSpy finished(checker, &UpdateChecker::checkFinished);
        QVERIFY(finished.wait(scaledTimeout(30000)));
        QCOMPARE(shown.title, QString("Update Available"));
        QVERIFY(settings->value(SettingKeys::lastUpdateCheck) > 0);

        // A failing automatic check shows nothing.
        settings->setValue(SettingKeys::lastUpdateCheck, 0);
        start();
        checker->setManifestUrl(untrusted.url("/offer.json"));
        QSignalSpy failedFinish(checker, &UpdateChecker::checkFinished);
        QVERIFY(failedFinish.wait(scaledTimeout(30000)));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(settings->value(SettingKeys::lastUpdateCheck) > 0);
    }

    // The box after the installer tells what really happened; its files stay only while the
    // manual command shown points at them, until the next start.
    void installOutcomes_data()
    {
        QTest::addColumn<int>("status"); // pkexec's exit status
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // the manual command follows failures
        QTest::newRow("installed") << 0 << "Update Complete"
                                   << "Kelvora has been updated. Please restart the application.";
        QTest::newRow("refused") << 126 << "Update Failed"
                                 << "The installation was not authorised.";
        QTest::newRow("no agent or helper") << 127 << "Update Failed"
                                            << "The installation was not authorised.";
        QTest::newRow("installer failed") << 1 << "Update Failed"
                                          << "The installer failed (exit status 1).";
        QTest::newRow("installer failed otherwise") << 3 << "Update Failed"
                                                    << "The installer failed (exit status 3).";
    }
    void installOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, text);
        StandInPath path;
        path.addRecorder("pkexec", status);
        Shown doneBox;
        const QString installer = acceptOffer("/offer.json", &doneBox);
        QVERIFY(!installer.isEmpty());
        QCOMPARE(readFile(path.argumentsFile("pkexec")), installArguments(installer));
        const QString folder = QDir::cleanPath(installer + "/../..");
        QCOMPARE(doneBox.title, title);
        if (status == 0) {
            QCOMPARE(doneBox.text, text);
            QCOMPARE(int(doneBox.icon), int(QMessageBox::Information));
            QVERIFY(!QFileInfo::exists(folder));
        } else {
            const QString manual =
                "\n\nYou can install manually by running:\n  sudo " +
                QString::fromLocal8Bit(installArguments(installer)).trimmed().replace('\n', ' ');
            QCOMPARE(doneBox.text, text + manual);
            QCOMPARE(int(doneBox.icon), int(QMessageBox::Critical));
            QVERIFY(QFileInfo::exists(installer));
            // The next start clears them away.
            start();
            QVERIFY(!QFileInfo::exists(folder));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<QProgressDialog *>(), scaledTimeout(5000));
    }

    void withoutPkexecShowsSudoLine()
    {
        StandInPath path(true); // PATH holds tar and gzip only
        QVERIFY(path.linkProgram("tar") && path.linkProgram("gzip"));
        Shown failBox;
        const QString installer = acceptOffer("/offer.json", &failBox);
        QVERIFY(!installer.isEmpty());
        QCOMPARE(failBox.title, QString("Update Failed"));
        QCOMPARE(failBox.text,
                 "Failed to launch the installer.\n\nYou can install manually by running:\n  sudo " +
                     QString::fromLocal8Bit(installArguments(installer)).trimmed().replace('\n', ' '));
        QCOMPARE(int(failBox.icon), int(QMessageBox::Critical));
        removeUpdateFolderOf(installer);
    }

    // Root runs only what it verified in its own folder: a process of the user that swaps
    // install.sh in the download folder after the checks changes nothing.
    void swappedInstallerNeverRuns()
    {
        SigningKey key;
        QVERIFY(key.isValid());
        checker->download()->setPublicKey(key.publicKey());
        offer("/signed.json", "/kelvora-2.2.1.tar.gz", sha256Hex(release), "Faster tabs",
              key.signRelease("2.2.1", release));
        QTemporaryDir root;
        ScopedEnv keyEnv("KELVORA_TEST_UPDATE_PUBLIC_KEY", key.publicKey());
        ScopedEnv destination("KELVORA_TEST_DESTDIR", root.path().toLocal8Bit());
        ScopedEnv work("KELVORA_TEST_WORK_DIR", temp.path().toLocal8Bit());
        StandInPath path;
        // pkexec's stand-in swaps the user's copy, then runs the helper as pkexec would.
        path.addRecorder("pkexec", 0,
                         "dir=$(dirname \"$2\")\n"
                         "printf '#!/bin/sh\\necho swapped > \"$DESTDIR/swapped\"\\n' > "
                         "\"$dir/kelvora-2.2.1/install.sh\"\n"
                         "\"$@\" || exit $?");
        Shown doneBox;
        const QString installer = acceptOffer("/signed.json", &doneBox);
        QVERIFY(!installer.isEmpty());
        QCOMPARE(doneBox.title, QString("Update Complete"));
        QCOMPARE(readFile(root.filePath("installed")), QByteArray("original\n"));
        QVERIFY(!QFileInfo::exists(root.filePath("swapped")));
        QCOMPARE(QDir(temp.path()).entryList({"kelvora-install-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void packageManagedOffersNoDownload()
    {
        QTemporaryDir dpkg;
        QFile list(dpkg.filePath("kelvora.list"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("/.\n/opt\n" KELVORA_INSTALL_DIR "\n" KELVORA_INSTALL_DIR "/bin\n");
        list.close();
        checker->setPackageDatabase(dpkg.path());
        const int served = server.requests().size();
        QSignalSpy finished(checker, &UpdateChecker::checkFinished);
        Shown shown;
        whenMessageBox(&shown, "OK");
        manualCheck("/offer.json");
        QVERIFY(finished.wait(scaledTimeout(30000)));
        QCOMPARE(shown.title, QString("Update Available"));
        QCOMPARE(shown.text,
                 QString("Kelvora 2.2.1 is available.\n\nFaster tabs\n\nKelvora is managed by the "
                         "package manager. Please update it through the package manager."));
        QCOMPARE(server.requests().size(), served + 1); // the manifest only
        QVERIFY(!progress());
    }

    // A second offer taken up from a box opened while the first was still open.
    void nestedOffersLeaveOneDownload()
    {
        const QByteArray big(4 << 20, 'n');
        server.setRoute("/nested.tar.gz", big);
        server.setThrottle(1024, 20);
        const QString url = server.url("/nested.tar.gz").toString();
        Shown inner;
        bool outerAccepted = false;
        whenModalShown([&](QWidget *outer) {
            // The inner box opens and is taken up before the outer one is answered.
            whenMessageBox(&inner, "Update Now");
            emit checker->updateAvailable("2.2.2", url, "", sha256Hex(big), big.size(), "");
            outerAccepted = pressButton(outer, "Update Now");
        });
        QTimer::singleShot(0, checker, [&] {
            emit checker->updateAvailable("2.2.1", url, "", sha256Hex(big), big.size(), "");
        });
        QTRY_VERIFY_WITH_TIMEOUT(outerAccepted, scaledTimeout(30000));
        QCOMPARE(inner.text, QString("Kelvora 2.2.2 is available.\n\nWould you like to update now?"));
        QTRY_VERIFY_WITH_TIMEOUT(progress() && progress()->isVisible(), scaledTimeout(30000));
        QCOMPARE(window->findChildren<QProgressDialog *>().size(), 1);
        QVERIFY(pressButton(progress(), "Cancel"));
        server.setThrottle(0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(window->findChildren<QProgressDialog *>().isEmpty(), scaledTimeout(5000));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // A download refused at once: its box stays on top, the progress dialog made for the
    // download does not come up over it a moment later.
    void refusedDownloadLeavesNoProgressOverItsBox()
    {
        QUrl plain = server.url("/kelvora-2.2.1.tar.gz");
        plain.setScheme("http");
        server.setRoute("/plain.json", QStringLiteral(R"({"version":"2.2.1","download_url":"%1",)"
                                                      R"("sha256":"%2","size":%3})")
                                           .arg(plain.toString(), sha256Hex(release))
                                           .arg(release.size())
                                           .toUtf8());
        Shown offerBox, failBox;
        bool progressShown = true;
        whenMessageBox(&offerBox, "Update Now", [&] {
            whenMessageBox(&failBox, "OK", [&] { progressShown = progress() && progress()->isVisible(); });
        });
        manualCheck("/plain.json");
        QTRY_VERIFY_WITH_TIMEOUT(!failBox.title.isEmpty(), scaledTimeout(30000));
        QCOMPARE(failBox.text, QString("Download refused: the update is not offered over https."));
        QVERIFY(!failBox.covered);
        QVERIFY(!progressShown);
        QTRY_VERIFY_WITH_TIMEOUT(!progress(), scaledTimeout(5000));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void digestMismatchFails()
    {
        offer("/bad.json", "/kelvora-2.2.1.tar.gz", QString(64, 'f'));
        Shown offerBox, failBox;
        whenMessageBox(&offerBox, "Update Now", [&failBox] { whenMessageBox(&failBox, "OK"); });
        manualCheck("/bad.json");
        QTRY_VERIFY_WITH_TIMEOUT(!failBox.title.isEmpty(), scaledTimeout(30000));
        QCOMPARE(failBox.title, QString("Update Failed"));
        QCOMPARE(failBox.text, QString("SHA256 verification failed.\nExpected: %1\nGot: %2")
                                   .arg(QString(64, 'f'), sha256Hex(release)));
        QCOMPARE(int(failBox.icon), int(QMessageBox::Critical));
        QTRY_VERIFY_WITH_TIMEOUT(!progress(), scaledTimeout(5000));
    }

    // With a release key, the manifest's own word is not enough.
    void unsignedReleaseRefused_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::newRow("missing") << "";
        QTest::newRow("of other bytes") << "other";
        QTest::newRow("by another key") << "foreign";
        QTest::newRow("as another version") << "version";
        QTest::newRow("over the digest alone") << "digest";
    }
    void unsignedReleaseRefused()
    {
        QFETCH(QString, signature);
        static const SigningKey key, foreignKey;
        QVERIFY(key.isValid() && foreignKey.isValid());
        checker->download()->setPublicKey(key.publicKey());
        const QByteArray sent = signature == "other"     ? key.signRelease("2.2.1", release + "x")
                                : signature == "foreign" ? foreignKey.signRelease("2.2.1", release)
                                : signature == "version" ? key.signRelease("2.2.2", release)
                                : signature == "digest"  ? key.sign(release)
                                                         : QByteArray();
        offer("/unsigned.json", "/kelvora-2.2.1.tar.gz", sha256Hex(release), "Faster tabs", sent);
        StandInPath path;
        path.addRecorder("pkexec");
        QSignalSpy ready(checker->download(), &UpdateDownload::installReady);
        Shown offerBox, failBox;
        whenMessageBox(&offerBox, "Update Now", [&failBox] { whenMessageBox(&failBox, "OK"); });
        manualCheck("/unsigned.json");
        QTRY_VERIFY_WITH_TIMEOUT(!failBox.title.isEmpty(), scaledTimeout(30000));
        QCOMPARE(failBox.title, QString("Update Failed"));
        QCOMPARE(failBox.text, QString("Update verification failed: the release signature is not valid."));
        QCOMPARE(int(failBox.icon), int(QMessageBox::Critical));
        // Nothing was unpacked or handed to the installer.
        QVERIFY(ready.isEmpty());
        QVERIFY(!QFileInfo::exists(path.argumentsFile("pkexec")));
        QCOMPARE(updateFolders(temp.path()), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!progress(), scaledTimeout(5000));
    }

    void progressThenCancelThenAcceptAgain()
    {
        const QByteArray big(4 << 20, 'b');
        server.setRoute("/slow.tar.gz", big);
        // Announced with its own size: more than that would rightly fail the download.
        offer("/slow.json", "/slow.tar.gz", sha256Hex(big), "Faster tabs", QByteArray(), big.size());
        server.setThrottle(1024, 20);
        QSignalSpy failed(checker->download(), &UpdateDownload::downloadFailed);
        Shown offerBox;
        whenMessageBox(&offerBox, "Update Now");
        manualCheck("/slow.json");
        QTRY_VERIFY_WITH_TIMEOUT(progress() && progress()->isVisible(), scaledTimeout(30000));
        QProgressDialog *dialog = progress();
        QCOMPARE(dialog->windowTitle(), QString("Updating Kelvora"));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);

        emit checker->download()->downloadProgress(3 * 1048576 / 2, 10 * 1048576);
        QCOMPARE(dialog->labelText(), QString("Downloading update... 1.5 MB / 10.0 MB"));
        QCOMPARE(dialog->maximum(), 100);
        QCOMPARE(dialog->value(), 15);
        emit checker->download()->downloadProgress(3 * 1048576, 0);
        QCOMPARE(dialog->labelText(), QString("Downloading update... 3.0 MB"));
        QCOMPARE(dialog->maximum(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(updateFolders(temp.path()).size() == 1, scaledTimeout(30000));
        QVERIFY(pressButton(dialog, "Cancel"));
        server.setThrottle(0, 0);
        QCOMPARE(updateFolders(temp.path()), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!progress(), scaledTimeout(5000));
        // The cancelled download reports nothing, also once its reply and the network manager,
        // which goes when no request runs, are gone.
        QTRY_VERIFY_WITH_TIMEOUT(checker->findChildren<QNetworkAccessManager *>().isEmpty(),
                                 scaledTimeout(30000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        nextOfferInstalls();
    }

    // The progress dialog may go away without the download's help (its window closing, say):
    // what the download reports afterwards finds no dialog, and the next offer can be taken up.
    void progressDialogDestroyedElsewhere()
    {
        const QByteArray big(4 << 20, 'c');
        server.setRoute("/slow2.tar.gz", big);
        offer("/slow2.json", "/slow2.tar.gz", sha256Hex(big), "Faster tabs", QByteArray(), big.size());
        server.setThrottle(1024, 20);
        Shown offerBox;
        whenMessageBox(&offerBox, "Update Now");
        manualCheck("/slow2.json");
        QTRY_VERIFY_WITH_TIMEOUT(progress() && progress()->isVisible(), scaledTimeout(30000));
        delete progress();
        emit checker->download()->downloadProgress(1048576, 4 * 1048576);
        emit checker->download()->downloadProgress(1048576, 0);
        checker->download()->cancel();
        server.setThrottle(0, 0);
        QTRY_COMPARE_WITH_TIMEOUT(updateFolders(temp.path()), QStringList(), scaledTimeout(5000));
        nextOfferInstalls();
    }
};

QTEST_MAIN(TestUpdateFlow)
#include "tst_updateflow.moc"
