// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Tabs whose program is ssh, started for a saved or typed session.
#include "terminal/sessiontabmanager.h"

#include <qtermwidget.h>

#include "settings/settings.h"
#include "ssh/sshsession.h"

QTermWidget *SessionTabManager::openSshTab(const SSHSession &session, const QString &title)
{
    QTermWidget *terminal = createTerminal();
    const QString defaultKey =
        settings->value(QStringLiteral("default_ssh_identity_file"), QString()).toString();
    // The remote command travels only inside the argument vector; nothing is typed into the
    // terminal, and no shell ever parses the session's fields.
    terminal->setShellProgram(QStringLiteral("ssh"));
    terminal->setArgs(session.sshArguments(defaultKey));
    terminal->startShellProgram();
    ++counter;
    terminal->setProperty("sshSessionId", session.id);
    addTerminalTab(terminal, title.isEmpty() ? session.displayName() : title);
    return terminal;
}
