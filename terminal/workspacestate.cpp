// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The open tabs as a JSON object, and their reopening from one.
#include "terminal/sessiontabmanager.h"

#include <QJsonArray>

#include <qtermwidget.h>

#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"
#include "terminal/programguard.h"

namespace {

const QString quickConnectKey = QStringLiteral("ssh_quick_connect");

// A typed connection's destination; what ssh runs is built from it by the same rules as for
// saved sessions.
QJsonObject quickConnectEntry(const SSHSession &session)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("host"), session.host);
    entry.insert(QStringLiteral("port"), session.port);
    entry.insert(QStringLiteral("username"), session.username);
    return entry;
}

// Empty host when the entry is missing or unusable.
SSHSession quickConnectSession(const QJsonObject &entry)
{
    SSHSession session;
    session.host = entry.value(QStringLiteral("host")).toString().trimmed();
    session.username = entry.value(QStringLiteral("username")).toString();
    const double port = entry.value(QStringLiteral("port")).toDouble(22);
    session.port = port >= 1 && port <= 65535 ? int(port) : 22;
    return session;
}

} // namespace

QJsonObject SessionTabManager::saveState() const
{
    QJsonArray tabs;
    for (int i = 0; i < count(); ++i) {
        auto *terminal = qobject_cast<QTermWidget *>(widget(i));
        if (!terminal)
            continue;
        QJsonObject tab;
        tab.insert(QStringLiteral("cwd"), ProgramGuard::workingDirectory(terminal));
        const QVariant title = terminal->property("baseTitle");
        tab.insert(QStringLiteral("title"), title.isValid() ? title.toString() : tabText(i));
        const QString sessionId = terminal->property("sshSessionId").toString();
        if (!sessionId.isEmpty()) {
            tab.insert(QStringLiteral("ssh_session_id"), sessionId);
        } else if (terminal->property("sshSessionId").isValid()) {
            tab.insert(quickConnectKey,
                       quickConnectEntry(terminal->property("sshSession").value<SSHSession>()));
        }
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
        const SSHSession typed = quickConnectSession(tab.value(quickConnectKey).toObject());
        if (sessionId.isEmpty() && !typed.host.isEmpty()) {
            openSshTab(typed, tab.value(QStringLiteral("title")).toString());
            continue;
        }
        // A session deleted since the last run comes back as a local shell where it was.
        newTerminalTab(QString(), tab.value(QStringLiteral("cwd")).toString());
    }
    // Read as a double so that a huge or fractional number cannot overflow the conversion.
    const double active = state.value(QStringLiteral("active_index")).toDouble(0);
    if (active >= 0 && active < count())
        setCurrentIndex(int(active));
}
