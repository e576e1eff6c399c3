// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include "startup/instanceprotocol.h"

class MainWindow;
class NoticeBox;

// Carries out a later launch's request in the running window: its command line is checked as
// at start, with the same messages (shown by the window), then the tabs it asks for open,
// a new local tab when it asks for none, and the window comes to the front. A refused request's
// error goes to one reused box that never blocks the window, however many follow.
class LaunchRequests
{
public:
    explicit LaunchRequests(MainWindow *window);

    InstanceReply handle(const InstanceRequest &request);

private:
    void bringToFront(const QByteArray &activationToken);
    void showError(const QString &message, const QByteArray &activationToken);

    MainWindow *window;
    NoticeBox *errors;
};
