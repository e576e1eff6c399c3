// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The open tabs as a JSON object, and their reopening from one.
#include "terminal/sessiontabmanager.h"

#include <QJsonArray>

#include <qtermwidget.h>

#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"

QJsonObject SessionTabManager::saveState() const
{
    QJsonArray tabs;
    for (int i = 0; i < count(); ++i) {
        auto *terminal = qobject_cast<QTermWidget *>(widget(i));
        if (!terminal)
            continue;
        QJsonObject tab;
        tab.insert(QStringLiteral("cwd"), terminal->workingDirectory());
        tab.insert(QStringLiteral("title"), tabText(i));
        const QString sessionId = terminal->property("sshSessionId").toString();
        if (!sessionId.isEmpty())
            tab.insert(QStringLiteral("ssh_session_id"), sessionId);
        tabs.append(tab);
    }
    QJsonObject state;
    state.insert(QStringLiteral("tabs"), tabs);
    state.insert(QStringLiteral("active_index"), currentIndex());
    return state;
}

void SessionTabManager::restoreState(const QJsonObject &state)
{
    const QJsonArray tabs = state.value(QStringLiteral("tabs")).toArray();
    for (const QJsonValue &value : tabs) {
        const QJsonObject tab = value.toObject();
        // Only an id travels in the file: what ssh runs always comes from the store.
        const QString sessionId = tab.value(QStringLiteral("ssh_session_id")).toString();
        if (!sessionId.isEmpty() && sessionStore) {
            const SSHSession session = sessionStore->session(sessionId);
            if (!session.id.isEmpty()) {
                openSshTab(session, QString());
                continue;
            }
        }
        // A session deleted since the last run comes back as a local shell where it was.
        newTerminalTab(QString(), tab.value(QStringLiteral("cwd")).toString());
    }
    // Read as a double so that a huge or fractional number cannot overflow the conversion.
    const double active = state.value(QStringLiteral("active_index")).toDouble(0);
    if (active >= 0 && active < count())
        setCurrentIndex(int(active));
}
