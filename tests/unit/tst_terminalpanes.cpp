// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QJsonDocument>
#include <QSplitter>
#include <QtTest>

#include <qtermwidget.h>

#include "mainwindow/terminalcommands.h"
#include "settings/settings.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/paneframe.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/workspacetabs.h"
#include "terminal/terminalsession.h"
#include "terminal/terminaltab.h"

// Tabs split into panes of real terminals running real shells.
class TestTerminalPanes : public QObject
{
    Q_OBJECT

private:
    QString folder(const QString &name) const
    {
        const QString path = home->path() + "/" + name;
        QDir().mkpath(path);
        return QDir(path).canonicalPath();
    }
    // A program that appends each line it reads to a file of its own in `dir`, named by its pid.
    QString lineCollector(const QString &dir) const
    {
        // A script of its own per folder: rewriting one that another terminal is starting
        // would make that start fail.
        return writeScript(
            home->path() + "/collect-" + QFileInfo(dir).fileName(),
            QStringLiteral("while read -r line; do echo \"$line\" >> '%1'/$$.out; done\n").arg(dir).toUtf8());
    }
    static QStringList collected(const QString &dir)
    {
        QStringList lines;
        for (const QString &name : QDir(dir).entryList({"*.out"}, QDir::Files))
            lines << QString::fromUtf8(readFile(dir + "/" + name)).trimmed();
        // Named by process ids, so in no particular order.
        lines.sort();
        return lines;
    }
    static QList<PaneFrame::Mark> marks(const TerminalTab *tab)
    {
        QList<PaneFrame::Mark> list;
        for (const TerminalSession *session : tab->sessions())
            list << session->widget()->mark();
        return list;
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SessionTabManager> tabs;

private slots:
    void initTestCase() { qRegisterMetaType<QTermWidget *>(); }
    void init()
    {
        home = std::make_unique<TestHome>();
        settings = std::make_unique<Settings>();
        settings->setValue(SettingKeys::shell, QStringLiteral("/bin/sh"));
        tabs = std::make_unique<SessionTabManager>(settings.get(), nullptr);
        tabs->resize(900, 600);
        tabs->show();
        QApplication::setActiveWindow(tabs.get());
        QVERIFY(QTest::qWaitForWindowActive(tabs.get()));
    }
    void cleanup()
    {
        tabs.reset();
        settings.reset();
        home.reset();
    }

    // The new pane runs a shell where the focused one is now, takes the focus, and the tab is
    // still one tab named as before.
    void splitRunsWhatTheFocusedPaneRuns()
    {
        const QString start = folder("start");
        const QString moved = folder("start/moved on");
        TerminalSession *first = tabs->newTerminalTab(QString(), start);
        first->terminal()->sendText("cd 'moved on'\n");
        QTRY_COMPARE_WITH_TIMEOUT(first->workingDirectory(), moved, scaledTimeout(20000));

        TerminalSession *right = tabs->splitCurrent(Qt::Horizontal);
        QVERIFY(right);
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), QString("Term 1"));
        QCOMPARE(tabs->currentSession(), right);
        QCOMPARE(right->localProgram(), QString("/bin/sh"));
        QTRY_COMPARE_WITH_TIMEOUT(right->workingDirectory(), moved, scaledTimeout(20000));
        TerminalTab *tab = tabs->tabAt(0);
        QCOMPARE(tab->rootSplitter()->orientation(), Qt::Horizontal);
        QCOMPARE(tab->sessions(), (QList<TerminalSession *>{first, right}));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), terminalDisplay(right->terminal()),
                                  scaledTimeout(5000));

        // Split down from the right pane: a column inside the row, the new pane below it.
        TerminalSession *below = tabs->splitCurrent(Qt::Vertical);
        QCOMPARE(tab->sessions(), (QList<TerminalSession *>{first, right, below}));
        QSplitter *root = tab->rootSplitter();
        QCOMPARE(root->count(), 2);
        auto *column = qobject_cast<QSplitter *>(root->widget(1));
        QVERIFY(column);
        QCOMPARE(column->orientation(), Qt::Vertical);
        QCOMPARE(column->widget(1), below->widget());
        // Each has a share of the tab: half its width, the right half split in height.
        QTRY_COMPARE_WITH_TIMEOUT(first->widget()->width() / 10, (tab->width() / 2 - 2) / 10,
                                  scaledTimeout(5000));
        QCOMPARE(right->widget()->width(), below->widget()->width());
        QCOMPARE(right->widget()->height() / 10, (tab->height() / 2 - 2) / 10);
        QCOMPARE(marks(tab), (QList<PaneFrame::Mark>{PaneFrame::Mark::Unfocused, PaneFrame::Mark::Unfocused,
                                                     PaneFrame::Mark::Focused}));
        // Splitting once more to the right stays in the row, next to the pane split.
        tab->focusSession(first);
        TerminalSession *middle = tabs->splitCurrent(Qt::Horizontal);
        QCOMPARE(root->count(), 3);
        QCOMPARE(root->widget(1), middle->widget());
        QCOMPARE(tabs->terminals().size(), 4);
        // The row shares its space evenly: not half of the first pane split again (25/25/50).
        const QList<int> sizes = root->sizes();
        QVERIFY2(*std::max_element(sizes.begin(), sizes.end()) -
                         *std::min_element(sizes.begin(), sizes.end()) <=
                     1,
                 qPrintable(
                     QString("sizes %1 %2 %3").arg(sizes.value(0)).arg(sizes.value(1)).arg(sizes.value(2))));
    }

    // Closing a pane gives its space back; the tab goes with its last pane, and a program that
    // ends closes only its own pane.
    void closingPanes()
    {
        TerminalSession *first = tabs->newTerminalTab(QString(), QString());
        TerminalSession *second = tabs->splitCurrent(Qt::Horizontal);
        TerminalSession *third = tabs->splitCurrent(Qt::Vertical);
        TerminalTab *tab = tabs->tabAt(0);
        QSignalSpy counts(tabs.get(), &SessionTabManager::tabCountChanged);

        QVERIFY(tabs->closePane(third));
        QCOMPARE(tab->sessions(), (QList<TerminalSession *>{first, second}));
        // The column of one pane gave way to that pane.
        QCOMPARE(tab->rootSplitter()->widget(1), second->widget());
        QCOMPARE(tabs->currentSession(), second);
        QCOMPARE(marks(tab), (QList<PaneFrame::Mark>{PaneFrame::Mark::Unfocused, PaneFrame::Mark::Focused}));

        second->terminal()->sendText("exit\n");
        QTRY_COMPARE_WITH_TIMEOUT(tab->sessions().size(), 1, scaledTimeout(20000));
        QCOMPARE(tabs->currentSession(), first);
        QVERIFY(!tab->rootSplitter());
        QCOMPARE(marks(tab), QList<PaneFrame::Mark>{PaneFrame::Mark::None});
        QVERIFY(counts.isEmpty());

        QVERIFY(tabs->closePane(tabs->currentSession()));
        QCOMPARE(tabs->count(), 0);
        QCOMPARE(counts.count(), 1);
        QVERIFY(!tabs->closePane(nullptr));
    }

    // Left of, right of, above and below the focused pane, in a row of a pane and a column.
    void focusMovesToTheNeighbour_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("to"); // -1: nothing there, the focus stays
        using D = TerminalTab::Direction;
        QTest::newRow("left of the lower right") << 2 << int(D::Left) << 0;
        QTest::newRow("up from the lower right") << 2 << int(D::Up) << 1;
        QTest::newRow("down from the upper right") << 1 << int(D::Down) << 2;
        QTest::newRow("right of the left") << 0 << int(D::Right) << 1;
        QTest::newRow("left edge") << 0 << int(D::Left) << -1;
        QTest::newRow("bottom edge") << 2 << int(D::Down) << -1;
    }
    void focusMovesToTheNeighbour()
    {
        QFETCH(int, from);
        QFETCH(int, direction);
        QFETCH(int, to);
        tabs->newTerminalTab(QString(), QString());
        tabs->splitCurrent(Qt::Horizontal);
        tabs->splitCurrent(Qt::Vertical);
        TerminalTab *tab = tabs->tabAt(0);
        const QList<TerminalSession *> panes = tab->sessions();
        // Laid out, as by the time any key could reach the window.
        QTRY_VERIFY_WITH_TIMEOUT(panes.at(2)->widget()->mapTo(tab, QPoint()).y() >
                                         panes.at(1)->widget()->mapTo(tab, QPoint()).y() +
                                             panes.at(1)->widget()->height() &&
                                     panes.at(2)->widget()->width() > 0,
                                 scaledTimeout(5000));
        tab->focusSession(panes.at(from));
        QCOMPARE(tabs->focusNeighbour(TerminalTab::Direction(direction)), to >= 0);
        QCOMPARE(tabs->currentSession(), panes.at(to >= 0 ? to : from));
    }

    // A click into a pane focuses it, and the window hears of the new current terminal.
    void clickFocusesAPane()
    {
        TerminalSession *first = tabs->newTerminalTab(QString(), QString());
        TerminalSession *second = tabs->splitCurrent(Qt::Horizontal);
        QSignalSpy current(tabs.get(), &SessionTabManager::currentTerminalChanged);
        QTest::mouseClick(terminalDisplay(first->terminal()), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->currentSession(), first, scaledTimeout(5000));
        QCOMPARE(current.last().at(0).value<QTermWidget *>(), first->terminal());
        QCOMPARE(second->widget()->mark(), PaneFrame::Mark::Unfocused);
    }

    // Typed or pasted into the focused pane, while the tab broadcasts, reaches every pane of
    // that tab and no other tab; marked on the tab and around every pane.
    void broadcastReachesEveryPaneOfTheTab()
    {
        const QString out = folder("out");
        const QString other = folder("other");
        TerminalCommands commands(settings.get(), tabs.get(), nullptr);
        tabs->newTerminalTab(lineCollector(other), QString());
        tabs->newTerminalTab(lineCollector(out), QString());
        TerminalSession *first = tabs->currentSession();
        tabs->splitCurrent(Qt::Horizontal);
        TerminalSession *second = tabs->splitCurrent(Qt::Vertical);
        TerminalTab *tab = tabs->tabAt(1);
        QSignalSpy broadcasting(tabs.get(), &SessionTabManager::broadcastingChanged);

        QTest::keyClicks(terminalDisplay(second->terminal()), "alone");
        QTest::keyClick(terminalDisplay(second->terminal()), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(collected(out), QStringList{"alone"}, scaledTimeout(20000));

        commands.setBroadcasting(true);
        QVERIFY(tabs->isBroadcasting(1));
        QVERIFY(!tabs->isBroadcasting(0));
        QCOMPARE(broadcasting.count(), 1);
        QVERIFY(tabs->tabText(1).startsWith(QString::fromUtf8("\u21F6 ")));
        QCOMPARE(tabs->tabText(0), QString("Term 1"));
        QCOMPARE(marks(tab), (QList<PaneFrame::Mark>{PaneFrame::Mark::Broadcast, PaneFrame::Mark::Broadcast,
                                                     PaneFrame::Mark::BroadcastFocused}));
        QTest::keyClicks(terminalDisplay(second->terminal()), "to all");
        QTest::keyClick(terminalDisplay(second->terminal()), Qt::Key_Return);
        // A paste ends without a line break (the terminal trims it); Enter goes to all as well.
        QApplication::clipboard()->setText("pasted");
        commands.paste();
        QTest::keyClick(terminalDisplay(second->terminal()), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(collected(out).size(), 3, scaledTimeout(20000));
        QTRY_COMPARE_WITH_TIMEOUT(collected(out),
                                  (QStringList{"alone\nto all\npasted", "to all\npasted", "to all\npasted"}),
                                  scaledTimeout(20000));
        QCOMPARE(collected(other), QStringList());
        // The workspace keeps the title without the mark.
        QCOMPARE(WorkspaceTabs::capture(*tabs).tabs.at(1).title, QString("Term 2"));

        // Another tab has its own state; back on this one, the menu learns it again.
        tabs->setCurrentIndex(0);
        QCOMPARE(broadcasting.last().at(0).toBool(), false);
        tabs->setCurrentIndex(1);
        QCOMPARE(broadcasting.last().at(0).toBool(), true);

        commands.setBroadcasting(false);
        QCOMPARE(tabs->tabText(1), QString("Term 2"));
        QCOMPARE(marks(tab), (QList<PaneFrame::Mark>{PaneFrame::Mark::Unfocused, PaneFrame::Mark::Unfocused,
                                                     PaneFrame::Mark::Focused}));
        tab->focusSession(first);
        QTest::keyClicks(terminalDisplay(first->terminal()), "first only");
        QTest::keyClick(terminalDisplay(first->terminal()), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(collected(out).join("\n").contains("first only"), scaledTimeout(20000));
        QCOMPARE(collected(out).join("\n").count("first only"), 1);
    }

    // Broadcast to All Tabs reaches every pane of every tab, a tab opened since too, but never
    // a pane left out; both are marked. A pane left out comes back from session.json, while
    // broadcasting to every tab never comes back on by itself (even from a file that says so).
    void broadcastToAllTabsLeavesOutExcludedPanes()
    {
        const QString one = folder("one");
        const QString two = folder("two");
        TerminalCommands commands(settings.get(), tabs.get(), nullptr);
        tabs->newTerminalTab(lineCollector(one), QString());
        tabs->newTerminalTab(lineCollector(two), QString());
        TerminalSession *typedInto = tabs->currentSession();
        TerminalSession *leftOut = tabs->splitCurrent(Qt::Horizontal);
        commands.setBroadcastExcluded(true);
        QVERIFY(commands.isBroadcastExcluded());
        QCOMPARE(leftOut->widget()->mark(), PaneFrame::Mark::ExcludedFocused);
        QSignalSpy allTabs(tabs.get(), &SessionTabManager::broadcastingAllTabsChanged);
        commands.setBroadcastingAllTabs(true);
        QCOMPARE(allTabs.count(), 1);
        const QString three = folder("three");
        tabs->newTerminalTab(lineCollector(three), QString());
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY2(tabs->tabText(i).startsWith(QString::fromUtf8("\u21F6 ")), qPrintable(tabs->tabText(i)));
        QCOMPARE(tabs->tabAt(0)->sessions().first()->widget()->mark(), PaneFrame::Mark::BroadcastFocused);
        QCOMPARE(marks(tabs->tabAt(1)),
                 (QList<PaneFrame::Mark>{PaneFrame::Mark::Broadcast, PaneFrame::Mark::ExcludedFocused}));

        // Said in the pane itself while other panes broadcast.
        QVERIFY(leftOut->widget()->hasLeftOutNotice());
        QVERIFY(!typedInto->widget()->hasLeftOutNotice());
        // Typed into the pane left out: it alone.
        tabs->setCurrentIndex(1);
        QTest::keyClicks(terminalDisplay(leftOut->terminal()), "mine");
        QTest::keyClick(terminalDisplay(leftOut->terminal()), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(collected(two), QStringList{"mine"}, scaledTimeout(20000));
        // Typed into another: every pane of every tab but that one.
        tabs->tabAt(1)->focusSession(typedInto);
        QTest::keyClicks(terminalDisplay(typedInto->terminal()), "everyone");
        QTest::keyClick(terminalDisplay(typedInto->terminal()), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(collected(one), QStringList{"everyone"}, scaledTimeout(20000));
        QTRY_COMPARE_WITH_TIMEOUT(collected(three), QStringList{"everyone"}, scaledTimeout(20000));
        QTRY_COMPARE_WITH_TIMEOUT(collected(two), (QStringList{"everyone", "mine"}), scaledTimeout(20000));

        const WorkspaceState state = WorkspaceState::fromJson(WorkspaceTabs::capture(*tabs).toJson());
        QVERIFY(!state.broadcastAllTabs);
        QCOMPARE(state.tabs.at(1).layout.panes().at(1).broadcastExcluded, true);
        commands.setBroadcastingAllTabs(false);
        // The broadcast mark goes; the echo of what was typed may have marked activity since.
        QVERIFY2(!tabs->tabText(0).contains(QChar(0x21F6)) && tabs->tabText(0).endsWith("Term 1"),
                 qPrintable(tabs->tabText(0)));
        QCOMPARE(marks(tabs->tabAt(1)),
                 (QList<PaneFrame::Mark>{PaneFrame::Mark::Focused, PaneFrame::Mark::Excluded}));
        QVERIFY(!leftOut->widget()->hasLeftOutNotice());

        SessionTabManager restored(settings.get(), nullptr);
        WorkspaceState saidSo = state;
        saidSo.broadcastAllTabs = true;
        QVERIFY(WorkspaceTabs::restore(restored, saidSo));
        QVERIFY(!restored.isBroadcastingAllTabs());
        QVERIFY(!restored.tabAt(1)->sessions().at(0)->isBroadcastExcluded());
        QVERIFY(restored.tabAt(1)->sessions().at(1)->isBroadcastExcluded());
        QCOMPARE(restored.tabAt(1)->sessions().at(1)->widget()->mark(), PaneFrame::Mark::Excluded);
    }

    // session.json keeps the panes; reopened, they lie as they did, each in its folder, with the
    // same pane focused. The tab's own keys are its focused pane.
    void panesRoundTripThroughTheWorkspace()
    {
        const QString left = folder("left");
        const QString right = folder("right");
        const QString below = folder("below");
        WorkspaceState state;
        {
            SessionTabManager source(settings.get(), nullptr);
            source.resize(900, 600);
            source.show();
            source.newTerminalTab(QString(), left);
            TerminalSession *second = source.splitCurrent(Qt::Horizontal);
            second->terminal()->sendText("cd '" + right + "'\n");
            TerminalSession *third = source.splitCurrent(Qt::Vertical);
            third->terminal()->sendText("cd '" + below + "'\n");
            QTRY_COMPARE_WITH_TIMEOUT(second->workingDirectory(), right, scaledTimeout(20000));
            QTRY_COMPARE_WITH_TIMEOUT(third->workingDirectory(), below, scaledTimeout(20000));
            source.tabAt(0)->focusSession(second);
            source.newTerminalTab(QString(), left);
            state = WorkspaceTabs::capture(source);
        }
        QCOMPARE(state.tabs.size(), 2);
        const WorkspaceState::Tab &tab = state.tabs.at(0);
        QCOMPARE(tab.cwd, right);
        QCOMPARE(tab.focusedPane, 1);
        QVERIFY(tab.layout.isSplit());
        QCOMPARE(tab.layout.orientation, Qt::Horizontal);
        QCOMPARE(tab.layout.parts.size(), size_t(2));
        QCOMPARE(tab.layout.parts.at(1).orientation, Qt::Vertical);
        QVector<QString> dirs;
        for (const WorkspaceState::Pane &pane : tab.layout.panes())
            dirs << pane.cwd;
        QCOMPARE(dirs, (QVector<QString>{left, right, below}));
        QVERIFY(!state.tabs.at(1).layout.isSplit());

        // Through the file's form and back.
        const WorkspaceState read = WorkspaceState::fromJson(state.toJson());
        QVERIFY2(read == state, QJsonDocument(state.toJson()).toJson().constData());
        QVERIFY(WorkspaceTabs::restore(*tabs, read));
        QCOMPARE(tabs->count(), 2);
        TerminalTab *restored = tabs->tabAt(0);
        const QList<TerminalSession *> panes = restored->sessions();
        QCOMPARE(panes.size(), 3);
        QCOMPARE(restored->focusedSession(), panes.at(1));
        QCOMPARE(restored->rootSplitter()->orientation(), Qt::Horizontal);
        QCOMPARE(qobject_cast<QSplitter *>(restored->rootSplitter()->widget(1))->orientation(), Qt::Vertical);
        for (int i = 0; i < 3; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(panes.at(i)->workingDirectory(), dirs.at(i), scaledTimeout(20000));
            QVERIFY(panes.at(i)->widget()->width() > 100 && panes.at(i)->widget()->height() > 100);
        }
        QCOMPARE(tabs->tabText(0), QString("Term 1"));
        QCOMPARE(tabs->tabText(1), QString("Term 2"));
    }

    // A new pane takes the focused pane's zoom; the reset brings back every pane of every tab.
    void panesKeepTheirOwnZoom()
    {
        TerminalCommands commands(settings.get(), tabs.get(), nullptr);
        TerminalSession *first = tabs->newTerminalTab(QString(), QString());
        commands.zoomIn();
        commands.zoomIn();
        TerminalSession *second = tabs->splitCurrent(Qt::Horizontal);
        QCOMPARE(second->zoom(), 2);
        commands.zoomOut();
        QCOMPARE(second->zoom(), 1);
        QCOMPARE(first->zoom(), 2);
        QCOMPARE(first->terminal()->getTerminalFont().pointSize(), 13);
        commands.zoomReset();
        QCOMPARE(first->zoom(), 0);
        QCOMPARE(second->terminal()->getTerminalFont().pointSize(), 11);
    }
};

QTEST_MAIN(TestTerminalPanes)
#include "tst_terminalpanes.moc"
