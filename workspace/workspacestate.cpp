// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "workspace/workspacestate.h"

#include <QJsonArray>

namespace {

const QString tabsKey = QStringLiteral("tabs");
const QString activeIndexKey = QStringLiteral("active_index");
const QString cwdKey = QStringLiteral("cwd");
const QString titleKey = QStringLiteral("title");
const QString customTitleKey = QStringLiteral("custom_title");
const QString sessionIdKey = QStringLiteral("ssh_session_id");
const QString quickConnectKey = QStringLiteral("ssh_quick_connect");
const QString hostKey = QStringLiteral("host");
const QString portKey = QStringLiteral("port");
const QString usernameKey = QStringLiteral("username");
const QString panesKey = QStringLiteral("panes");
const QString focusedPaneKey = QStringLiteral("focused_pane");
const QString orientationKey = QStringLiteral("orientation");
const QString partsKey = QStringLiteral("parts");
const QString sizesKey = QStringLiteral("sizes");
// Written only when set, so older files read the same and older versions pass them by.
const QString broadcastExcludedKey = QStringLiteral("broadcast_excluded");
const QString broadcastAllTabsKey = QStringLiteral("broadcast_all_tabs");
const QString horizontal = QStringLiteral("horizontal");
const QString vertical = QStringLiteral("vertical");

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

WorkspaceState::Pane readPane(const QJsonObject &entry)
{
    WorkspaceState::Pane pane;
    pane.cwd = entry.value(cwdKey).toString();
    pane.sshSessionId = entry.value(sessionIdKey).toString();
    pane.broadcastExcluded = entry.value(broadcastExcludedKey).toBool(false);
    // A pane of a saved session is that session or, once it is deleted, a local shell;
    // a destination next to the id is never used.
    if (pane.sshSessionId.isEmpty())
        pane.quickConnect = readDestination(entry.value(quickConnectKey).toObject());
    return pane;
}

void writePane(QJsonObject &entry, const WorkspaceState::Pane &pane)
{
    entry.insert(cwdKey, pane.cwd);
    if (pane.broadcastExcluded)
        entry.insert(broadcastExcludedKey, true);
    if (!pane.sshSessionId.isEmpty()) {
        entry.insert(sessionIdKey, pane.sshSessionId);
    } else if (!pane.quickConnect.host.isEmpty()) {
        entry.insert(quickConnectKey, QJsonObject{{hostKey, pane.quickConnect.host},
                                                  {portKey, pane.quickConnect.port},
                                                  {usernameKey, pane.quickConnect.username}});
    }
}

// A layout as far as it is usable: parts that are not objects are left out, a split of one
// part is that part, and past the depth or pane limit a part is cut down to its first pane.
WorkspaceState::Layout readLayout(const QJsonObject &entry, int depth, int *budget)
{
    WorkspaceState::Layout layout;
    const QJsonArray parts = entry.value(partsKey).toArray();
    if (parts.isEmpty() || depth >= WorkspaceState::maximumDepth) {
        // A split cut short keeps the first pane it names.
        QJsonObject leaf = entry;
        while (!leaf.value(partsKey).toArray().isEmpty())
            leaf = leaf.value(partsKey).toArray().first().toObject();
        layout.pane = readPane(leaf);
        --*budget;
        return layout;
    }
    layout.orientation = entry.value(orientationKey).toString() == vertical ? Qt::Vertical : Qt::Horizontal;
    for (const QJsonValue &part : parts) {
        if (!part.isObject() || *budget <= 0)
            continue;
        layout.parts.push_back(readLayout(part.toObject(), depth + 1, budget));
    }
    if (layout.parts.size() == 1) {
        // Copied out first: the assignment would otherwise destroy what it copies from.
        const WorkspaceState::Layout only = layout.parts.front();
        return only;
    }
    if (layout.parts.empty()) {
        layout.pane = WorkspaceState::Pane();
        --*budget;
        return layout;
    }
    const QJsonArray sizes = entry.value(sizesKey).toArray();
    if (sizes.size() == int(layout.parts.size()) && int(layout.parts.size()) == parts.size()) {
        for (const QJsonValue &size : sizes) {
            const double value = size.toDouble(-1);
            if (value < 0 || value > 100000) {
                layout.sizes.clear();
                break;
            }
            layout.sizes.append(int(value));
        }
    }
    return layout;
}

QJsonObject writeLayout(const WorkspaceState::Layout &layout)
{
    QJsonObject entry;
    if (!layout.isSplit()) {
        writePane(entry, layout.pane);
        return entry;
    }
    entry.insert(orientationKey, layout.orientation == Qt::Vertical ? vertical : horizontal);
    QJsonArray parts;
    for (const WorkspaceState::Layout &part : layout.parts)
        parts.append(writeLayout(part));
    entry.insert(partsKey, parts);
    if (!layout.sizes.isEmpty()) {
        QJsonArray sizes;
        for (int size : layout.sizes)
            sizes.append(size);
        entry.insert(sizesKey, sizes);
    }
    return entry;
}

void collectPanes(const WorkspaceState::Layout &layout, QVector<WorkspaceState::Pane> *panes)
{
    if (!layout.isSplit()) {
        panes->append(layout.pane);
        return;
    }
    for (const WorkspaceState::Layout &part : layout.parts)
        collectPanes(part, panes);
}

} // namespace

QVector<WorkspaceState::Pane> WorkspaceState::Layout::panes() const
{
    QVector<Pane> list;
    collectPanes(*this, &list);
    return list;
}

WorkspaceState WorkspaceState::fromJson(const QJsonObject &object)
{
    WorkspaceState state;
    const QJsonArray tabs = object.value(tabsKey).toArray();
    int terminals = 0;
    for (const QJsonValue &value : tabs) {
        const QJsonObject entry = value.toObject();
        int budget = maximumPanes;
        const Layout layout = readLayout(entry.value(panesKey).toObject(), 0, &budget);
        const int panes = layout.isSplit() ? layout.panes().size() : 1;
        // Once one tab is left over, so are the rest: the tabs that open keep their order.
        if (!state.leftOver.isEmpty() || terminals + panes > maximumTerminals) {
            state.leftOver.append(value);
            state.leftOverTerminals += panes;
            continue;
        }
        terminals += panes;
        Tab tab;
        tab.title = entry.value(titleKey).toString();
        tab.customTitle = entry.value(customTitleKey).toString().trimmed();
        const Pane focused = readPane(entry);
        tab.cwd = focused.cwd;
        tab.sshSessionId = focused.sshSessionId;
        tab.quickConnect = focused.quickConnect;
        tab.broadcastExcluded = focused.broadcastExcluded;
        if (layout.isSplit()) {
            tab.layout = layout;
            const double pane = entry.value(focusedPaneKey).toDouble(0);
            tab.focusedPane = pane >= 0 && pane < layout.panes().size() ? int(pane) : 0;
        }
        state.tabs.append(tab);
    }
    // Read as a double so that a huge or fractional number cannot overflow the conversion.
    const double active = object.value(activeIndexKey).toDouble(0);
    state.activeIndex = active >= 0 && active < state.tabs.size() ? int(active) : -1;
    state.broadcastAllTabs = object.value(broadcastAllTabsKey).toBool(false);
    return state;
}

QJsonObject WorkspaceState::toJson() const
{
    QJsonArray list;
    for (const Tab &tab : tabs) {
        QJsonObject entry;
        entry.insert(titleKey, tab.title);
        // Only when there is one, as older files never have it.
        if (!tab.customTitle.isEmpty())
            entry.insert(customTitleKey, tab.customTitle);
        writePane(entry, Pane{tab.cwd, tab.sshSessionId, tab.quickConnect, tab.broadcastExcluded});
        if (tab.layout.isSplit()) {
            entry.insert(panesKey, writeLayout(tab.layout));
            entry.insert(focusedPaneKey, tab.focusedPane);
        }
        list.append(entry);
    }
    for (const QJsonValue &entry : leftOver)
        list.append(entry);
    QJsonObject object;
    object.insert(tabsKey, list);
    object.insert(activeIndexKey, activeIndex);
    if (broadcastAllTabs)
        object.insert(broadcastAllTabsKey, true);
    return object;
}
