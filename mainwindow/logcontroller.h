// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

class NoticeBox;
class QWidget;

// What the window does for the session logs beyond a pane's own start and stop: says when a
// log cannot be made or written (the terminal goes on), and opens the logs' folder.
class LogController : public QObject
{
    Q_OBJECT
public:
    explicit LogController(QWidget *window);

    // Opens the folder of all logs in the desktop's file manager, making it first.
    void openLogFolder();

private:
    QWidget *window;
    NoticeBox *notice;
};
