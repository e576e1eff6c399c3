// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <qtermwidget.h>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "support/testprofile.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"

// The four status fields and the window title, with real terminals.
class TestStatusBar : public QObject
{
    Q_OBJECT

private:
    // Made anew for each test. Models and windows are built on its settings through a raw pointer,
    // so it has to outlive them.
    std::unique_ptr<TestProfile> profile;

    // Looks the label up by object name anywhere below the window. The result is used unchecked,
    // so the name must belong to an existing QLabel.
    static QString label(const MainWindow &window, const char *name)
    {
        return window.findChild<QLabel *>(name)->text();
    }
    // The order is fixed: ssh, size, shell, folder. Expected lists must follow it.
    static QStringList labels(const MainWindow &window)
    {
        return {label(window, "sshLabel"), label(window, "sizeLabel"), label(window, "shellLabel"),
                label(window, "cwdLabel")};
    }
    // Columns first, then lines, in the form the size field uses: 80 columns and 40 lines give
    // "80x40".
    static QString sizeOf(QTermWidget *term)
    {
        return QString("%1x%2").arg(term->screenColumnsCount()).arg(term->screenLinesCount());
    }

private slots:
    void init() { profile = std::make_unique<TestProfile>(); }
    // Runs after the test function has returned, also when a check failed, so its local window and
    // model are already destroyed when the settings go.
    void cleanup() { profile.reset(); }

    void localTabAndNoTab()
    {
        const QString dir = profile->home.path();
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        window.tabs()->newTerminalTab(QString(), dir);
        QTermWidget *term = window.tabs()->currentTerminal();
        // The shell starts asynchronously, hence the wait. The path is compared in canonical form
        // because the home folder may be reached through a symbolic link.
        QTRY_COMPARE_WITH_TIMEOUT(term->workingDirectory(), QDir(dir).canonicalPath(), scaledTimeout(20000));
        // The comma expression refreshes the bar before each reading, so every retry sees current
        // values without relying on the timer. The extra parentheses keep the comma from splitting
        // the macro's arguments.
        QTRY_COMPARE_WITH_TIMEOUT((refreshStatusBar(window), label(window, "shellLabel")), QString("sh"),
                                  scaledTimeout(20000));
        QCOMPARE(labels(window), QStringList({QString(), sizeOf(term), "sh", QDir(dir).canonicalPath()}));
        // Comparing with the terminal alone would also pass for "0x0"; the pattern demands two
        // non-zero numbers.
        QVERIFY2(QRegularExpression("^[1-9][0-9]*x[1-9][0-9]*$").match(label(window, "sizeLabel")).hasMatch(),
                 qPrintable(label(window, "sizeLabel")));

        // The program field names what has the terminal now: a command the shell runs.
        term->sendText("sleep 30\n");
        QTRY_COMPARE_WITH_TIMEOUT((refreshStatusBar(window), label(window, "shellLabel")), QString("sleep"),
                                  scaledTimeout(20000));
        // Character 3 is Ctrl+C: the terminal interrupts the foreground sleep, and the shell is in
        // front again.
        term->sendText(QString(QChar(3)));
        QTRY_COMPARE_WITH_TIMEOUT((refreshStatusBar(window), label(window, "shellLabel")), QString("sh"),
                                  scaledTimeout(20000));
        // A tab's own program, shell or not, and an SSH pane's ssh are named as well.
        window.tabs()->newTerminalTab("/bin/cat", dir);
        QTRY_COMPARE_WITH_TIMEOUT((refreshStatusBar(window), label(window, "shellLabel")), QString("cat"),
                                  scaledTimeout(20000));
        window.tabs()->setCurrentIndex(0);
        refreshStatusBar(window);
        QCOMPARE(label(window, "shellLabel"), QString("sh"));
        window.tabs()->closeTab(1);

        // Tab 0 is the only one left here, and the checks below expect index -1 to have closed it.
        window.tabs()->closeTab(-1);
        refreshStatusBar(window);
        QCOMPARE(labels(window), QStringList({QString(), QString(), QString(), QString()}));
        QCOMPARE(window.windowTitle(), QString("Kelvora"));
    }

    void sizeFollowsOnTheNextTick()
    {
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        window.tabs()->newTerminalTab(QString(), QString());
        QTermWidget *term = window.tabs()->currentTerminal();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Wait for the first layout to settle; otherwise a late initial change could pass for the
        // effect of the resize below.
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "sizeLabel"), sizeOf(term), scaledTimeout(10000));
        const QString before = sizeOf(term);
        window.resize(500, 300);
        // Without this wait the next check could pass at once, with label and terminal both still
        // at the old size.
        QTRY_VERIFY_WITH_TIMEOUT(sizeOf(term) != before, scaledTimeout(10000));
        // Nothing calls updateStatusBar here: the status timer picks the new size up.
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "sizeLabel"), sizeOf(term), scaledTimeout(10000));
    }

    // A new pane, laid out only after it became current, shows its own size at once, not the
    // size a terminal has before it is laid out; nor does it wait for the status timer.
    void sizeOfANewPane()
    {
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        // With the timer stopped, only an update caused by the pane's own layout can correct the
        // label.
        window.findChild<QTimer *>("statusTimer")->stop();
        window.tabs()->newTerminalTab(QString(), QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "sizeLabel"), sizeOf(window.tabs()->currentTerminal()),
                                  scaledTimeout(10000));
        const QString whole = label(window, "sizeLabel");
        windowAction(window, "splitRightAction")->trigger();
        // Fetched after the split, which makes the new pane the current one.
        QTermWidget *pane = window.tabs()->currentTerminal();
        // Neither the size before layout nor that of the undivided terminal: only then has the
        // pane its real share.
        QTRY_VERIFY_WITH_TIMEOUT(sizeOf(pane) != "80x40" && sizeOf(pane) != whole, scaledTimeout(10000));
        QTRY_COMPARE_WITH_TIMEOUT(label(window, "sizeLabel"), sizeOf(pane), scaledTimeout(10000));
    }

    void titleFollowsTerminalTitle()
    {
        ProgramModel model(&profile->settings, "2.2.0");
        MainWindow window(model.windowModel());
        window.tabs()->newTerminalTab(QString(), QString());
        window.tabs()->newTerminalTab(QString(), QString());
        QCOMPARE(window.windowTitle(), QString("Kelvora - Term 2"));
        // The doubled backslashes leave the escapes to the shell's printf, which emits ESC
        // ]0;build log BEL, the sequence that sets a terminal's title.
        window.tabs()->currentTerminal()->sendText("printf '\\033]0;%s\\007' 'build log'\n");
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QString("Kelvora - build log"), scaledTimeout(20000));
        // Another tab current: its name, not the last title a program set.
        window.tabs()->setCurrentIndex(0);
        QCOMPARE(window.windowTitle(), QString("Kelvora - Term 1"));
        // Nothing is printed again, so the tab must have kept the title its program set.
        window.tabs()->setCurrentIndex(1);
        QCOMPARE(window.windowTitle(), QString("Kelvora - build log"));
        window.tabs()->closeTab(1);
        QCOMPARE(window.windowTitle(), QString("Kelvora - Term 1"));
    }
};

// Supplies main() with an application object and runs the private slots. The moc include after it
// is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
