// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Tabs whose program is ssh, started for a saved or typed session.
#include "terminal/sessiontabmanager.h"

#include <QProcess>

#include <qtermwidget.h>

#include "secrets/secretprompter.h"
#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "terminal/programguard.h"
#include "terminal/terminalsetup.h"

QTermWidget *SessionTabManager::openSshTab(const SSHSession &session, const QString &title)
{
    QTermWidget *terminal = createTerminal();
    // ssh asks for passwords and passphrases through Kelvora, which may answer from the keyring.
    if (secretPrompter) {
        const QStringList askpass =
            secretPrompter->environmentFor(terminal, session.id, session.displayName());
        if (!askpass.isEmpty())
            terminal->setEnvironment(terminalEnvironment(QProcess::systemEnvironment()) + askpass);
    }
    const QString defaultKey = settings->value(SettingKeys::defaultSshIdentityFile);
    // The remote command travels only inside the argument vector; nothing is typed into the
    // terminal, and no shell ever parses the session's fields.
    const QString text = title.isEmpty() ? session.displayName() : title;
    const QString token = ProgramGuard::newToken();
    startGuarded(terminal, true, token,
                 ProgramGuard::sshArguments(token, session.displayName(), session.sshArguments(defaultKey)));
    ++counter;
    terminal->setProperty("sshSessionId", session.id);
    // Typed connections have no id; what they need to come back after a restart travels along.
    terminal->setProperty("sshSession", QVariant::fromValue(session));
    addTerminalTab(terminal, text);
    return terminal;
}
