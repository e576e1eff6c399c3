// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

#include "ssh/sshsession.h"

class SSHConfig;

// What a terminal needs to start ssh for a destination.
struct SSHLaunch
{
    QString program = QStringLiteral("ssh");
    QStringList arguments;   // without the program name
    QStringList environment; // extra "NAME=value" entries ssh needs (may be empty)
};

// The Preferences' values that stand in where a session sets none (0: ssh's own).
struct SSHLaunchDefaults
{
    QString identityFile;
    int connectTimeout = 0;
    int serverAliveInterval = 0;
};

// The one place that decides what ssh runs for a saved session or a typed destination.
// A "password" session offers no keys; a "key" session with its own identity file offers only
// that one. An imported session connects through its alias while `userConfig` (the parsed
// ~/.ssh/config) still names it, else by its address. Nothing a session holds ever becomes an
// option of ssh it did not mean.
SSHLaunch sshLaunch(const SSHSession &destination, const SSHLaunchDefaults &defaults,
                    const SSHConfig &userConfig);
