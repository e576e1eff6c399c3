// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The least a terminal program on our widget can be: terminals in tabs with Kelvora's default
// font, cursor and a given scrollback, and nothing around them. Ctrl+Shift+T opens another tab.
// bench/side_by_side.sh measures Kelvora against it.
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

#include <qtermwidget.h>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("baseline-terminal"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption historyOption(QStringLiteral("history"), QStringLiteral("Scrollback lines"),
                                           QStringLiteral("lines"), QStringLiteral("10000"));
    const QCommandLineOption executeOption({QStringLiteral("e"), QStringLiteral("execute")},
                                           QStringLiteral("Program of the first terminal"),
                                           QStringLiteral("program"));
    const QCommandLineOption steadyOption(QStringLiteral("steady-cursor"),
                                          QStringLiteral("A cursor that does not blink"));
    parser.addOptions({historyOption, executeOption, steadyOption});
    parser.process(app);
    const int history = parser.value(historyOption).toInt();
    const bool blink = !parser.isSet(steadyOption);

    QTabWidget tabs;
    auto addTerminal = [&tabs, history, blink](const QString &program) {
        auto *terminal = new QTermWidget(0);
        terminal->setTerminalFont(QFont(QStringLiteral("Monospace"), 11));
        terminal->setHistorySize(history);
        // Kelvora's cursor blinks by default; so does this one, or idle time would compare a
        // blinking cursor with a still one. The latency bench wants it still: a blink is a frame
        // no key caused.
        terminal->setBlinkingCursor(blink);
        terminal->setShellProgram(program.isEmpty() ? qEnvironmentVariable("SHELL", "/bin/sh") : program);
        terminal->startShellProgram();
        tabs.setCurrentIndex(tabs.addTab(terminal, QString::number(tabs.count() + 1)));
        terminal->setFocus();
    };
    addTerminal(parser.value(executeOption));
    const QShortcut newTab(QKeySequence(QStringLiteral("Ctrl+Shift+T")), &tabs,
                           [&addTerminal] { addTerminal(QString()); });

    tabs.setWindowTitle(QStringLiteral("baseline-terminal"));
    // The terminal of Kelvora's first window, whose 900 x 600 also hold the sidebar, menus, tool
    // bar and status bar: 72 x 26 characters with the default font, here as there. The same
    // width matters: text that wraps in one and not in the other is not the same work.
    tabs.resize(662, 510);
    tabs.show();
    return app.exec();
}
