// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QPair>
#include <QVector>
#include <QWidget>

#include <functional>

#include "ssh/sshsession.h"

class QLineEdit;
class QPoint;
class QTreeWidgetItem;
class SSHSessionStore;
class SSHSessionTree;

// The tree of saved groups and sessions beside the terminals. It only asks: every request
// leaves as a signal; the tree follows the store's changes by itself.
class SSHSidebarPanel : public QWidget
{
    Q_OBJECT
public:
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
    // Escape in the filter (clearing it) or in the tree: the keyboard should go back to the terminal.
    void filterDismissed();

private slots:
    void onItemDoubleClicked(QTreeWidgetItem *item, int column);
    void onQuickConnect();
    void showContextMenu(const QPoint &pos);

private:
    void applyFilter();
    void connectMatch();
    void enterResults(bool first);
    void dismissFilter();
    // Calls the action for the stored session or group the item stands for, if it still exists.
    void withRecord(const QTreeWidgetItem *item, const std::function<void(const SSHSession &)> &onSession,
                    const std::function<void(const SSHGroup &)> &onGroup);
    void requestMove(const QString &sessionId, const QString &groupId);

    SSHSessionStore *store;
    SSHSessionTree *tree;
    // The sessions as of the last rebuild, and the items whose text for the filter is made
    // only once a filter needs it, so that a rebuild stays cheap.
    QVector<SSHSession> listed;
    bool holdRefresh = false;
    QVector<QPair<QTreeWidgetItem *, int>> unsearched;
    QLineEdit *filterEdit;
    QLineEdit *quickConnectEdit;
};
