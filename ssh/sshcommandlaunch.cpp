// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshcommandlaunch.h"

SSHLaunch sshCommandLaunch(const SSHSession &destination, const SSHLaunchDefaults &defaults,
                           const SSHConfig &userConfig, const QString &command)
{
    SSHSession session = destination;
    session.startupCommand = command;
    SSHLaunchDefaults quiet = defaults;
    quiet.withoutForwards = true;
    quiet.withoutTerminal = true;
    SSHLaunch launch = sshLaunch(session, quiet, userConfig);
    // A terminal would have a command wait for input that never comes; -T also overrides a
    // RequestTTY of the user's configuration.
    launch.arguments =
        QStringList{QStringLiteral("-T"), QStringLiteral("-o"), QStringLiteral("BatchMode=yes")} +
        launch.arguments;
    return launch;
}
