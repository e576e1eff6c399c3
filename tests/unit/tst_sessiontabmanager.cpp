// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "support/terminaltest.h"
#include "support/modaltest.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

Q_DECLARE_METATYPE(WorkspaceState)

// Real terminals running small shell scripts.
class TestSessionTabManager : public QObject
{
    Q_OBJECT

private:
    QString script(const QString &name, const QString &body)
    {
        const QString path = home->writeFile("bin/" + name, ("#!/bin/sh\n" + body + "\n").toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    // Written once per test: rewriting a script while a shell still reads it would end that shell.
    QString sleeper()
    {
        const QString path = home->path() + "/bin/sleeper";
        return QFileInfo::exists(path) ? path : script("sleeper", "exec sleep 60");
    }

    static QStringList tabTexts(const SessionTabManager &tabs)
    {
        QStringList texts;
        for (int i = 0; i < tabs.count(); ++i)
            texts << tabs.tabText(i);
        return texts;
    }

    // Opens the tab bar's menu on tab `index` and returns its entries ("-" for separators),
    // optionally triggering the entry whose object name is `choose`.
    static QStringList menuAt(SessionTabManager &tabs, int index, const QString &choose = QString())
    {
        QStringList entries;
        whenModalShown([&entries, choose](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->objectName() == choose)
                    chosen = action;
            }
            if (chosen)
                menu->setActiveAction(chosen);
            QTimer::singleShot(0, menu, [menu, chosen] {
                if (chosen)
                    chosen->trigger();
                menu->close();
            });
        });
        const QPoint pos = tabs.tabBar()->tabRect(index).center();
        emit tabs.tabBar()->customContextMenuRequested(pos);
        return entries;
    }

    // A folder below the home, as the system names it.
    QString folder(const QString &name) const
    {
        const QString path = home->path() + "/" + name;
        QDir().mkpath(path);
        return QDir(path).canonicalPath();
    }
    static QString cwdOf(const SessionTabManager &tabs, int index)
    {
        const TerminalSession *session = tabs.sessionAt(index);
        return session ? session->terminal()->workingDirectory() : QString();
    }
    static QByteArray describe(const WorkspaceState &state)
    {
        return QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact);
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<Settings> settings;

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        settings = std::make_unique<Settings>();
    }
    void cleanup()
    {
        settings.reset();
        home.reset();
    }

    void emptyManager()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        QVERIFY(!tabs.currentTerminal());
        QVERIFY(!tabs.closeTab(-1));
        QVERIFY(!tabs.closeTab(0));
    }

    void numbersCountEveryTabEverOpened()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
        for (int i = 0; i < 3; ++i)
            tabs.newTerminalTab(sleeper(), QString());
        QCOMPARE(tabTexts(tabs), QStringList({"Term 1", "Term 2", "Term 3"}));
        QCOMPARE(tabs.currentIndex(), 2);
        QVERIFY(tabs.closeTab(1));
        QVERIFY(!tabs.closeTab(2));
        QVERIFY(!tabs.closeTab(7));
        tabs.newTerminalTab(sleeper(), QString());
        QCOMPARE(tabTexts(tabs), QStringList({"Term 1", "Term 3", "Term 4"}));
        QCOMPARE(tabs.currentTerminal(), tabs.sessionAt(2)->terminal());
        QCOMPARE(counts.count(), 5);
        QCOMPARE(counts.at(3).at(0).toInt(), 2);
    }

    void closeOthersAndCloseAll()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        for (int i = 0; i < 5; ++i)
            tabs.newTerminalTab(sleeper(), QString());
        QWidget *third = tabs.widget(2);
        QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
        tabs.closeOtherTabs(2);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.widget(0), third);
        QList<int> seen;
        for (const auto &args : counts)
            seen << args.at(0).toInt();
        QCOMPARE(seen, QList<int>({4, 3, 2, 1}));

        tabs.newTerminalTab(sleeper(), QString());
        QSignalSpy current(&tabs, &SessionTabManager::currentTerminalChanged);
        tabs.closeAllTabs();
        QCOMPARE(tabs.count(), 0);
        QVERIFY(!current.isEmpty());
        QVERIFY(!current.last().at(0).value<QTermWidget *>());
    }

    void tabClosesWhenItsProgramEnds()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        const QString marker = home->path() + "/ran-in";
        tabs.newTerminalTab(script("quick", "pwd > " + marker + "; read line"), home->path());
        tabs.newTerminalTab(sleeper(), QString());
        QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 20000);
        QCOMPARE(QString::fromUtf8(readFile(marker)).trimmed(), home->path());
        tabs.sessionAt(0)->terminal()->sendText("done\n");
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 1, 20000);
        QCOMPARE(tabs.tabText(0), QString("Term 2"));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), 1);
    }

    void lastTabEndingLeavesManagerEmpty()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
        QTermWidget *term = tabs.newTerminalTab("/bin/sh", QString())->terminal();
        term->sendText("exit\n");
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 0, 20000);
        QCOMPARE(counts.last().at(0).toInt(), 0);
        QVERIFY(!tabs.currentTerminal());
    }

    void programThatCannotRunLeavesItsReason_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "/nonexistent/prog"
                                      << "could not start /nonexistent/prog: no such file.";
        QTest::newRow("not in PATH") << "no-such-program-kv"
                                     << "could not start no-such-program-kv: no such program";
        QTest::newRow("folder") << "/tmp"
                                << "could not start /tmp: it is a folder.";
        QTest::newRow("not executable") << "@plain"
                                        << "it is not executable.";
        QTest::newRow("fails at once") << "@fails"
                                       << "ended (exit status 3).";
    }
    void programThatCannotRunLeavesItsReason()
    {
        QFETCH(QString, program);
        QFETCH(QString, reason);
        if (program == "@plain")
            program = home->writeFile("plain", "echo\n");
        else if (program == "@fails")
            program = script("fails", "echo 'own words' >&2; exit 3");
        SessionTabManager tabs(settings.get(), nullptr);
        QTermWidget *term = tabs.newTerminalTab(program, QString())->terminal();
        QTRY_VERIFY_WITH_TIMEOUT(tabs.isFailed(0), 20000);
        QCOMPARE(tabs.tabText(0), QString::fromUtf8("\u26A0 Term 1"));
        // The mark is not part of the title the tab comes back with.
        QCOMPARE(tabs.workspaceState().tabs.value(0).title, QString("Term 1"));
        QTRY_VERIFY_WITH_TIMEOUT(terminalText(term).contains(reason), 20000);
        if (program.endsWith("fails"))
            QVERIFY(terminalText(term).contains("own words"));
        // Not an SSH tab: nothing to reconnect. Enter closes it.
        QVERIFY(!tabs.reconnect(0));
        QTest::keyClick(terminalDisplay(term), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 0, 20000);
    }

    void endingWithSuccessOrAfterUseStillCloses_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("success at once") << "exit 0";
        // A shell left with a failing last command, after being used for a while.
        QTest::newRow("failure after use") << "sleep 1.5; exit 4";
    }
    void endingWithSuccessOrAfterUseStillCloses()
    {
        QFETCH(QString, body);
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.newTerminalTab(script("ends", body), QString());
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 0, 20000);
    }

    void titleGoesToTooltipAndOnlyCurrentTabAnnouncesIt()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        QSignalSpy titles(&tabs, &SessionTabManager::terminalTitleChanged);
        tabs.newTerminalTab(script("t1", "printf '\\033]0;first title\\007'; exec sleep 60"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabToolTip(0), QString("first title"), 20000);
        QCOMPARE(tabs.tabText(0), QString("Term 1"));
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.at(0).at(0).toString(), QString("first title"));

        // A tab in the background changes its tooltip but does not announce its title.
        const QString go = home->path() + "/go";
        tabs.newTerminalTab(script("t2", "while [ ! -e " + go +
                                             " ]; do sleep 0.1; done; "
                                             "printf '\\033]0;late title\\007'; exec sleep 60"),
                            QString());
        tabs.setCurrentIndex(0);
        titles.clear();
        home->writeFile("go", "");
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabToolTip(1), QString("late title"), 20000);
        QCOMPARE(tabs.tabText(1), QString("Term 2"));
        QCOMPARE(titles.count(), 0);
    }

    void contextMenuForOneTab()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        tabs.newTerminalTab(sleeper(), home->path());
        QCOMPARE(menuAt(tabs, 0), QStringList({"Close", "-", "New Tab", "-", "Copy Working Directory"}));
        QCOMPARE(tabs.count(), 1);

        QApplication::clipboard()->clear();
        menuAt(tabs, 0, "copyWorkingDirectoryMenuAction");
        QCOMPARE(QApplication::clipboard()->text(), home->path());

        // Outside every tab: no menu at all. The request is handled inside the emit (a menu runs
        // its own loop there, until the helper closes it); one opened later would be up by the
        // time a call posted after the request has run.
        const QPoint outside(790, 5);
        QCOMPARE(tabs.tabBar()->tabAt(outside), -1);
        bool shown = false;
        QPointer<QObject> watcher = whenModalShown([&shown](QWidget *popup) {
            shown = true;
            popup->close();
        });
        emit tabs.tabBar()->customContextMenuRequested(outside);
        bool handled = false;
        QMetaObject::invokeMethod(
            &tabs, [&handled] { handled = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(handled);
        QVERIFY(!shown);
        QVERIFY(!QApplication::activePopupWidget());
        delete watcher;
    }

    void contextMenuActsOnTheClickedTab()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        for (int i = 0; i < 3; ++i)
            tabs.newTerminalTab(sleeper(), QString());
        QCOMPARE(menuAt(tabs, 1), QStringList({"Close", "Close Others", "-", "New Tab", "Close All", "-",
                                               "Copy Working Directory"}));
        QCOMPARE(tabs.currentIndex(), 2);
        menuAt(tabs, 0, "closeTabMenuAction");
        QCOMPARE(tabTexts(tabs), QStringList({"Term 2", "Term 3"}));
        menuAt(tabs, 1, "newTabMenuAction");
        QCOMPARE(tabTexts(tabs), QStringList({"Term 2", "Term 3", "Term 4"}));
        menuAt(tabs, 1, "closeOtherTabsMenuAction");
        QCOMPARE(tabTexts(tabs), QStringList({"Term 3"}));
        tabs.newTerminalTab(sleeper(), QString());
        menuAt(tabs, 0, "closeAllTabsMenuAction");
        QCOMPARE(tabs.count(), 0);
    }

    // The tabs session.json keeps, taken from real tabs and reopened as real tabs.
    void workspaceRoundTrip_data()
    {
        QTest::addColumn<int>("current");
        QTest::newRow("second current") << 1;
        QTest::newRow("first current") << 0;
    }
    void workspaceRoundTrip()
    {
        QFETCH(int, current);
        settings->setValue(SettingKeys::shell, "/bin/sh");
        const QString first = folder("first dir");
        const QString second = folder("second");
        WorkspaceState state;
        {
            SessionTabManager tabs(settings.get(), nullptr);
            tabs.newTerminalTab(QString(), first);
            tabs.newTerminalTab(QString(), second);
            tabs.setCurrentIndex(current);
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, 0), first, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, 1), second, 20000);
            state = tabs.workspaceState();
        }
        WorkspaceState expected;
        expected.tabs.resize(2);
        expected.tabs[0].title = "Term 1";
        expected.tabs[0].cwd = first;
        expected.tabs[1].title = "Term 2";
        expected.tabs[1].cwd = second;
        expected.activeIndex = current;
        QVERIFY2(state == expected, describe(state).constData());

        SessionTabManager restored(settings.get(), nullptr);
        QVERIFY(restored.restoreWorkspace(state));
        QCOMPARE(tabTexts(restored), QStringList({"Term 1", "Term 2"}));
        QCOMPARE(restored.currentIndex(), current);
        QTRY_COMPARE_WITH_TIMEOUT(cwdOf(restored, 0), first, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(cwdOf(restored, 1), second, 20000);
    }

    void noTabSavesNoneAndRestoresNothing()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        const WorkspaceState state = tabs.workspaceState();
        QVERIFY(state.tabs.isEmpty());
        QCOMPARE(state.activeIndex, -1);
        QVERIFY(!tabs.restoreWorkspace(state));
        QCOMPARE(tabs.count(), 0);
    }

    // A state as read from a file, with $DIR standing for a folder that exists.
    void restoreWorkspace_data()
    {
        QTest::addColumn<WorkspaceState>("state");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("dirs");

        auto tabs = [](int count, int active) {
            WorkspaceState state;
            state.tabs.resize(count);
            state.activeIndex = active;
            return state;
        };
        const QStringList none;
        const QStringList two{"Term 1", "Term 2"};
        QTest::newRow("one tab, nothing saved") << tabs(1, 0) << QStringList{"Term 1"} << 0 << none;
        QTest::newRow("second active") << tabs(2, 1) << two << 1 << none;
        QTest::newRow("first active") << tabs(2, 0) << two << 0 << none;
        // Without a usable active tab the last one opened stays current.
        QTest::newRow("no active tab") << tabs(2, -1) << two << 1 << none;
        QTest::newRow("active index past the tabs") << tabs(2, 7) << two << 1 << none;

        WorkspaceState titled = tabs(1, 0);
        titled.tabs[0].title = "$(rm -rf ~)";
        titled.tabs[0].cwd = "$DIR";
        QTest::newRow("saved title ignored") << titled << QStringList{"Term 1"} << 0 << QStringList{"$DIR"};
        WorkspaceState unknown = tabs(1, 0);
        unknown.tabs[0].cwd = "$DIR";
        unknown.tabs[0].sshSessionId = "s-0123456789ab";
        QTest::newRow("unknown session without a store")
            << unknown << QStringList{"Term 1"} << 0 << QStringList{"$DIR"};
    }
    void restoreWorkspace()
    {
        QFETCH(WorkspaceState, state);
        QFETCH(QStringList, texts);
        QFETCH(int, current);
        QFETCH(QStringList, dirs);

        settings->setValue(SettingKeys::shell, "/bin/sh");
        const QString dir = folder("saved dir");
        for (WorkspaceState::Tab &tab : state.tabs)
            tab.cwd.replace("$DIR", dir);
        SessionTabManager tabs(settings.get(), nullptr);
        QVERIFY(tabs.restoreWorkspace(state));
        QCOMPARE(tabTexts(tabs), texts);
        QCOMPARE(tabs.currentIndex(), current);
        for (int i = 0; i < dirs.size(); ++i)
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, i), QString(dirs.at(i)).replace("$DIR", dir), 20000);
    }
};

QTEST_MAIN(TestSessionTabManager)
#include "tst_sessiontabmanager.moc"
