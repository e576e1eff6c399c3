// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QStatusBar;
class QTimer;
class SessionTabManager;
class SSHSessionStore;

// The status bar's permanent fields for the current terminal: its SSH session and route, its
// size, the program in its foreground and the working directory (for an SSH tab: "ssh" and
// the address it went to), refreshed every two seconds; the size also as soon as the terminal
// takes its place (a new pane or a restored tab is laid out only after it became current).
class StatusBarController : public QObject
{
    Q_OBJECT
public:
    // Adds the four fields to `bar`, left to right.
    StatusBarController(SessionTabManager *tabs, SSHSessionStore *store, QStatusBar *bar);

public slots:
    // Shows the current terminal's fields now.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSize();

    SessionTabManager *tabs;
    SSHSessionStore *store;
    QLabel *sshLabel = nullptr;
    QLabel *sizeLabel = nullptr;
    QLabel *shellLabel = nullptr;
    QLabel *cwdLabel = nullptr;
    QTimer *timer = nullptr;
    QPointer<QWidget> watchedDisplay; // the current terminal's screen, whose resizes are followed
};
