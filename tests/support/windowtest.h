// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QScopedPointer>
#include <QString>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "modaltest.h"
#include "testenv.h"

class QAction;
class QTermWidget;

// The window's menu or tool-bar action with this object name; the test stops when there is none.
QAction *windowAction(const QWidget &window, const char *name);
// Shows the current terminal's fields in the window's status bar now, without waiting for its
// timer; the test stops when the window has no status bar fields.
void refreshStatusBar(const QWidget &window);

// A main window over a private home and fresh settings, shown and active, with no tab yet.
struct WindowFixture
{
    WindowFixture();
    ~WindowFixture();

    // Opens a local tab running `program` and returns its terminal.
    QTermWidget *openTab(const QString &program = QString());

    TestHome home;
    QScopedPointer<Settings> settings;
    QScopedPointer<ProgramModel> model;
    QScopedPointer<MainWindow> window;
    bool active = false; // whether the window became active in time
};
