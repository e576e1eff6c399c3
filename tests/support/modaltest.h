// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// Answering the boxes and choosers the code under test opens, as a user would.

// Runs `action` once the next modal dialog, message box or popup menu is shown, e.g. to press
// a button. Call it before the code that opens the box. The returned watcher stops by itself
// after the action or the timeout; delete it to stop it earlier.
QObject *whenModalShown(const std::function<void(QWidget *)> &action, int timeoutMs = 30000);

// What a file chooser showed.
struct FileChooserSeen
{
    QString title;
    QString folder;
};
// Once the next file chooser is up: records it in `seen`, then types `path` into it and
// accepts, as a user would, or cancels when `path` is empty. Any other modal window is closed.
void whenFileChooserShown(FileChooserSeen *seen, const QString &path);

// Presses the button with the given text (e.g. "&Yes", "OK") on a message box or dialog.
bool pressButton(QWidget *box, const QString &text);
