// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolBar>
#include <QtTest>

#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // "Menu/Item" -> shortcut text, for every item of the menu bar; separators as "Menu/-".
    static QStringList menuItems(MainWindow &window)
    {
        QStringList items;
        for (QAction *menuAction : window.menuBar()->actions()) {
            for (QAction *item : menuAction->menu()->actions()) {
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
        MainWindow window(&settings, "2.2.0");
        QCOMPARE(window.windowTitle(), QString("Kelvora"));
        QCOMPARE(window.size(), QSize(900, 600));
        const QStringList expected = {
            "&File/New Tab|Ctrl+Shift+T",
            "&File/Close Tab|Ctrl+Shift+W",
            "&File/-",
            "&File/SSH Connect...|Ctrl+Shift+S",
            "&File/Import SSH Config...|",
            "&File/Import from Remmina...|",
            "&File/Import Kelvora Sessions...|",
            "&File/Export Sessions...|",
            "&File/-",
            "&File/Exit|Alt+F4",
            "&Edit/Copy|Ctrl+Shift+C",
            "&Edit/Paste|Ctrl+Shift+V",
            "&Edit/-",
            "&Edit/Find|Ctrl+Shift+F",
            "&Edit/-",
            "&Edit/Clear|",
            "&View/SSH Sessions Panel|Ctrl+Shift+P",
            "&View/Focus SSH Sessions|Ctrl+Shift+E",
            "&View/Filter Sessions|Ctrl+Shift+K",
            "&View/-",
            "&View/Zoom In|Ctrl+Shift+=",
            "&View/Zoom Out|Ctrl+Shift+-",
            "&View/Reset Zoom|Ctrl+Shift+0",
            "&View/-",
            "&View/Full Screen|F11",
            "&Tabs/Next Tab|Ctrl+Tab",
            "&Tabs/Previous Tab|Ctrl+Shift+Tab",
            "T&ools/Preferences...|",
            "&Help/Check for Updates...|",
            "&Help/-",
            "&Help/About Kelvora|",
        };
        QCOMPARE(menuItems(window), expected);
        const QAction *panel = window.findChild<QAction *>("sshPanelAction");
        QVERIFY(panel->isCheckable() && panel->isChecked());

        auto *toolbar = window.findChild<QToolBar *>("mainToolBar");
        QCOMPARE(toolbar->windowTitle(), QString("Main"));
        QVERIFY(!toolbar->isMovable());
        QStringList tools;
        for (QAction *action : toolbar->actions())
            tools << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(tools,
                 QStringList({"New Tab", "SSH Connect", "-", "Copy", "Paste", "-", "Zoom In", "Zoom Out"}));
        for (QAction *action : toolbar->actions())
            QVERIFY(action->shortcut().isEmpty());

        const char *labels[] = {"sshLabel", "sizeLabel", "shellLabel", "cwdLabel"};
        const int widths[] = {100, 80, 80, 200};
        for (int i = 0; i < 4; ++i) {
            auto *label = window.findChild<QLabel *>(labels[i]);
            QVERIFY(label);
            QCOMPARE(label->minimumWidth(), widths[i]);
        }
    }

    void titleFollowsTabCountAndTerminalTitle()
    {
        TestHome home;
        Settings settings;
        MainWindow window(&settings, "2.2.0");
        window.openInitialTab("/bin/sh", QString());
        QCOMPARE(window.tabs()->count(), 1);
        window.openInitialTab("/bin/sh", QString()); // only when there is no tab
        QCOMPARE(window.tabs()->count(), 1);
        QCOMPARE(window.windowTitle(), QString("Kelvora"));
        window.tabs()->newTerminalTab("/bin/sh", QString());
        QCOMPARE(window.windowTitle(), QString("Kelvora (2 tabs)"));
        window.tabs()->closeTab(-1);
        QCOMPARE(window.windowTitle(), QString("Kelvora"));
    }

    void failedWriteIsShownOnce()
    {
        TestHome home;
        home.writeFile("blocker", "a file where the configuration folder should be");
        qputenv("XDG_CONFIG_HOME", (home.path() + "/blocker").toLocal8Bit());
        Settings settings;
        MainWindow window(&settings, "2.2.0");
        QString shown;
        int boxes = 0;
        auto answer = [&](QWidget *box) {
            ++boxes;
            if (auto *message = qobject_cast<QMessageBox *>(box))
                shown = message->text();
            pressButton(box, "OK");
        };
        whenModalShown(answer);
        settings.setValue("theme", "Nord");
        settings.setValue("theme", "Dark");
        QTRY_COMPARE_WITH_TIMEOUT(boxes, 1, 10000);
        QVERIFY2(shown.contains(Settings::filePath()), qPrintable(shown));
        QTest::qWait(300);
        QCOMPARE(boxes, 1);
        QCOMPARE(settings.value("theme").toString(), QString("Dark"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
