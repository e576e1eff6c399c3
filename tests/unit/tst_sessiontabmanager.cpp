// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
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
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/workspacetabs.h"
#include "terminal/terminalsession.h"

// Drives a real tab manager through opening, naming, marking, closing, duplicating and restoring
// tabs, and checks the tab texts, the signals and the saved workspace. The programs are small
// shell scripts in the test's home that answer through files, titles and terminal text; the tests
// poll for these because the scripts run as processes of their own. Some scripts loop until the
// test writes a file called go, which fixes the order of events between the two sides. Menus and
// dialogs block in a loop of their own, so their handler is set up before the action that opens
// them. Managers are locals of the tests and are gone before cleanup() drops the settings they
// point to.
Q_DECLARE_METATYPE(WorkspaceState)

// Real terminals running small shell scripts.
class TestSessionTabManager : public QObject
{
    Q_OBJECT

private:
    QString script(const QString &name, const QString &body)
    {
        const QString path = home->writeFile("bin/" + name, ("#!/bin/sh\n" + body + "\n").toUtf8());
        // Running the file by its path needs the execute bit. A file without it gives the "not
        // executable" failure that one of the tests below provokes.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    // Written once per test: rewriting a script while a shell still reads it would end that shell.
    QString sleeper()
    {
        const QString path = home->path() + "/bin/sleeper";
        // With exec the shell becomes the sleep, so the tab has a single process. 60 seconds
        // outlast the 20 second waits, before scaling, that run beside it.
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
        // Set up before the request below, which returns only after the menu has closed. That is
        // also why the handler may fill `entries` by reference.
        whenModalShown([&entries, choose](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                // An action without an object name adds a line that no test expects, so a menu
                // entry that tests could not address makes the list comparison fail.
                if (!action->isSeparator() && action->objectName().isEmpty())
                    entries << QStringLiteral("(no object name)");
                if (action->objectName() == choose)
                    chosen = action;
            }
            if (chosen)
                menu->setActiveAction(chosen);
            // Left for the next turn of the menu's loop, so that this handler returns first. With
            // the menu as its context the call is dropped if the menu is destroyed before.
            QTimer::singleShot(0, menu, [menu, chosen] {
                if (chosen)
                    chosen->trigger();
                // Closing ends the menu's loop, and the emit below returns.
                menu->close();
            });
        });
        // The position is in the tab bar's own coordinates. Emitting the signal by hand leaves the
        // current tab alone, which a real click might change.
        const QPoint pos = tabs.tabBar()->tabRect(index).center();
        emit tabs.tabBar()->customContextMenuRequested(pos);
        return entries;
    }

    // A folder below the home, as the system names it.
    QString folder(const QString &name) const
    {
        const QString path = home->path() + "/" + name;
        QDir().mkpath(path);
        // A process reports its folder with links resolved, so the expected path is resolved as
        // well. The folder has to exist by then: canonicalPath() is empty for a missing one.
        return QDir(path).canonicalPath();
    }
    static QString cwdOf(const SessionTabManager &tabs, int index)
    {
        const TerminalSession *session = tabs.sessionAt(index);
        // Without a session the answer is an empty path, so a polled comparison simply goes on
        // waiting.
        return session ? session->terminal()->workingDirectory() : QString();
    }
    // Answers the next rename dialog with `name`, after checking that it offered `offered`.
    static void whenRenaming(const QString &offered, const QString &name)
    {
        // The strings are captured by value because the handler runs after this function has
        // returned.
        whenModalShown([offered, name](QWidget *window) {
            auto *dialog = qobject_cast<QInputDialog *>(window);
            // The tab menu that leads to it comes first.
            if (!dialog) {
                // The first window was the menu, which the handler of menuAt() deals with. This
                // one sets itself up again for the window after it. A double-click opens the
                // dialog directly and skips this step.
                whenRenaming(offered, name);
                return;
            }
            QCOMPARE(dialog->objectName(), QString("renameTabDialog"));
            QCOMPARE(dialog->textValue(), offered);
            dialog->findChild<QLineEdit *>("renameTabEdit")->setText(name);
            // Accepting ends the dialog's loop, so the click or menu call that opened it can
            // return with the name applied.
            dialog->accept();
        });
    }
    static QByteArray describe(const WorkspaceState &state)
    {
        // Used as the message of a failed comparison, which would otherwise not show how the
        // states differ.
        return QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact);
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<Settings> settings;

private slots:
    void init()
    {
        // A fresh home for each test: files such as go, ready and count must not be left over from
        // the one before.
        home = std::make_unique<TestHome>();
        settings = std::make_unique<Settings>();
        // The tabs here run stand-in programs, which count as running ones; the question asked
        // before such a tab closes has tests of its own.
        settings->setValue(SettingKeys::confirmCloseRunning, false);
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
        // -1 is what Qt gives for "no tab", and 0 is just past the end of an empty manager. Both
        // are refused with false.
        QVERIFY(!tabs.closeTab(-1));
        QVERIFY(!tabs.closeTab(0));
    }

    // A new local tab takes the lowest number no open tab has, so two tabs never read "Term 4".
    void numbersTakeTheLowestFree()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
        for (int i = 0; i < 3; ++i)
            tabs.newTerminalTab(sleeper(), QString());
        QCOMPARE(tabTexts(tabs), QStringList({"Term 1", "Term 2", "Term 3"}));
        QCOMPARE(tabs.currentIndex(), 2);
        QVERIFY(tabs.closeTab(1));
        // Two tabs are left, at 0 and 1, so index 2 is the first one past the end.
        QVERIFY(!tabs.closeTab(2));
        QVERIFY(!tabs.closeTab(7));
        tabs.newTerminalTab(sleeper(), QString());
        // Number 2 was free again, but the new tab still goes to the end, so the order of the tabs
        // is not that of their numbers.
        QCOMPARE(tabTexts(tabs), QStringList({"Term 1", "Term 3", "Term 2"}));
        QCOMPARE(tabs.currentTerminal(), tabs.sessionAt(2)->terminal());
        // Three tabs opened, one closed and one opened make five signals; the two refused closings
        // sent none. The fourth belongs to the closing and carries the 2 tabs left.
        QCOMPARE(counts.count(), 5);
        QCOMPARE(counts.at(3).at(0).toInt(), 2);
        // A tab the user named still holds its number.
        tabs.setCustomTitle(0, "mine");
        tabs.newTerminalTab(sleeper(), QString());
        // The renamed tab still holds 1 and the others hold 3 and 2, so the lowest free number is
        // 4.
        QCOMPARE(tabTexts(tabs), QStringList({"mine", "Term 3", "Term 2", "Term 4"}));
    }

    void closeOthersAndCloseAll()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        for (int i = 0; i < 5; ++i)
            tabs.newTerminalTab(sleeper(), QString());
        // The widget identifies the tab, because its index moves from 2 to 0 as the ones before it
        // close.
        QWidget *third = tabs.widget(2);
        QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
        tabs.closeOtherTabs(2);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.widget(0), third);
        QList<int> seen;
        for (const auto &args : counts)
            seen << args.at(0).toInt();
        // The count is announced after each closing, from 4 down to 1, and not once at the end.
        QCOMPARE(seen, QList<int>({4, 3, 2, 1}));

        tabs.newTerminalTab(sleeper(), QString());
        QSignalSpy current(&tabs, &SessionTabManager::currentTerminalChanged);
        tabs.closeAllTabs();
        QCOMPARE(tabs.count(), 0);
        QVERIFY(!current.isEmpty());
        // The last announcement carries a null terminal, so a listener does not keep a pointer to
        // a closed one.
        QVERIFY(!current.last().at(0).value<QTermWidget *>());
    }

    void tabClosesWhenItsProgramEnds()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        const QString marker = home->path() + "/ran-in";
        // The script notes its folder and then waits in read, so the tab stays open until the test
        // sends it a line.
        tabs.newTerminalTab(script("quick", "pwd > " + marker + "; read line"), home->path());
        tabs.newTerminalTab(sleeper(), QString());
        QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), scaledTimeout(20000));
        QCOMPARE(QString::fromUtf8(readFile(marker)).trimmed(), home->path());
        // The ended tab is the one in the background, so closing must find the tab of the program
        // that ended, not the current one.
        tabs.sessionAt(0)->terminal()->sendText("done\n");
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 1, scaledTimeout(20000));
        QCOMPARE(tabs.tabText(0), QString("Term 2"));
        // The spy was made after both tabs had opened, so the closing is the only change it has
        // seen.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), 1);
    }

    void lastTabEndingLeavesManagerEmpty()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        QSignalSpy counts(&tabs, &SessionTabManager::tabCountChanged);
        QTermWidget *term = tabs.newTerminalTab("/bin/sh", QString())->terminal();
        term->sendText("exit\n");
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 0, scaledTimeout(20000));
        // The last tab closes like the others: the manager stays, empty, and reports a count of 0.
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
        // Names with @ stand for files that the test writes itself: this data function runs before
        // init() has made a home to put them in.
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
        QTRY_VERIFY_WITH_TIMEOUT(tabs.isFailed(0), scaledTimeout(20000));
        // The warning sign is put in front of the tab's text. The workspace below must get the
        // title without it, or the sign would come back with the restored tab.
        QCOMPARE(tabs.tabText(0), QString::fromUtf8("\u26A0 Term 1"));
        // The mark is not part of the title the tab comes back with.
        QCOMPARE(WorkspaceTabs::capture(tabs).tabs.value(0).title, QString("Term 1"));
        QTRY_VERIFY_WITH_TIMEOUT(terminalText(term).contains(reason), scaledTimeout(20000));
        // This row's program did start and wrote to its error output. Its own words must stay
        // readable next to the reason.
        if (program.endsWith("fails"))
            QVERIFY(terminalText(term).contains("own words"));
        // Not an SSH tab: nothing to reconnect. Enter closes it.
        QVERIFY(!tabs.reconnect(0));
        // The key goes to the widget that shows the terminal. The program is gone by now, so Enter
        // is taken by the tab and closes it.
        QTest::keyClick(terminalDisplay(term), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 0, scaledTimeout(20000));
    }

    void endingWithSuccessOrAfterUseStillCloses_data()
    {
        QTest::addColumn<QString>("body");
        // Ending at once is no failure by itself: with status 0 the tab closes, while the script
        // above that ended at once with status 3 kept its tab open.
        QTest::newRow("success at once") << "exit 0";
        // A shell left with a failing last command, after being used for a while.
        QTest::newRow("failure after use") << "sleep 1.5; exit 4";
    }
    void endingWithSuccessOrAfterUseStillCloses()
    {
        QFETCH(QString, body);
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.newTerminalTab(script("ends", body), QString());
        // The second row ends with status 4 but only after 1.5 seconds, past the time in which a
        // failing end counts as a failed start, so the tab closes without a message.
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 0, scaledTimeout(20000));
    }

    void localTabIsNamedByItsProgramAndOnlyCurrentTabAnnouncesIt()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        QSignalSpy titles(&tabs, &SessionTabManager::terminalTitleChanged);
        // The shell's printf turns this into the escape sequence that sets a terminal's title. The
        // backslashes are doubled so that they reach the script as written.
        tabs.newTerminalTab(script("t1", "printf '\\033]0;first title\\007'; exec sleep 60"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabToolTip(0), QString("first title"), scaledTimeout(20000));
        QCOMPARE(tabs.tabText(0), QString("first title"));
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.at(0).at(0).toString(), QString("first title"));

        // A tab in the background changes its tooltip but does not announce its title.
        const QString go = home->path() + "/go";
        tabs.newTerminalTab(script("t2", "while [ ! -e " + go +
                                             " ]; do sleep 0.1; done; "
                                             "printf '\\033]0;late title\\007'; exec sleep 60"),
                            QString());
        // A new tab becomes the current one, so the first is brought back before the go file lets
        // the second set its title. Signals from opening and switching are cleared for the same
        // reason.
        tabs.setCurrentIndex(0);
        titles.clear();
        home->writeFile("go", "");
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabToolTip(1), QString("late title"), scaledTimeout(20000));
        // A new title alone is no activity: the tab carries no mark.
        QCOMPARE(tabs.tabText(1), QString("late title"));
        // The tooltip has already shown the late title, so the zero is not just a check made too
        // early.
        QCOMPARE(titles.count(), 0);
    }

    // A tab of several panes is named by the one that has the focus.
    void tabFollowsItsFocusedPane()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        const QString count = home->path() + "/count";
        // Both panes run this same script. Each start adds one to the number in the file, counting
        // a missing file as 0, so the first pane calls itself "pane 1" and the second "pane 2".
        const QString numbered =
            script("numbered", "n=$(($(cat " + count + " 2>/dev/null || echo 0) + 1)); echo $n > " + count +
                                   "; printf '\\033]0;pane %s\\007' $n; exec sleep 60");
        TerminalSession *first = tabs.newTerminalTab(numbered, QString());
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabText(0), QString("pane 1"), scaledTimeout(20000));
        // The new pane takes the focus, so the tab's name changes as soon as that pane has set its
        // title.
        tabs.splitCurrent(Qt::Horizontal);
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabText(0), QString("pane 2"), scaledTimeout(20000));
        tabs.tabAt(0)->focusSession(first);
        QCOMPARE(tabs.tabText(0), QString("pane 1"));
        // A name the user gave holds whichever pane has the focus.
        tabs.setCustomTitle(0, "pair");
        // The focus moves from the first pane to the second. Without the user's name the tab would
        // now read "pane 2" again.
        QVERIFY(tabs.focusNeighbour(TerminalTab::Direction::Right));
        QCOMPARE(tabs.tabText(0), QString("pair"));
    }

    void namesAreShortenedAndShownAsGiven_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        const QString path = "/var/log/services/frontend/current/access.log"; // 46 characters
        QTest::newRow("short") << "logs"
                               << "logs"
                               << "logs";
        // 32 characters is the longest name shown whole.
        QTest::newRow("exactly the length") << QString(32, 'x') << QString(32, 'x') << QString(32, 'x');
        // 16 characters, the ellipsis and the last 15 make 32 again. The tooltip has the full
        // path.
        QTest::newRow("long: cut in the middle")
            << path << path.left(16) + QChar(0x2026) + path.right(15) << path;
        // A tab bar takes a single & as the mark of a shortcut letter and hides it, so it is
        // doubled in the tab's text. The tooltip has no shortcuts and keeps one.
        QTest::newRow("ampersand is no shortcut") << "R&D"
                                                  << "R&&D"
                                                  << "R&D";
        // White space at the ends goes, and a line break inside becomes one blank, so a name from
        // a file cannot break the tab bar's single line.
        QTest::newRow("line break from a file") << "  one\ntwo\t"
                                                << "one two"
                                                << "one two";
        // Qt shows a tooltip that looks like HTML as rich text, so the markup is escaped there.
        // The tab's text is drawn as it is.
        QTest::newRow("markup stays text") << "<b>bold</b>"
                                           << "<b>bold</b>"
                                           << "&lt;b&gt;bold&lt;/b&gt;";
    }
    void namesAreShortenedAndShownAsGiven()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.newTerminalTab(sleeper(), QString());
        tabs.setCustomTitle(0, name);
        QCOMPARE(tabs.tabText(0), text);
        QVERIFY2(tabs.tabToolTip(0).contains(tip), qPrintable(tabs.tabToolTip(0)));
        // The workspace keeps the whole name.
        QCOMPARE(WorkspaceTabs::capture(tabs).tabs.value(0).customTitle, QString(name).simplified());
        // An empty name removes the user's name. The tab has kept its number meanwhile and reads
        // "Term 1" again.
        tabs.setCustomTitle(0, QString());
        QCOMPARE(tabs.tabText(0), QString("Term 1"));
    }

    // A name the user gives wins over the program's titles, comes back with the workspace and,
    // cleared, gives the naming back to the program.
    void renamedTabKeepsItsName()
    {
        const QString go = home->path() + "/go";
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        tabs.newTerminalTab(script("titled", "printf '\\033]0;from program\\007'; while [ ! -e " + go +
                                                 " ]; do sleep 0.1; done; printf '\\033]0;later title\\007';"
                                                 " exec sleep 60"),
                            QString());
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabText(0), QString("from program"), scaledTimeout(20000));
        // Set up before the menu opens. The dialog must offer the name the tab shows now, and the
        // blanks around the answer are cut off.
        whenRenaming("from program", "  build logs ");
        menuAt(tabs, 0, "renameTabMenuAction");
        QCOMPARE(tabs.tabText(0), QString("build logs"));
        home->writeFile("go", "");
        // The later title reaches the tooltip while the tab keeps the user's name, so the
        // program's title is still followed behind it.
        QTRY_VERIFY_WITH_TIMEOUT(tabs.tabToolTip(0).contains("later title"), scaledTimeout(20000));
        QCOMPARE(tabs.tabText(0), QString("build logs"));

        // Taken as offered, a program's title stays the program's.
        tabs.newTerminalTab(script("other", "printf '\\033]0;second\\007'; exec sleep 60"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabText(1), QString("second"), scaledTimeout(20000));
        whenRenaming("second", "second");
        QTest::mouseDClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(1).center());
        // Accepting the offered text unchanged stores no name of the user's. Otherwise a mere look
        // at the dialog would fix the title for good.
        QCOMPARE(WorkspaceTabs::capture(tabs).tabs.value(1).customTitle, QString());

        const WorkspaceState state = WorkspaceTabs::capture(tabs);
        QCOMPARE(state.tabs.value(0).customTitle, QString("build logs"));
        // For a renamed tab the saved title is the name it shows, not the program's "later title".
        QCOMPARE(state.tabs.value(0).title, QString("build logs"));
        // The restored tabs run this shell. A user's own shell might set a title in its prompt and
        // replace the saved one before the check.
        settings->setValue(SettingKeys::shell, "/bin/sh");
        SessionTabManager restored(settings.get(), nullptr);
        restored.resize(800, 400);
        restored.show();
        QVERIFY(WorkspaceTabs::restore(restored, state));
        // The second tab shows the name its program had given it, until its new program names it.
        QCOMPARE(tabTexts(restored), QStringList({"build logs", "second"}));

        // A double-click renames too; an empty name hands the tab back to its program.
        whenRenaming("build logs", "");
        QTest::mouseDClick(restored.tabBar(), Qt::LeftButton, {}, restored.tabBar()->tabRect(0).center());
        // With the name cleared and no title from the new shell yet, the tab falls back to its
        // number.
        QCOMPARE(tabTexts(restored), QStringList({"Term 1", "second"}));
        QCOMPARE(WorkspaceTabs::capture(restored).tabs.value(0).customTitle, QString());
    }

    // Output of a tab in the background marks it until it is visited; a bell marks it too.
    // Each script prints its part after the tab settled, then names itself "done".
    void backgroundTabMarksWhatHappened_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("markActivity");
        QTest::addColumn<bool>("markBell");
        QTest::addColumn<QString>("marks");
        const QString dot = QString::fromUtf8("\u2022 ");
        const QString note = QString::fromUtf8("\u266A ");
        QTest::newRow("prints") << "echo news" << true << true << dot;
        // Two separate writes still give one dot: the mark says that something happened, not how
        // often.
        QTest::newRow("prints, split over writes") << "printf 'n'; printf 'ews'" << true << true << dot;
        QTest::newRow("title only") << "printf '\\033]0;busy\\007'" << true << true << QString();
        // Clearing, moving the cursor, changing the style and an empty line put no visible text on
        // the screen, so there is nothing to mark.
        QTest::newRow("cursor and colours only")
            << "printf '\\033[2J\\033[H\\033[1m\\033[0m\\r\\n'" << true << true << QString();
        QTest::newRow("bell") << "printf '\\007'" << true << true << note;
        // With both marks the bell's comes first.
        QTest::newRow("bell and output") << "printf 'x\\007'" << true << true << note + dot;
        QTest::newRow("activity turned off") << "echo news" << false << true << QString();
        QTest::newRow("bell turned off") << "printf '\\007'" << true << false << QString();
    }
    void backgroundTabMarksWhatHappened()
    {
        QFETCH(QString, body);
        QFETCH(bool, markActivity);
        QFETCH(bool, markBell);
        QFETCH(QString, marks);
        settings->setValue(SettingKeys::markTabActivity, markActivity);
        settings->setValue(SettingKeys::markTabBell, markBell);
        const QString go = home->path() + "/go";
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        // Past the time in which a started program's output counts as its start.
        tabs.newTerminalTab(script("busy", "printf '\\033]0;waiting\\007'; while [ ! -e " + go +
                                               " ]; do sleep 0.1; done; sleep 2; " + body +
                                               "; printf '\\033]0;done\\007'; exec sleep 60"),
                            QString());
        // The script has started and now waits for the go file, so the second tab can be opened in
        // front of it without a race.
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabText(0), QString("waiting"), scaledTimeout(20000));
        tabs.newTerminalTab(sleeper(), QString());
        home->writeFile("go", "");
        // Compared by its end, because marks may stand in front. The script sets "done" after its
        // other output, so whatever that output should mark is marked by now.
        QTRY_VERIFY_WITH_TIMEOUT(tabs.tabText(0).endsWith("done"), scaledTimeout(20000));
        QCOMPARE(tabs.tabText(0), marks + "done");
        QCOMPARE(WorkspaceTabs::capture(tabs).tabs.value(0).title, QString("done"));

        // Visiting clears the marks; the tab in view never gets any.
        tabs.setCurrentIndex(0);
        QCOMPARE(tabs.tabText(0), QString("done"));
        // The x is typed while the tab is in view and the tab is left at once. What it causes
        // there must not put a mark on the tab.
        tabs.sessionAt(0)->terminal()->sendText("x");
        tabs.setCurrentIndex(1);
        QCOMPARE(tabs.tabText(0), QString("done"));
        settings->setValue(SettingKeys::markTabActivity, true);
        settings->setValue(SettingKeys::markTabBell, true);
    }

    // A tab's redraw after its own resize is no news, even when it arrives once the user left.
    void redrawAfterResizeIsNoActivity()
    {
        const QString ready = home->path() + "/ready";
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        // Redraws only once ready: the first layout of the terminal resizes it as well.
        const QString body = "trap '[ -e " + ready +
                             " ] && { sleep 0.3; echo redrawn; "
                             "printf \"\\033]0;redrawn\\007\"; }' WINCH; sleep 2; touch " +
                             ready + "; while :; do sleep 0.1 & wait $!; done";
        QTermWidget *term = tabs.newTerminalTab(script("redraws", body), QString())->terminal();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), scaledTimeout(20000));
        tabs.newTerminalTab(sleeper(), QString());
        const int columns = term->screenColumnsCount();
        // The tab is visited first, so that it is in view when the window's new size reaches it.
        tabs.setCurrentIndex(0);
        tabs.resize(600, 300);
        QTRY_VERIFY_WITH_TIMEOUT(term->screenColumnsCount() != columns, scaledTimeout(20000));
        // Left as soon as the new width is seen, while the script is still in its 0.3 second
        // pause.
        tabs.setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(tabs.tabToolTip(0), QString("redrawn"), scaledTimeout(20000));
        // The title came after the printed text, so that text has arrived too, and the tab still
        // has no dot in front.
        QCOMPARE(tabs.tabText(0), QString("redrawn"));
    }

    // A program learns the size its terminal is shown at when it starts, also in a window not
    // shown yet (a restored workspace) and in a tab behind another: text printed at a guessed
    // width would be cut when the real one arrives.
    void programStartsAtTheShownSize()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(700, 380);
        QList<QTermWidget *> terms;
        for (const QString &name : {QString("front"), QString("behind")}) {
            // stty size prints the lines and then the columns. The result is written under another
            // name and moved into place, so a file that exists is also complete.
            const QString body = "stty size > " + home->path() + "/" + name + ".part; mv " + home->path() +
                                 "/" + name + ".part " + home->path() + "/" + name + "; exec sleep 60";
            terms << tabs.newTerminalTab(script(name, body), QString())->terminal();
        }
        tabs.setCurrentIndex(0);
        const QStringList names{"front", "behind"};
        for (int i = 0; i < names.size(); ++i) {
            const QString path = home->path() + "/" + names[i];
            // Waiting comes before showing: the first program has to write its size with the
            // window still hidden, the second with its tab still behind the other.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), scaledTimeout(20000));
            if (i == 0)
                tabs.show();
            else
                tabs.setCurrentIndex(1);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Read after the terminal was shown, so this is the real size, in the order stty
            // prints it.
            const QString shown =
                QString("%1 %2").arg(terms[i]->screenLinesCount()).arg(terms[i]->screenColumnsCount());
            QCOMPARE(QString::fromLatin1(file.readAll().trimmed()), shown);
        }
    }

    void contextMenuForOneTab()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        tabs.newTerminalTab(sleeper(), home->path());
        // A single tab has no entries for closing others or closing all.
        QCOMPARE(menuAt(tabs, 0), QStringList({"Close", "-", "Rename Tab...", "Duplicate Tab", "-", "New Tab",
                                               "-", "Copy Working Directory"}));
        QCOMPARE(tabs.count(), 1);

        // Emptied first, so that a text left from before cannot pass for the copied folder.
        QApplication::clipboard()->clear();
        menuAt(tabs, 0, "copyWorkingDirectoryMenuAction");
        QCOMPARE(QApplication::clipboard()->text(), home->path());

        // Outside every tab: no menu at all. The request is handled inside the emit (a menu runs
        // its own loop there, until the helper closes it); one opened later would be up by the
        // time a call posted after the request has run.
        const QPoint outside(790, 5);
        // Makes sure that the point near the right edge of the 800 wide window is really beside
        // the tab, or the test would prove nothing.
        QCOMPARE(tabs.tabBar()->tabAt(outside), -1);
        bool shown = false;
        QPointer<QObject> watcher = whenModalShown([&shown](QWidget *popup) {
            shown = true;
            popup->close();
        });
        emit tabs.tabBar()->customContextMenuRequested(outside);
        bool handled = false;
        // Posted calls run in order, so once this one has run, anything the request posted to the
        // manager before it has had its turn.
        QVERIFY(QMetaObject::invokeMethod(
            &tabs, [&handled] { handled = true; }, Qt::QueuedConnection));
        QTRY_VERIFY_WITH_TIMEOUT(handled, scaledTimeout(5000));
        QVERIFY(!shown);
        QVERIFY(!QApplication::activePopupWidget());
        // The watcher has not fired and would catch the next window to open. The QPointer is null
        // if the object is already gone, and deleting null does nothing.
        delete watcher;
    }

    void contextMenuActsOnTheClickedTab()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        for (int i = 0; i < 3; ++i)
            tabs.newTerminalTab(sleeper(), QString());
        // The menu is opened on the middle tab while the third is current, and the check below
        // shows that the current tab stays as it was.
        QCOMPARE(menuAt(tabs, 1),
                 QStringList({"Close", "Close Other Tabs", "-", "Rename Tab...", "Duplicate Tab", "-",
                              "New Tab", "Close All", "-", "Copy Working Directory"}));
        QCOMPARE(tabs.currentIndex(), 2);
        menuAt(tabs, 0, "closeTabMenuAction");
        QCOMPARE(tabTexts(tabs), QStringList({"Term 2", "Term 3"}));
        menuAt(tabs, 1, "newTabMenuAction");
        // Closing the first tab freed number 1. A new tab goes to the end, wherever the menu was
        // opened.
        QCOMPARE(tabTexts(tabs), QStringList({"Term 2", "Term 3", "Term 1"}));
        menuAt(tabs, 1, "closeOtherTabsMenuAction");
        // Index 1 was "Term 3" at that time, so it is the one that stays, although "Term 1" had
        // been opened last.
        QCOMPARE(tabTexts(tabs), QStringList({"Term 3"}));
        // The menu of a single tab has no entry for closing all, so a second tab is needed first.
        tabs.newTerminalTab(sleeper(), QString());
        menuAt(tabs, 0, "closeAllTabsMenuAction");
        QCOMPARE(tabs.count(), 0);
    }

    // The copy runs the same program in the folder the original is in now, right of it.
    void duplicateRunsTheSameProgramInItsFolder()
    {
        const QString there = folder("there");
        const QString marker = home->path() + "/started-in";
        SessionTabManager tabs(settings.get(), nullptr);
        tabs.resize(800, 400);
        tabs.show();
        // Each run adds its folder as a new line, so two equal lines show that both runs started,
        // and where.
        const QString program = script("records", "pwd >> " + marker + "; exec sleep 60");
        tabs.newTerminalTab(program, there);
        tabs.newTerminalTab(sleeper(), QString());
        // The first program must be running before its tab is copied, since the copy takes the
        // folder that program is in.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), scaledTimeout(20000));
        menuAt(tabs, 0, "duplicateTabMenuAction");
        // The copy stands between the two, not at the end like a new tab. Numbers 1 and 2 are
        // taken, so it gets 3.
        QCOMPARE(tabTexts(tabs), QStringList({"Term 1", "Term 3", "Term 2"}));
        QCOMPARE(tabs.currentIndex(), 1);
        QCOMPARE(tabs.sessionAt(1)->localProgram(), program);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readFile(marker)), there + "\n" + there + "\n",
                                  scaledTimeout(20000));
        // A local tab has nothing to reconnect.
        QVERIFY(!tabs.reconnect(1));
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
        // A blank in the name shows that the path is handed on whole and not split into words.
        const QString first = folder("first dir");
        const QString second = folder("second");
        WorkspaceState state;
        {
            // This manager is destroyed at the end of the block, so the state alone carries the
            // tabs over to the second one.
            SessionTabManager tabs(settings.get(), nullptr);
            tabs.newTerminalTab(QString(), first);
            tabs.newTerminalTab(QString(), second);
            tabs.setCurrentIndex(current);
            // The folder is asked from the running shell, which needs a moment to start. A capture
            // before that could miss it.
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, 0), first, scaledTimeout(20000));
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, 1), second, scaledTimeout(20000));
            state = WorkspaceTabs::capture(tabs);
        }
        // Fields not set here keep their defaults. The whole state is compared, so a user's name
        // or a session id that crept in would fail as well.
        WorkspaceState expected;
        expected.tabs.resize(2);
        expected.tabs[0].title = "Term 1";
        expected.tabs[0].cwd = first;
        expected.tabs[1].title = "Term 2";
        expected.tabs[1].cwd = second;
        expected.activeIndex = current;
        QVERIFY2(state == expected, describe(state).constData());

        SessionTabManager restored(settings.get(), nullptr);
        QVERIFY(WorkspaceTabs::restore(restored, state));
        QCOMPARE(tabTexts(restored), QStringList({"Term 1", "Term 2"}));
        QCOMPARE(restored.currentIndex(), current);
        QTRY_COMPARE_WITH_TIMEOUT(cwdOf(restored, 0), first, scaledTimeout(20000));
        QTRY_COMPARE_WITH_TIMEOUT(cwdOf(restored, 1), second, scaledTimeout(20000));
    }

    void noTabSavesNoneAndRestoresNothing()
    {
        SessionTabManager tabs(settings.get(), nullptr);
        const WorkspaceState state = WorkspaceTabs::capture(tabs);
        QVERIFY(state.tabs.isEmpty());
        QCOMPARE(state.activeIndex, -1);
        // An empty state returns false, which tells a caller that it still has to open a first tab
        // if it wants one.
        QVERIFY(!WorkspaceTabs::restore(tabs, state));
        QCOMPARE(tabs.count(), 0);
    }

    // A state as read from a file, with $DIR standing for a folder that exists.
    void restoreWorkspace_data()
    {
        // A column of this type works only because the type is declared to Qt's meta-object system
        // at the top.
        QTest::addColumn<WorkspaceState>("state");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("dirs");

        // Builds a state of `count` tabs without title, folder or session. The index is taken as
        // given, so the rows can pass one that fits no tab.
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
        // Index 7 of two tabs is ignored and not cut down to fit. The tab opened last is current,
        // as with -1.
        QTest::newRow("active index past the tabs") << tabs(2, 7) << two << 1 << none;

        WorkspaceState titled = tabs(1, 0);
        // A shell would run this text if it ever became part of a command. It must come back as a
        // plain title.
        titled.tabs[0].title = "$(rm -rf ~)";
        titled.tabs[0].cwd = "$DIR";
        QTest::newRow("saved title shown as text")
            << titled << QStringList{"$(rm -rf ~)"} << 0 << QStringList{"$DIR"};
        // Names shown before the restart come back in their places, numbers with their tabs;
        // a number another tab took already, or no name, gets the lowest free one.
        auto shown = [&tabs](const QStringList &titles) {
            WorkspaceState state = tabs(titles.size(), 0);
            for (int i = 0; i < titles.size(); ++i)
                state.tabs[i].title = titles.at(i);
            return state;
        };
        // Numbers 4 and 3 stay although 1 and 2 are free: a saved number is kept as long as no
        // other tab has taken it.
        QTest::newRow("names and numbers kept") << shown({"mytitle", "Term 4", "Term 3"})
                                                << QStringList{"mytitle", "Term 4", "Term 3"} << 0 << none;
        // The first tab keeps 2. The second finds it taken and gets 1, the lowest free number, and
        // the one without a title then gets 3.
        QTest::newRow("a number twice, and none")
            << shown({"Term 2", "Term 2", ""}) << QStringList{"Term 2", "Term 1", "Term 3"} << 0 << none;
        WorkspaceState named = tabs(2, 0);
        named.tabs[1].customTitle = "$(rm -rf ~)";
        QTest::newRow("user's name restored as text")
            << named << QStringList{"Term 1", "$(rm -rf ~)"} << 0 << none;
        // The manager is made without a session store, so the id cannot be looked up. The tab
        // opens as a local one in the saved folder.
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
        // The folder exists only now, since the rows were built before init() made the home. The
        // change is to this row's own copy of the state.
        for (WorkspaceState::Tab &tab : state.tabs)
            tab.cwd.replace("$DIR", dir);
        SessionTabManager tabs(settings.get(), nullptr);
        QVERIFY(WorkspaceTabs::restore(tabs, state));
        QCOMPARE(tabTexts(tabs), texts);
        QCOMPARE(tabs.currentIndex(), current);
        // A new tab takes a number none of the restored ones shows.
        tabs.newTerminalTab(QString(), QString());
        // Numbers that came from saved titles must count as taken too, or the new tab could read
        // the same as a restored one.
        QVERIFY(!texts.contains(tabs.tabText(tabs.count() - 1)));
        // Only rows that list folders are checked here, and the list may be shorter than the tabs.
        for (int i = 0; i < dirs.size(); ++i)
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, i), QString(dirs.at(i)).replace("$DIR", dir),
                                      scaledTimeout(20000));
    }
};

// Real widgets, menus and the clipboard need a full application object, which this main() creates
// before it runs the tests.
QTEST_MAIN(TestSessionTabManager)
#include "tst_sessiontabmanager.moc"
