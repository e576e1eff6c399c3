// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include "ssh/sshlaunch.h"

// What ssh runs to carry out one command on a destination without anyone at the keyboard:
// the same connection as sshLaunch gives a terminal (so a shared connection is used where
// one is open), in batch mode (no question is ever asked: a host that wants a password
// fails), without a terminal and without the session's forwards, which an open pane of it
// may hold. `command` is one argument of ssh, for the remote shell to run; no local shell
// ever parses it.
SSHLaunch sshCommandLaunch(const SSHSession &destination, const SSHLaunchDefaults &defaults,
                           const SSHConfig &userConfig, const QString &command);
