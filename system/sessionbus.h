// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

// The user's D-Bus session bus, as far as Kelvora may use it. Without one, the D-Bus libraries
// would start a bus of their own over X11 at the first call ("autolaunch"), and with it the
// keyring daemon, a system prompter and the accessibility bus, all outliving Kelvora.
namespace SessionBus {

// Whether a session bus is named (DBUS_SESSION_BUS_ADDRESS, other than "disabled:") or waits
// at $XDG_RUNTIME_DIR/bus; nothing is connected to find out.
bool isReachable();

// Without a reachable bus, sets DBUS_SESSION_BUS_ADDRESS to "disabled:" in this process, so
// that no library started here launches one. Call first thing in main(), before any thread.
void preventAutolaunch();

// The environment entry preventAutolaunch() set, which programs started in the terminals do
// not get (their environment is the user's; the terminal's guard unsets it); empty when it set
// none.
QString ownEntry();

} // namespace SessionBus
