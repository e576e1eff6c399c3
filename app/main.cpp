// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>
#include <QTimer>

#include <qtermwidget.h>

#include "app/splashscreen.h"
#include "buildconfig.h"
#include "mainwindow/mainwindow.h"
#include "settings/colorschemes.h"
#include "settings/settings.h"
#include "terminal/sessiontabmanager.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));
    // Lets the desktop match windows to the installed desktop entry (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmark.Kelvora"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Only the main window's own close ends Kelvora. Otherwise a tab whose program ends while
    // the splash is the only window on screen (an offline host in the restored workspace)
    // counts as the last window closing, and the program quits before it was ever seen.
    QApplication::setQuitOnLastWindowClosed(false);

    QIcon icon;
    const QString installedIcon = QStringLiteral(KELVORA_INSTALL_DIR "/resources/Kelvora.svg");
    if (QFile::exists(QStringLiteral(":/resources/Kelvora.svg")))
        icon = QIcon(QStringLiteral(":/resources/Kelvora.svg"));
    else if (QFile::exists(installedIcon))
        icon = QIcon(installedIcon);
    QApplication::setWindowIcon(icon);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kelvora - Terminal Emulator"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption executeOption({QStringLiteral("e"), QStringLiteral("execute")},
                                           QStringLiteral("Shell to execute"), QStringLiteral("shell"));
    const QCommandLineOption directoryOption({QStringLiteral("d"), QStringLiteral("directory")},
                                             QStringLiteral("Starting directory"), QStringLiteral("path"));
    const QCommandLineOption newOption({QStringLiteral("n"), QStringLiteral("new")},
                                       QStringLiteral("Start fresh, ignore saved session"));
    parser.addOption(executeOption);
    parser.addOption(directoryOption);
    parser.addOption(newOption);
    parser.process(app);

    // Colour schemes are registered here, before any terminal exists.
    registerColorSchemeDirectory();

    // The splash screen is shown here.
    SplashScreen splash(QStringLiteral(KELVORA_VERSION));
    splash.show();
    splash.setMessage(QStringLiteral("Loading settings..."));
    QCoreApplication::processEvents();

    Settings settings;

    splash.setMessage(QStringLiteral("Initializing..."));
    QCoreApplication::processEvents();

    MainWindow window(&settings, QStringLiteral(KELVORA_VERSION));
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    bool restored = false;
    if (!parser.isSet(newOption)) {
        splash.setMessage(QStringLiteral("Restoring session..."));
        QCoreApplication::processEvents();
        restored = window.restoreWorkspace();
    }

    const QString shell = parser.value(executeOption);
    const QString directory = parser.value(directoryOption);
    if (!restored || window.tabs()->count() == 0)
        window.openInitialTab(shell, directory);

    splash.setMessage(QStringLiteral("Ready"));

    QTimer::singleShot(2500, &app, [&window, &splash] {
        window.show();
        splash.close();
        if (QTermWidget *term = window.tabs()->currentTerminal())
            term->setFocus(Qt::OtherFocusReason);
    });

    return app.exec();
}
