// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// The open tabs of a run, as session.json keeps them. The file may have been edited by hand
// or cut short, so reading takes whatever it can use and never fails: values of the wrong type
// read as empty, an element of "tabs" that is not an object is a tab with nothing saved, and
// numbers out of range fall back to their defaults.
struct WorkspaceState
{
    // Where a typed connection went; an empty host means the tab is not one.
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

    // One tab. A tab of a saved session keeps only the session's id: what ssh runs always
    // comes from the store. A typed connection keeps its destination, a local tab neither.
    struct Tab
    {
        QString title;
        QString cwd;
        QString sshSessionId;
        Destination quickConnect;

        bool operator==(const Tab &other) const
        {
            return title == other.title && cwd == other.cwd && sshSessionId == other.sshSessionId &&
                   quickConnect == other.quickConnect;
        }
    };

    QVector<Tab> tabs;
    // The current tab; -1 for none. Always an index into `tabs` when read from a file.
    int activeIndex = -1;

    static WorkspaceState fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const WorkspaceState &other) const
    {
        return tabs == other.tabs && activeIndex == other.activeIndex;
    }
};
