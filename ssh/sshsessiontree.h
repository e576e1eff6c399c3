// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QTreeWidget>

class SSHSessionFilter;

// The sidebar's tree of group and session items. It hides what a filter leaves out. Sessions
// can be dragged onto a group, a session or empty space, and groups too while they may be
// arranged; a drop only leaves as a request, the tree itself moves nothing.
class SSHSessionTree : public QTreeWidget
{
    Q_OBJECT
public:
    // Item data: "group" or "session", the record's id, and the case-folded text the filter
    // searches (SSHSessionFilter::searchText).
    static constexpr int KindRole = Qt::UserRole;
    static constexpr int IdRole = Qt::UserRole + 1;
    static constexpr int SearchRole = Qt::UserRole + 2;

    explicit SSHSessionTree(QWidget *parent = nullptr);

    static bool isSession(const QTreeWidgetItem *item);

    // Hides the items the filter leaves out and opens every group that keeps something; an
    // empty filter shows everything again, each group as open as before. Call it again after
    // the items were rebuilt.
    void setFilter(const SSHSessionFilter &filter);
    // Whether a group is open apart from the filter, which opens the groups it keeps.
    bool isOpen(const QTreeWidgetItem *group) const;
    // The sessions in sight (not hidden, not in a closed group), in tree order.
    QList<QTreeWidgetItem *> shownSessions() const;
    // Whether groups can be dragged too.
    void setGroupsMovable(bool movable) { groupsMovable = movable; }

signals:
    // `target` is the item the record was dropped on; null for empty space.
    void sessionDropped(const QString &sessionId, QTreeWidgetItem *target);
    void groupDropped(const QString &groupId, QTreeWidgetItem *target);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> items) const override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool groupsMovable = false;
};
