// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>

// Brings a window to the front on X11 on behalf of a launch that found Kelvora running, with
// the launcher's startup id ("…_TIME<timestamp>"): the window manager is asked to activate
// the window with the time of the user's click, which focus-stealing prevention accepts where
// the running program's own older time would not, and the launcher's startup notification
// (the busy cursor) is ended. Uses the X library the platform has loaded already; does
// nothing when it has not (another platform).
class X11Activation
{
public:
    // A null window only ends the notification.
    static void activate(unsigned long window, const QByteArray &startupId);
};
