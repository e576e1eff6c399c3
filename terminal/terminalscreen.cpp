// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminalscreen.h"

#include <qtermwidget.h>

namespace {

// Keeps the user's selection across a reading and puts it back, or none when there was none.
class KeptSelection
{
public:
    explicit KeptSelection(QTermWidget *terminal) : terminal(terminal)
    {
        had = !terminal->selectedText(false).isEmpty();
        terminal->getSelectionStart(startRow, startColumn);
        terminal->getSelectionEnd(endRow, endColumn);
    }
    ~KeptSelection()
    {
        if (had) {
            terminal->setSelectionStart(startRow, startColumn);
            terminal->setSelectionEnd(endRow, endColumn);
        } else {
            clear(terminal);
        }
    }
    // A start before the first cell is no selection at all.
    static void clear(QTermWidget *terminal) { terminal->setSelectionStart(0, -1); }

private:
    QTermWidget *terminal;
    bool had = false;
    int startRow = 0, startColumn = 0, endRow = 0, endColumn = 0;
};

} // namespace

namespace TerminalScreen {

QStringList lines(QTermWidget *terminal)
{
    const KeptSelection kept(terminal);
    // Selections count lines from the oldest of the history; the screen is the newest ones.
    const int first = terminal->historyLinesCount();
    const int columns = terminal->screenColumnsCount();
    QStringList result;
    for (int row = 0; row < terminal->screenLinesCount(); ++row) {
        terminal->setSelectionStart(first + row, 0);
        terminal->setSelectionEnd(first + row, columns - 1);
        QString line = terminal->selectedText(false);
        while (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        result << line;
    }
    return result;
}

QPoint cursor(QTermWidget *terminal)
{
    const KeptSelection kept(terminal);
    // Without a selection the widget answers with the cursor, each coordinate moved on by the
    // history's length.
    KeptSelection::clear(terminal);
    int row = 0, column = 0;
    terminal->getSelectionStart(row, column);
    const int history = terminal->historyLinesCount();
    return QPoint(qMax(0, column - history), qMax(0, row - history));
}

QString text(QTermWidget *terminal, int *cursorOffset)
{
    QStringList shown = lines(terminal);
    const QPoint at = cursor(terminal);
    int offset = 0;
    for (int row = 0; row < shown.size(); ++row) {
        if (row == at.y()) {
            // The spaces typed last count: the cursor stands after them.
            if (shown[row].size() < at.x())
                shown[row] = shown[row].leftJustified(at.x(), QLatin1Char(' '));
            offset += at.x();
            break;
        }
        offset += shown[row].size() + 1;
    }
    if (cursorOffset)
        *cursorOffset = offset;
    return shown.join(QLatin1Char('\n'));
}

} // namespace TerminalScreen
