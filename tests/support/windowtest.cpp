// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "windowtest.h"

#include <QAction>
#include <QTest>

#include <qtermwidget.h>

#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"
#include "terminaltest.h"

QAction *windowAction(const QWidget &window, const char *name)
{
    auto *action = window.findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("no action named %s", name);
    return action;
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
    window->tabs()->closeAllTabs();
    window.reset();
}

QTermWidget *WindowFixture::openTab(const QString &program)
{
    return window->tabs()->newTerminalTab(program, QString())->terminal();
}
