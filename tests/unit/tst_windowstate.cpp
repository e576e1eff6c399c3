// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>

#include <qtermwidget.h>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/windowplacement.h"
#include "settings/settings.h"
#include "ssh/sshsessionstore.h"
#include "support/modaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "support/testprofile.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"
#include "workspace/workspacestore.h"

// Geometry kept across runs, and what closing the window saves and asks.
class TestWindowState : public QObject
{
    Q_OBJECT

private:
    // Made anew by init() for each test and each data row, so no settings or files carry over from
    // one to the next.
    std::unique_ptr<TestProfile> profile;

    // Filled in by answerNextBox(). The initial values stand when no box appears, which is how a
    // test sees that nothing was asked.
    struct Question
    {
        bool asked = false;
        QString title, text;
        QMessageBox::StandardButtons buttons;
        bool hasDefault = false;
    };

    // Answers the next modal box with `answer` (when one appears) and records it. Delete the
    // returned watcher before `question` goes out of scope.
    static QPointer<QObject> answerNextBox(Question &question, const QString &answer)
    {
        // `question` is captured by reference and `answer` by value, so only the first has to
        // outlive the watcher.
        return whenModalShown(
            [&question, answer](QWidget *widget) {
                // Another kind of modal widget is left alone and unrecorded, so `asked` stays
                // false.
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box)
                    return;
                question.asked = true;
                question.title = box->windowTitle();
                question.text = box->text();
                question.buttons = box->standardButtons();
                question.hasDefault = box->defaultButton() != nullptr;
                // Pressed last, because the button ends the box and everything worth recording has
                // to be read before that.
                pressButton(box, answer);
            },
            3000);
    }

    static QByteArray strictBase64(const QString &text)
    {
        // The default decoding skips characters outside the alphabet, so damaged text could still
        // yield bytes. Here such a character makes the decoding fail.
        const auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The word stands in for a failed decoding. It equals no saved geometry or state, so the
        // comparison in the test fails and shows it.
        return decoded ? *decoded : QByteArray("invalid");
    }

private slots:
    void init() { profile = std::make_unique<TestProfile>(); }
    // Runs after a failed check too, so a broken test does not leave its profile to the next one.
    void cleanup() { profile.reset(); }

    // Only tabs where a command runs count: idle prompts close without a question.
    void closing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("idleTabs");
        QTest::addColumn<int>("busyTabs");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");

        // Three tabs, of which the question may name only the two busy ones. Cancel keeps all
        // three.
        QTest::newRow("two busy tabs, answer Cancel") << true << 1 << 2 << "Cancel" << true << false;
        QTest::newRow("two busy tabs, answer Close") << true << 1 << 2 << "Close" << true << true;
        QTest::newRow("two busy tabs, no confirmation") << false << 0 << 2 << QString() << false << true;
        // Confirmation is on here, so it is the idle prompts alone that make the question
        // unnecessary.
        QTest::newRow("two idle tabs") << true << 2 << 0 << QString() << false << true;
        QTest::newRow("no tab") << true << 0 << 0 << QString() << false << true;
    }
    void closing()
    {
        QFETCH(bool, confirm);
        QFETCH(int, idleTabs);
        QFETCH(int, busyTabs);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);

        profile->settings.setValue(SettingKeys::confirmCloseRunning, confirm);
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        // The busy tabs come first. With one idle and two busy tabs, indexes 0 and 1 run sleep and
        // index 2 stays at its prompt.
        for (int i = 0; i < idleTabs + busyTabs; ++i) {
            TerminalSession *session = window.tabs()->newTerminalTab(QString(), QString());
            if (i < busyTabs)
                session->terminal()->sendText(QStringLiteral("sleep 300\n"));
        }
        // The shells start and read the command in their own time. Closing before each tab reports
        // sleep could find it idle and skip the question.
        for (int i = 0; i < busyTabs; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(window.tabs()->sessionAt(i)->busyWith(), QString("sleep"),
                                      scaledTimeout(20000));
        const int tabCount = idleTabs + busyTabs;
        // Taken before closing, as these are the bytes the settings must hold afterwards.
        const QByteArray geometry = window.saveGeometry();
        const QByteArray state = window.saveState(0);
        Question question;
        // Set up before close(), which does not return while the question is open, so the answer
        // has to come from inside that call.
        const QPointer<QObject> watcher = answerNextBox(question, answer);
        const bool wasClosed = window.close();
        // Deleted ahead of the checks, since a failing QCOMPARE returns at once and `question`
        // would go out of scope with the watcher still referring to it. If the watcher is already
        // gone, the QPointer is null and the delete does nothing.
        delete watcher.data();
        QCOMPARE(wasClosed, closed);

        QCOMPARE(question.asked, asked);
        if (asked) {
            QCOMPARE(question.title, QString("Confirm Exit"));
            // The idle third tab must not appear in the list.
            QCOMPARE(question.text, QString("Close the window? Still running:\n\u201CTerm 1\u201D: sleep\n"
                                            "\u201CTerm 2\u201D: sleep"));
            QCOMPARE(question.buttons, QMessageBox::Close | QMessageBox::Cancel);
            QVERIFY(!question.hasDefault);
        }
        QCOMPARE(window.tabs()->count(), closed ? 0 : tabCount);
        // Written before the question, so also when the window stays.
        const QJsonObject saved = QJsonDocument::fromJson(readFile(WorkspaceStore::filePath())).object();
        // Compared with the count from before closing: after Close the window has 0 tabs, yet the
        // file must still list 3.
        QCOMPARE(saved.value("tabs").toArray().size(), tabCount);
        QCOMPARE(strictBase64(profile->settings.value(SettingKeys::windowGeometry)), geometry);
        QCOMPARE(strictBase64(profile->settings.value(SettingKeys::windowState)), state);
    }

    // The desktop session ends while the exit question is up: the window closes as if Yes had
    // been pressed, with every tab kept for the next start.
    void endOfSessionAnswersOpenQuestion()
    {
        profile->settings.setValue(SettingKeys::confirmCloseRunning, true);
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        // Counts how often the window reports itself closed, as two closing calls overlap in this
        // test.
        QSignalSpy closed(&window, &MainWindow::closed);
        window.tabs()
            ->newTerminalTab(QString(), QString())
            ->terminal()
            ->sendText(QStringLiteral("sleep 300\n"));
        QTRY_VERIFY_WITH_TIMEOUT(window.tabs()->sessionAt(0)->isBusy(), scaledTimeout(20000));
        QString title;
        // The callback runs while close() below is still waiting for an answer, so
        // closeKeepingTabs() is called from within that close().
        const QPointer<QObject> watcher = whenModalShown(
            [&window, &title](QWidget *box) {
                title = box->windowTitle();
                window.closeKeepingTabs();
            },
            3000);
        // The outer call has to return true although no button was pressed.
        QVERIFY(window.close());
        delete watcher.data();
        QCOMPARE(title, QString("Confirm Exit"));
        // The inner and the outer close together must give one signal, not two.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(window.tabs()->count(), 0);
        const QJsonObject saved = QJsonDocument::fromJson(readFile(WorkspaceStore::filePath())).object();
        // The window has no tabs left, but the one it had is still in the file.
        QCOMPARE(saved.value("tabs").toArray().size(), 1);
    }

    void closingWritesOpenGroups()
    {
        {
            // The scope ends this store before the model is built, so the window can know the
            // group only from what was saved.
            SSHSessionStore store(QString(), nullptr);
            SSHGroup group;
            group.name = "servers";
            store.addGroup(group);
        }
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        window.openInitialTab(QString(), QString());
        // A command runs, so closing asks, and the answer No keeps the window.
        TerminalSession *session = window.tabs()->currentSession();
        session->terminal()->sendText(QStringLiteral("sleep 300\n"));
        QTRY_VERIFY_WITH_TIMEOUT(session->isBusy(), scaledTimeout(20000));
        auto *tree = window.findChild<QTreeWidget *>("sessionTree");
        // A precondition: if the group were collapsed already, the next line would change nothing
        // and the last check would prove nothing.
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        tree->topLevelItem(0)->setExpanded(false);
        Question question;
        const QPointer<QObject> watcher = answerNextBox(question, "Cancel");
        QVERIFY(!window.close());
        delete watcher.data();
        QVERIFY(question.asked);
        // Read after a refused close, so the collapsed group must reach the file even though the
        // window stays open.
        const QJsonObject file =
            QJsonDocument::fromJson(readFile(profile->home.configDir() + "/ssh_sessions.json")).object();
        // Compared as a JSON value because a missing member is undefined and differs from false.
        // With toBool() both would look the same.
        QCOMPARE(file.value("groups").toArray().at(0).toObject().value("expanded"), QJsonValue(false));
    }

    void workspaceSettingsOff()
    {
        // Kept as exact bytes, so that any rewrite shows, even one with the same tabs in another
        // layout.
        const QByteArray earlier = R"({"tabs": [{"cwd": "/"}, {"cwd": "/"}], "active_index": 0})";
        const QString file = profile->home.writeFile(".config/Kelvora/session.json", earlier);
        profile->settings.setValue(SettingKeys::restoreWorkspace, false);
        profile->settings.setValue(SettingKeys::autoSaveWorkspace, false);
        // The tab opened below must not bring up a question, since nothing here would answer it.
        profile->settings.setValue(SettingKeys::confirmCloseRunning, false);
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        QVERIFY(!window.restoreWorkspace());
        QCOMPARE(window.tabs()->count(), 0);
        // One tab against the two in the file: a save on closing would be noticed.
        window.openInitialTab(QString(), QString());
        QVERIFY(window.close());
        QCOMPARE(readFile(file), earlier);

        // The same file now restores both tabs, which shows that the setting and not the content
        // held it back before.
        profile->settings.setValue(SettingKeys::restoreWorkspace, true);
        ProgramModel nextModel(&profile->settings, "2.2.0");
        MainWindow next(nextModel.windowModel());
        QVERIFY(next.restoreWorkspace());
        QCOMPARE(next.tabs()->count(), 2);
    }

    void geometryRoundTrip()
    {
        profile->settings.setValue(SettingKeys::confirmCloseRunning, false);
        // Declared outside the scope, so they outlive the first window and can be compared with
        // the second.
        QByteArray geometry, state;
        {
            ProgramModel model(&profile->settings, "2.2.0");
            MainWindow window(model.windowModel());
            window.setGeometry(40, 50, 700, 500);
            QVERIFY(window.close());
            // Closing does not destroy the window object, so it can still be asked for the
            // geometry and state it had.
            geometry = window.saveGeometry();
            state = window.saveState(0);
        }
        // A fresh object, so the values have to come from the file and not from the memory of
        // profile->settings.
        Settings reread;
        ProgramModel model(&reread, "2.2.0");
        MainWindow window(model.windowModel());
        QCOMPARE(window.geometry(), QRect(40, 50, 700, 500));
        QCOMPARE(window.saveGeometry(), geometry);
        QCOMPARE(window.saveState(0), state);
    }

    void unusableGeometryIgnored_data()
    {
        QTest::addColumn<QString>("text");
        // The characters at the end are outside the Base64 alphabet.
        QTest::newRow("not Base64") << "AdnQywADAAD*!#";
        // This decodes without error, so the refusal has to come from reading the bytes as a
        // geometry.
        QTest::newRow("Base64 of other bytes")
            << QString::fromLatin1(QByteArray("not a geometry").toBase64());
        // Qt takes the missing fields as zeros and would shrink the window to its smallest size.
        QTest::newRow("truncated geometry") << QStringLiteral("AdnQywADAAAAAAAo");
    }
    void unusableGeometryIgnored()
    {
        QFETCH(QString, text);
        profile->settings.setValue(SettingKeys::windowGeometry, text);
        profile->settings.setValue(SettingKeys::windowState, text);
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        // The size of a window that has no usable saved geometry. The same text is stored as
        // window state and must not disturb it either.
        QCOMPARE(window.size(), QSize(900, 600));
    }

    // The window may span several screens, but never grows past all of them together.
    void hugeGeometryFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        // The control row: an unremarkable rectangle passes through the same replacement.
        QTest::newRow("sane") << QRect(100, 100, 500, 400);
        QTest::newRow("huge") << QRect(0, 0, 2000000000, 2000000000);
        // The right and bottom edges are at -2000000000 + 2000000000 - 1 = -1, so the rectangle
        // ends just short of a screen that starts at 0.
        QTest::newRow("far away and huge") << QRect(-2000000000, -2000000000, 2000000000, 2000000000);
        QTest::newRow("negative size") << QRect(10, 10, -500, -500);
    }
    void hugeGeometryFitsTheScreen()
    {
        QFETCH(QRect, frame);
        // A real saved geometry with its rectangles replaced, as a hand edit or damage would.
        const auto bytes = [](const QRect &rect) {
            // QDataStream writes a QRect as four 32-bit integers, the form in which saveGeometry()
            // stores its rectangles. That makes the bytes searchable, and a replacement keeps the
            // length.
            QByteArray data;
            QDataStream out(&data, QIODevice::WriteOnly);
            out << rect;
            return data;
        };
        const QRect saved(100, 100, 500, 400);
        QByteArray blob;
        {
            // This window is gone before the altered geometry is stored, so it cannot write its
            // own over it.
            ProgramModel model(&profile->settings, "2.2.0");
            MainWindow window(model.windowModel());
            window.setGeometry(saved);
            blob = window.saveGeometry();
        }
        // Without a match the replacement below would do nothing, and every row would test the
        // sane geometry.
        QVERIFY(blob.contains(bytes(saved)));
        // Replaces every occurrence, so no copy of the old rectangle remains in the data.
        blob.replace(bytes(saved), bytes(frame));
        profile->settings.setValue(SettingKeys::windowGeometry, QString::fromLatin1(blob.toBase64()));
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        const QScreen *screen = QGuiApplication::primaryScreen();
        // The default width of 900 is allowed even where the screens together are narrower. The
        // height is treated the same way with 600.
        QVERIFY(window.width() <= qMax(900, screen->virtualGeometry().width()));
        QVERIFY(window.height() <= qMax(600, screen->virtualGeometry().height()));
        // Some part has to be visible, but the window need not lie wholly on the screen.
        QVERIFY(screen->availableGeometry().intersects(window.geometry()));
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("placed");

        // The last column is 1279 and the last row 799, which the edge rows below rely on.
        const QRect screen(0, 0, 1280, 800);
        const QRect centred(189, 99, 900, 600); // centre (639, 399) minus half of 900x600
        QTest::newRow("inside") << screen << QRect(100, 100, 900, 600) << QRect(100, 100, 900, 600);
        // Column 1279 is still on the screen, and a single visible column is enough to leave the
        // window where it is.
        QTest::newRow("one pixel at the right")
            << screen << QRect(1279, 10, 900, 600) << QRect(1279, 10, 900, 600);
        QTest::newRow("one pixel at the bottom")
            << screen << QRect(10, 799, 900, 600) << QRect(10, 799, 900, 600);
        // The last column is -899 + 900 - 1 = 0 and the last row -599 + 600 - 1 = 0, so just the
        // pixel (0, 0) is shared.
        QTest::newRow("one pixel at the top left")
            << screen << QRect(-899, -599, 900, 600) << QRect(-899, -599, 900, 600);
        QTest::newRow("just right of it") << screen << QRect(1280, 10, 900, 600) << centred;
        // The last row is -600 + 600 - 1 = -1, one above the screen.
        QTest::newRow("just above it") << screen << QRect(10, -600, 900, 600) << centred;
        QTest::newRow("on a monitor that is gone") << screen << QRect(3000, 200, 900, 600) << centred;
        // Halves are rounded down: 901 / 2 = 450 and 601 / 2 = 300, so the corner is the same as
        // for 900x600.
        QTest::newRow("odd size") << screen << QRect(-2000, 0, 901, 601) << QRect(189, 99, 901, 601);
        // Centred without shrinking: 639 - 1000 = -361 and 399 - 500 = -101.
        QTest::newRow("larger than the screen")
            << screen << QRect(5000, 0, 2000, 1000) << QRect(-361, -101, 2000, 1000);
        // The window ends at row 28, wholly behind a panel that takes rows 0 to 29. The available
        // centre is (30 + 799) / 2 = 414, and 414 - 29 / 2 = 400.
        QTest::newRow("panel at the top")
            << QRect(0, 30, 1280, 770) << QRect(0, 0, 900, 29) << QRect(189, 400, 900, 29);
    }
    void placement()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, window);
        QFETCH(QRect, placed);
        // The window comes first in the call, although the table lists the available area first.
        QCOMPARE(placedOnScreen(window, available), placed);
    }
};

QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
