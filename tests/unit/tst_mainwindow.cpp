// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QToolBar>
#include <QtTest>

#include <qtermwidget.h>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "support/modaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"

// Checks the main window as the user meets it: the menus, tool bar and status labels, the title
// that follows the current tab, and the message box for settings that can't be written. Each test
// builds its own TestHome, Settings, ProgramModel and MainWindow in that order, since the model
// takes the settings and the window takes its part of the model; destruction runs the other way
// round. The slots share no state, so they can run alone or in any order. Expected texts are
// compared whole, so a changed menu entry or title has to be changed here too.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // "Menu/Item" -> shortcut text, for every item of the menu bar; separators as "Menu/-".
    static QStringList menuItems(MainWindow &window)
    {
        QStringList items;
        // Each entry of the menu bar must open a menu, as menu() is used without a null check.
        for (QAction *menuAction : window.menuBar()->actions()) {
            for (QAction *item : menuAction->menu()->actions()) {
                // Only the first level is walked: an item that opens a submenu gives one line. An
                // item without a shortcut keeps its bar, as in "&File/Close Tab|".
                items << menuAction->text() + "/" +
                             (item->isSeparator() ? QStringLiteral("-")
                                                  : item->text() + "|" + item->shortcut().toString());
            }
        }
        return items;
    }

private slots:
    void menusAndToolBar()
    {
        TestHome home;
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        QCOMPARE(window.windowTitle(), QString("Kelvora"));
        // The window is not shown here, so this is the size it was built with, untouched by a
        // window manager.
        QCOMPARE(window.size(), QSize(900, 600));
        // Order, separators and the "&" mnemonics all count. toString() gives the portable form of
        // a shortcut, so the list holds in every language.
        const QStringList expected = {
            "&File/New Tab|Ctrl+Shift+T",
            "&File/Close Tab|",
            "&File/-",
            "&File/SSH Connect...|Ctrl+Shift+S",
            "&File/Import SSH Config...|",
            "&File/Import from Remmina...|",
            "&File/Import Kelvora Sessions...|",
            "&File/Export Sessions...|",
            "&File/-",
            "&File/Quit|Ctrl+Shift+Q",
            "&Edit/Copy|Ctrl+Shift+C",
            "&Edit/Paste|Ctrl+Shift+V",
            "&Edit/-",
            "&Edit/Find|Ctrl+Shift+F",
            "&Edit/-",
            "&Edit/Clear|",
            "&View/SSH Sessions Panel|Ctrl+Shift+P",
            "&View/Focus SSH Sessions|Ctrl+Shift+J",
            "&View/Filter Sessions|Ctrl+Shift+K",
            "&View/Sort Sessions|",
            "&View/-",
            "&View/Split Right|Ctrl+Shift+E",
            "&View/Split Down|Ctrl+Shift+O",
            "&View/Close Pane|Ctrl+Shift+W",
            "&View/Focus Pane Left|Alt+Shift+Left",
            "&View/Focus Pane Right|Alt+Shift+Right",
            "&View/Focus Pane Above|Alt+Shift+Up",
            "&View/Focus Pane Below|Alt+Shift+Down",
            "&View/-",
            "&View/Broadcast Input to All Panes|Ctrl+Shift+B",
            "&View/Broadcast to All Tabs|Ctrl+Shift+A",
            "&View/Leave Pane Out of Broadcast|Ctrl+Shift+L",
            "&View/-",
            "&View/Zoom In|Ctrl+Shift+=",
            "&View/Zoom Out|Ctrl+Shift+-",
            "&View/Reset Zoom|Ctrl+Shift+0",
            "&View/-",
            "&View/Full Screen|F11",
            "&Tabs/Next Tab|Ctrl+Tab",
            "&Tabs/Previous Tab|Ctrl+Shift+Tab",
            "&Tabs/-",
            "&Tabs/Move Tab Left|Ctrl+Shift+PgUp",
            "&Tabs/Move Tab Right|Ctrl+Shift+PgDown",
            "&Tabs/-",
            "&Tabs/Rename Tab...|Ctrl+Shift+R",
            "&Tabs/Duplicate Tab|Ctrl+Shift+D",
            "&Tabs/Close Other Tabs|Ctrl+Shift+X",
            "&Tabs/Reconnect|Ctrl+Shift+N",
            "&Tabs/Copy Working Directory|Ctrl+Shift+Y",
            "&Tabs/-",
            "&Tabs/Upload Files...|",
            "&Tabs/Download File...|",
            "S&nippets/Insert Snippet...|Ctrl+Shift+I",
            "S&nippets/Manage Snippets...|",
            "T&ools/Start Logging|",
            "T&ools/Open Log Folder|",
            "T&ools/-",
            "T&ools/Preferences...|",
            "&Help/Keyboard Shortcuts|",
            "&Help/-",
            "&Help/Check for Updates...|",
            "&Help/-",
            "&Help/About Kelvora|",
        };
        QCOMPARE(menuItems(window), expected);
        const QAction *panel = window.findChild<QAction *>("sshPanelAction");
        // Checked from the start, because the side panel is visible in a new window.
        QVERIFY(panel->isCheckable() && panel->isChecked());

        auto *toolbar = window.findChild<QToolBar *>("mainToolBar");
        QCOMPARE(toolbar->windowTitle(), QString("Main"));
        QVERIFY(!toolbar->isMovable());
        QStringList tools;
        for (QAction *action : toolbar->actions())
            tools << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(tools,
                 QStringList({"New Tab", "SSH Connect", "-", "Copy", "Paste", "-", "Zoom In", "Zoom Out"}));
        // The tool bar has actions of its own, not those of the menus. If two active actions in a
        // window had the same shortcut, Qt would find the key ambiguous and trigger neither.
        for (QAction *action : toolbar->actions())
            QVERIFY(action->shortcut().isEmpty());

        // Every entry of the menus and the tool bar can be found by a name of its own.
        QList<QAction *> entries = toolbar->actions();
        for (QAction *menuAction : window.menuBar()->actions())
            entries += menuAction->menu()->actions();
        // One set for both sources, so a tool bar entry may not reuse the name of its menu
        // counterpart either.
        QSet<QString> names;
        for (const QAction *action : qAsConst(entries)) {
            if (action->isSeparator())
                continue;
            // Tested before the name goes into the set, so a missing name is reported by the
            // action's text and not as a duplicate.
            QVERIFY2(!action->objectName().isEmpty(), qPrintable(action->text()));
            QVERIFY2(!names.contains(action->objectName()), qPrintable(action->objectName()));
            names.insert(action->objectName());
        }

        // Paired with `widths` by index: "cwdLabel" goes with 200.
        const char *labels[] = {"sshLabel", "sizeLabel", "shellLabel", "cwdLabel"};
        const int widths[] = {100, 80, 80, 200};
        for (int i = 0; i < 4; ++i) {
            auto *label = window.findChild<QLabel *>(labels[i]);
            QVERIFY(label);
            QCOMPARE(label->minimumWidth(), widths[i]);
        }
    }

    // The title names the current tab as the tab bar does, whatever changed it.
    void titleFollowsTheCurrentTab()
    {
        TestHome home;
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        window.openInitialTab("/bin/sh", QString());
        QCOMPARE(window.tabs()->count(), 1);
        window.openInitialTab("/bin/sh", QString()); // only when there is no tab
        QCOMPARE(window.tabs()->count(), 1);
        QCOMPARE(window.windowTitle(), QString("Kelvora - Term 1"));
        // A new tab becomes the current one, so the title moves on to it.
        window.tabs()->newTerminalTab("/bin/sh", QString());
        QCOMPARE(window.windowTitle(), QString("Kelvora - Term 2"));
        window.tabs()->setCurrentIndex(0);
        QCOMPARE(window.windowTitle(), QString("Kelvora - Term 1"));
        window.tabs()->setCustomTitle(0, "mine");
        QCOMPARE(window.windowTitle(), QString("Kelvora - mine"));
        window.tabs()->setCustomTitle(1, "not shown"); // a background tab leaves the title
        QCOMPARE(window.windowTitle(), QString("Kelvora - mine"));
        // Tab 1 moves up to index 0 and becomes current. The name it got in the background must
        // have been kept to show now.
        window.tabs()->closeTab(0);
        QCOMPARE(window.windowTitle(), QString("Kelvora - not shown"));
        // The index -1 closes the tab that is left; without a tab the title is the bare program
        // name.
        window.tabs()->closeTab(-1);
        QCOMPARE(window.windowTitle(), QString("Kelvora"));
    }

    // Makes two writes fail, answers every box that appears, and expects a single one that names
    // the settings file.
    void failedWriteIsShownOnce()
    {
        TestHome home;
        home.writeFile("blocker", "a file where the configuration folder should be");
        // A folder can't be made below a regular file, so the writes fail even for a user whom
        // permissions don't stop. Set before Settings is built, so its path lies there.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/blocker").toLocal8Bit());
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        QString shown;
        int boxes = 0;
        // Every box is answered and counted, so a second one would be seen rather than hang.
        QPointer<QObject> watcher;
        // A std::function rather than a plain lambda, because it has to pass itself on to catch
        // the next box.
        std::function<void(QWidget *)> answer = [&](QWidget *box) {
            ++boxes;
            if (auto *message = qobject_cast<QMessageBox *>(box))
                shown = message->text();
            pressButton(box, "OK");
            watcher = whenModalShown(answer);
        };
        watcher = whenModalShown(answer);
        settings.setValue(SettingKeys::theme, "Nord");
        settings.setValue(SettingKeys::theme, "Dark");
        // The window hears of failures through queued calls, posted during the writes above;
        // once a call posted after them has run, every report has reached the window.
        bool reportsDelivered = false;
        QVERIFY(QMetaObject::invokeMethod(
            &window, [&reportsDelivered] { reportsDelivered = true; }, Qt::QueuedConnection));
        // A box runs its own event loop, in which the posted call may already run. So the flag
        // alone doesn't mean that the box is closed; the last condition waits for that.
        QTRY_VERIFY_WITH_TIMEOUT(reportsDelivered && boxes >= 1 && !QApplication::activeModalWidget(),
                                 scaledTimeout(10000));
        // The last watcher is still waiting and its handler refers to locals of this test, so it
        // goes before they do.
        delete watcher;
        QVERIFY2(shown.contains(Settings::filePath()), qPrintable(shown));
        QCOMPARE(boxes, 1);
        // The value in memory follows the last setValue() although nothing reached the disk.
        QCOMPARE(settings.value(SettingKeys::theme), QString("Dark"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
