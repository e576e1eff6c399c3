// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <Qt>

#include <vector>

// The open tabs of a run, the workspace, as session.json keeps them. The file may have been
// edited by hand or cut short, so reading takes whatever it can use and never fails: values of
// the wrong type read as empty, an element of "tabs" that is not an object is a tab with nothing
// saved, and numbers out of range fall back to their defaults.
struct WorkspaceState
{
    // Where a typed connection went; an empty host means the pane is not one.
    struct Destination
    {
        QString host;
        int port = 22;
        QString username;

        bool operator==(const Destination &other) const
        {
            return host == other.host && port == other.port && username == other.username;
        }
    };

    // One terminal pane. A pane of a saved session keeps only the session's id: what ssh runs
    // always comes from the store. A typed connection keeps its destination, a local pane neither.
    struct Pane
    {
        QString cwd;
        QString sshSessionId;
        Destination quickConnect;
        // Left out of broadcast: typing elsewhere never reaches it.
        bool broadcastExcluded = false;

        bool operator==(const Pane &other) const
        {
            return cwd == other.cwd && sshSessionId == other.sshSessionId &&
                   quickConnect == other.quickConnect && broadcastExcluded == other.broadcastExcluded;
        }
    };

    // How a tab's panes lie: one pane, or two or more parts side by side (horizontal) or one
    // above the other, each again a pane or parts.
    struct Layout
    {
        Pane pane; // for a single pane
        Qt::Orientation orientation = Qt::Horizontal;
        std::vector<Layout> parts;
        // The parts' widths or heights as last seen; empty, or one per part.
        QVector<int> sizes;

        bool isSplit() const { return !parts.empty(); }
        // The panes left to right and top to bottom.
        QVector<Pane> panes() const;
        bool operator==(const Layout &other) const
        {
            return pane == other.pane && orientation == other.orientation && parts == other.parts &&
                   sizes == other.sizes;
        }
    };

    // One tab. Its own keys describe its focused pane (a tab of one pane is just that), so a
    // reader that knows nothing of panes opens the tab as that pane.
    struct Tab
    {
        // The name the tab showed, and the one the user gave it (empty: none). Only the latter
        // names a restored tab; a typed connection without it keeps `title`.
        QString title;
        QString customTitle;
        QString cwd;
        QString sshSessionId;
        Destination quickConnect;
        bool broadcastExcluded = false;
        // Set only when the tab holds several panes; then focusedPane counts them in reading order.
        Layout layout;
        int focusedPane = 0;

        bool operator==(const Tab &other) const
        {
            return title == other.title && customTitle == other.customTitle && cwd == other.cwd &&
                   sshSessionId == other.sshSessionId && quickConnect == other.quickConnect &&
                   broadcastExcluded == other.broadcastExcluded && layout == other.layout &&
                   focusedPane == other.focusedPane;
        }
    };

    QVector<Tab> tabs;
    // The current tab; -1 for none. Always an index into `tabs` when read from a file.
    int activeIndex = -1;
    // What is typed into any pane goes to every pane of every tab (but those left out).
    bool broadcastAllTabs = false;
    // The tabs of the file past maximumTerminals, as the file has them: not opened, and
    // written back after `tabs` so that nothing is lost (a later version may open more).
    QJsonArray leftOver;
    // The terminals those tabs hold.
    int leftOverTerminals = 0;

    // A file asking for more panes than this in one tab (or splits nested deeper) is cut back,
    // so a damaged one cannot start hundreds of terminals.
    static constexpr int maximumPanes = 16;
    static constexpr int maximumDepth = 8;
    // No more terminals than this are opened from a file in all; the first tab that would go
    // past it and every later one are left over.
    static constexpr int maximumTerminals = 256;

    static WorkspaceState fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // What was left over is not part of the open tabs.
    bool operator==(const WorkspaceState &other) const
    {
        return tabs == other.tabs && activeIndex == other.activeIndex &&
               broadcastAllTabs == other.broadcastAllTabs;
    }
};
