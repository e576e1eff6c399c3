// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDateTime>
#include <QPair>
#include <QVector>
#include <QWidget>

#include <functional>

#include "ssh/sshsession.h"

class QLineEdit;
class QPoint;
class QPushButton;
class QLabel;
class QStringListModel;
class QTreeWidgetItem;
class SSHSessionStore;
class SSHSessionTree;

// The tree of saved groups and sessions beside the terminals. It only asks: every request
// leaves as a signal; the tree follows the store's changes by itself.
class SSHSidebarPanel : public QWidget
{
    Q_OBJECT
public:
    // How the tree lists groups and sessions: in the store's order, which the user arranges by
    // dragging, or by name.
    enum class Order { Manual, ByName };

    explicit SSHSidebarPanel(SSHSessionStore *store, QWidget *parent = nullptr);

    // Never narrower than its buttons need, whatever the stylesheet's padding.
    QSize minimumSizeHint() const override;

    // Rebuilds the tree from the store; groups open now or stored as open stay open.
    void refresh();
    // Makes the session with this id current and scrolls to it, opening its group.
    void selectSession(const QString &id);
    // Puts the keyboard into the session tree, on its first row when nothing is current.
    void focusSessions();
    // Writes each group's open/closed state back into the store.
    void saveExpandedState();
    // Puts the keyboard into the filter field, its text selected.
    void focusFilter();

    Order order() const { return sortOrder; }
    // Rebuilds the tree in that order; in manual order drops arrange sessions and groups.
    void setOrder(Order order);
    // What quick connect offers to complete from, most recent first.
    void setRecentDestinations(const QStringList &destinations);

signals:
    void connectRequested(const SSHSession &session);
    void quickConnectRequested(const QString &input);
    void editSessionRequested(const SSHSession &session);
    void editGroupRequested(const SSHGroup &group);
    void deleteSessionRequested(const SSHSession &session);
    void deleteGroupRequested(const SSHGroup &group);
    void newSessionRequested();
    void newGroupRequested();
    void duplicateSessionRequested(const SSHSession &session);
    // An empty group id means no group.
    void moveSessionRequested(const SSHSession &session, const QString &groupId);
    // A drop in manual order: the session into the group, just before the session `beforeId`
    // (empty: last); the group just before the group `beforeId` (empty: last).
    void placeSessionRequested(const SSHSession &session, const QString &groupId, const QString &beforeId);
    void placeGroupRequested(const SSHGroup &group, const QString &beforeId);
    // The group's sessions, in the order shown, each to open in a tab.
    void openSessionsRequested(const SSHGroup &group, const QVector<SSHSession> &sessions);
    // The same, as the panes of one tab.
    void openSessionsInOneTabRequested(const SSHGroup &group, const QVector<SSHSession> &sessions);
    // A command to run on each of them.
    void runCommandRequested(const SSHGroup &group, const QVector<SSHSession> &sessions);
    void importSSHConfigRequested();
    // Escape in the filter (clearing it) or in the tree: the keyboard should go back to the terminal.
    void filterDismissed();

private slots:
    void onItemDoubleClicked(QTreeWidgetItem *item, int column);
    void onQuickConnect();
    void showContextMenu(const QPoint &pos);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyFilter();
    void connectMatch();
    void enterResults(bool first);
    void dismissFilter();
    // Calls the action for the stored session or group the item stands for, if it still exists.
    void withRecord(const QTreeWidgetItem *item, const std::function<void(const SSHSession &)> &onSession,
                    const std::function<void(const SSHGroup &)> &onGroup);
    void requestMove(const QString &sessionId, const QString &groupId);
    void onSessionDropped(const QString &sessionId, QTreeWidgetItem *target);
    void onGroupDropped(const QString &groupId, QTreeWidgetItem *target);
    // The group item's sessions as listed, those the store still holds.
    QVector<SSHSession> sessionsOf(const QTreeWidgetItem *groupItem) const;
    // What an empty sidebar offers; the hosts in ~/.ssh/config are counted only once it shows.
    void showEmptyHint(bool empty);
    void countImportableHosts();

    SSHSessionStore *store;
    SSHSessionTree *tree;
    // The sessions as of the last rebuild, and the items whose text for the filter is made
    // only once a filter needs it, so that a rebuild stays cheap.
    QVector<SSHSession> listed;
    bool holdRefresh = false;
    QVector<QPair<QTreeWidgetItem *, int>> unsearched;
    QLineEdit *filterEdit;
    QLineEdit *quickConnectEdit;
    QStringListModel *recentDestinations;
    Order sortOrder = Order::Manual;
    QWidget *emptyHint;
    QLabel *noMatchLabel;
    QPushButton *importButton;
    // When ~/.ssh/config was last counted, as it was then: counted again only once it changed.
    QPair<QDateTime, qint64> countedConfig;
};
