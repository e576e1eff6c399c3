// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "windowtest.h"

#include <QAction>
#include <QTest>

#include <qtermwidget.h>

#include "mainwindow/statusbarcontroller.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"
#include "terminaltest.h"

// Finds parts of a main window for tests and builds the fixture that owns one. The lookups search
// the whole object tree under the window and end the run through qFatal, so callers never check
// for null. The fixture builds settings, then the model, then the window, each from the one
// before.
QAction *windowAction(const QWidget &window, const char *name)
{
    auto *action = window.findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("no action named %s", name);
    return action;
}

void refreshStatusBar(const QWidget &window)
{
    auto *fields = window.findChild<StatusBarController *>();
    if (!fields)
        qFatal("no status bar fields");
    fields->refresh();
}

WindowFixture::WindowFixture()
{
    registerBuiltColorSchemes();
    settings.reset(new Settings);
    model.reset(new ProgramModel(settings.data(), QStringLiteral("2.2.0")));
    window.reset(new MainWindow(model->windowModel()));
    window->show();
    window->activateWindow(); // there may be no window manager to do it
    active = QTest::qWaitForWindowActive(window.data());
}

WindowFixture::~WindowFixture()
{
    // Tabs close while the window, model and settings still exist; the members then go in reverse
    // order of declaration, home last.
    window->tabs()->closeAllTabs();
    window.reset();
}

QTermWidget *WindowFixture::openTab(const QString &program)
{
    return window->tabs()->newTerminalTab(program, QString())->terminal();
}
