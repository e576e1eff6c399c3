// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/workspacestate.h"

#include <QJsonArray>

namespace {

const QString tabsKey = QStringLiteral("tabs");
const QString activeIndexKey = QStringLiteral("active_index");
const QString cwdKey = QStringLiteral("cwd");
const QString titleKey = QStringLiteral("title");
const QString sessionIdKey = QStringLiteral("ssh_session_id");
const QString quickConnectKey = QStringLiteral("ssh_quick_connect");
const QString hostKey = QStringLiteral("host");
const QString portKey = QStringLiteral("port");
const QString usernameKey = QStringLiteral("username");

// Nothing (an empty host) when the entry is missing or has no usable host.
WorkspaceState::Destination readDestination(const QJsonObject &entry)
{
    WorkspaceState::Destination destination;
    destination.host = entry.value(hostKey).toString().trimmed();
    if (destination.host.isEmpty())
        return WorkspaceState::Destination();
    destination.username = entry.value(usernameKey).toString();
    const double port = entry.value(portKey).toDouble(22);
    destination.port = port >= 1 && port <= 65535 ? int(port) : 22;
    return destination;
}

} // namespace

WorkspaceState WorkspaceState::fromJson(const QJsonObject &object)
{
    WorkspaceState state;
    const QJsonArray tabs = object.value(tabsKey).toArray();
    state.tabs.reserve(tabs.size());
    for (const QJsonValue &value : tabs) {
        const QJsonObject entry = value.toObject();
        Tab tab;
        tab.title = entry.value(titleKey).toString();
        tab.cwd = entry.value(cwdKey).toString();
        tab.sshSessionId = entry.value(sessionIdKey).toString();
        // A tab of a saved session is that session or, once it is deleted, a local shell;
        // a destination next to the id is never used.
        if (tab.sshSessionId.isEmpty())
            tab.quickConnect = readDestination(entry.value(quickConnectKey).toObject());
        state.tabs.append(tab);
    }
    // Read as a double so that a huge or fractional number cannot overflow the conversion.
    const double active = object.value(activeIndexKey).toDouble(0);
    state.activeIndex = active >= 0 && active < state.tabs.size() ? int(active) : -1;
    return state;
}

QJsonObject WorkspaceState::toJson() const
{
    QJsonArray list;
    for (const Tab &tab : tabs) {
        QJsonObject entry;
        entry.insert(cwdKey, tab.cwd);
        entry.insert(titleKey, tab.title);
        if (!tab.sshSessionId.isEmpty()) {
            entry.insert(sessionIdKey, tab.sshSessionId);
        } else if (!tab.quickConnect.host.isEmpty()) {
            entry.insert(quickConnectKey, QJsonObject{{hostKey, tab.quickConnect.host},
                                                      {portKey, tab.quickConnect.port},
                                                      {usernameKey, tab.quickConnect.username}});
        }
        list.append(entry);
    }
    QJsonObject object;
    object.insert(tabsKey, list);
    object.insert(activeIndexKey, activeIndex);
    return object;
}
