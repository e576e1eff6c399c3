// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>

class QTermWidget;
class QTimer;
class QWidget;

// Tells assistive technology what changed on a terminal's screen as output arrives and keys
// are typed: the text that went and came, and where the cursor went. Output comes in bursts,
// so the screen is read once a burst settles, and only while assistive technology listens.
class TerminalScreenWatch : public QObject
{
    Q_OBJECT
public:
    // Watches `terminal`; its events are those of `display` (the widget its interface is on).
    TerminalScreenWatch(QTermWidget *terminal, QWidget *display);

    // Reads the screen now and announces what differs from the last reading.
    void check();

private:
    QTermWidget *terminal;
    QWidget *display;
    QTimer *settle;
    QString lastText;
    int lastCursor = -1;
};
