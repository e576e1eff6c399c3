// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "windowtest.h"

#include <QTest>

#include <qtermwidget.h>

#include "terminal/sessiontabmanager.h"
#include "terminaltest.h"

WindowFixture::WindowFixture()
{
    registerBuiltColorSchemes();
    settings.reset(new Settings);
    window.reset(new MainWindow(settings.data(), QStringLiteral("2.2.0")));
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
    return window->tabs()->newTerminalTab(program, QString());
}
