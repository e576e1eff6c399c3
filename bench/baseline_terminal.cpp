// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The least a terminal program on our widget can be: terminals in tabs with Kelvora's default
// font and a given scrollback, and nothing around them. Ctrl+Shift+T opens another tab.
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
    parser.addOptions({historyOption, executeOption});
    parser.process(app);
    const int history = parser.value(historyOption).toInt();

    QTabWidget tabs;
    auto addTerminal = [&tabs, history](const QString &program) {
        auto *terminal = new QTermWidget(0);
        terminal->setTerminalFont(QFont(QStringLiteral("Monospace"), 11));
        terminal->setHistorySize(history);
        terminal->setShellProgram(program.isEmpty() ? qEnvironmentVariable("SHELL", "/bin/sh") : program);
        terminal->startShellProgram();
        tabs.setCurrentIndex(tabs.addTab(terminal, QString::number(tabs.count() + 1)));
        terminal->setFocus();
    };
    addTerminal(parser.value(executeOption));
    const QShortcut newTab(QKeySequence(QStringLiteral("Ctrl+Shift+T")), &tabs,
                           [&addTerminal] { addTerminal(QString()); });

    tabs.setWindowTitle(QStringLiteral("baseline-terminal"));
    // About the terminal area of Kelvora's first window (900 x 600 less menus, tool and status bar).
    tabs.resize(900, 510);
    tabs.show();
    return app.exec();
}
