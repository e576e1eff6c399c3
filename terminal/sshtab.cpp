// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Tabs whose program is ssh, started for a saved or typed session.
#include "terminal/sessiontabmanager.h"

#include <QPainter>
#include <QPixmap>
#include <QProcess>

#include <qtermwidget.h>

#include "secrets/secretprompter.h"
#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "terminal/programguard.h"
#include "terminal/terminalsetup.h"

namespace {

// A dot of the session's colour before the tab's text; no icon for no (or no valid) colour.
QIcon colorMark(const QString &color)
{
    const QColor fill(color);
    if (color.isEmpty() || !fill.isValid())
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An outline keeps a dot as dark or as light as the tab bar in sight.
    painter.setPen(QPen(fill.lightness() > 128 ? fill.darker(160) : fill.lighter(160), 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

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
    setTabIcon(indexOf(terminal), colorMark(session.color));
    return terminal;
}

void SessionTabManager::setSessionColor(const QString &sessionId, const QString &color)
{
    if (sessionId.isEmpty())
        return;
    const QIcon mark = colorMark(color);
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->property("sshSessionId").toString() == sessionId)
            setTabIcon(i, mark);
    }
}
