// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAccessible>
#include <QTabBar>
#include <QtTest>

#include <qtermwidget.h>

#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalscreen.h"

// A terminal as assistive technology reads it: a terminal named after its tab, whose text is
// what its screen shows, with the caret at the cursor; and the widgets around it that only
// pass the focus on do not claim it.
class TestTerminalAccessible : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        fixture.reset(new WindowFixture);
        QVERIFY(fixture->active);
    }
    void cleanup() { fixture.reset(); }

    void screenTextAndCursor()
    {
        QTermWidget *terminal = fixture->openTab(QStringLiteral("/bin/sh"));
        terminal->sendText(QStringLiteral("clear; printf 'first line\\nsecond\\n> typed'; read x\n"));
        QTRY_VERIFY_WITH_TIMEOUT(TerminalScreen::lines(terminal).contains(QStringLiteral("> typed")),
                                 scaledTimeout(20000));
        const QStringList lines = TerminalScreen::lines(terminal);
        QCOMPARE(lines.size(), terminal->screenLinesCount());
        const int row = lines.indexOf(QStringLiteral("second"));
        QVERIFY2(row > 0 && lines.at(row - 1) == QStringLiteral("first line"), qPrintable(lines.join('|')));
        QCOMPARE(TerminalScreen::cursor(terminal), QPoint(7, row + 1));

        // A user's selection outlives a reading; so does having none.
        terminal->setSelectionStart(row, 0);
        terminal->setSelectionEnd(row, 5);
        const QString selected = terminal->selectedText(false);
        QCOMPARE(selected, QStringLiteral("second"));
        int offset = -1;
        const QString text = TerminalScreen::text(terminal, &offset);
        QCOMPARE(terminal->selectedText(false), selected);
        QVERIFY(text.mid(0, offset).endsWith(QStringLiteral("second\n> typed")));
        terminal->setSelectionStart(0, -1);
        TerminalScreen::text(terminal);
        QCOMPARE(terminal->selectedText(false), QString());
    }

    // What the accessibility bridge asks of the terminal's display, the widget with the focus.
    void terminalInterface()
    {
        QTermWidget *terminal = fixture->openTab(QStringLiteral("/bin/sh"));
        fixture->window->tabs()->setCustomTitle(0, QStringLiteral("build"));
        terminal->sendText(QStringLiteral("echo kelvora-marker\n"));
        QWidget *display = terminalDisplay(terminal);
        QTRY_VERIFY_WITH_TIMEOUT(display->hasFocus(), scaledTimeout(10000));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(display);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Terminal);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("build"));
        QVERIFY(face->state().focused);
        QAccessibleTextInterface *text = face->textInterface();
        QVERIFY(text);
        QTRY_COMPARE_WITH_TIMEOUT(
            text->text(0, text->characterCount()).count(QStringLiteral("kelvora-marker")), 2,
            scaledTimeout(20000));
        // The caret stands after the new prompt.
        const QString all = text->text(0, text->characterCount());
        const int caret = text->cursorPosition();
        QVERIFY2(caret > all.lastIndexOf(QStringLiteral("kelvora-marker")), qPrintable(all));
        QVERIFY(all.mid(caret).trimmed().isEmpty());

        // Only the display has the focus, not the plain widgets that pass it on to it.
        int focused = 0;
        for (QWidget *widget = display; widget; widget = widget->parentWidget()) {
            QAccessibleInterface *each = QAccessible::queryAccessibleInterface(widget);
            focused += each && each->state().focused ? 1 : 0;
        }
        QCOMPARE(focused, 1);

        // The current tab is selected, and focused only while the tab bar has the focus.
        QTabBar *bar = fixture->window->tabs()->tabBar();
        QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(bar)->child(0);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("build"));
        QVERIFY(tab->state().selected);
        QVERIFY(!tab->state().focused);
        bar->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(tab->state().focused, scaledTimeout(10000));
        QVERIFY(!face->state().focused);
    }

private:
    QScopedPointer<WindowFixture> fixture;
};

QTEST_MAIN(TestTerminalAccessible)
#include "tst_terminalaccessible.moc"
