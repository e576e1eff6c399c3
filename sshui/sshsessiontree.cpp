// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsessiontree.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "ssh/sshsessionfilter.h"

namespace {

// Carries out the sidebar tree's filtering, keyboard hand-off and drag and drop, reporting user
// requests as signals and leaving the records alone. Filtering hides items and forces groups with
// matches open, so each group's own open state is parked in OpenRole until the filter is emptied;
// isOpen reads that parked value first. Drags carry a record's id under one of these two MIME
// types, and the drop handler tells sessions from groups by which one is filled.
const QString sessionMimeType = QStringLiteral("application/x-kelvora-ssh-session");
const QString groupMimeType = QStringLiteral("application/x-kelvora-ssh-group");
// A group's own open state while the filter holds it open.
constexpr int OpenRole = Qt::UserRole + 3;

// Touches the item only when its state differs: hidden and wanted shown, or visible and wanted
// hidden.
void showItem(QTreeWidgetItem *item, bool shown)
{
    if (item->isHidden() == shown)
        item->setHidden(!shown);
}

} // namespace

SSHSessionTree::SSHSessionTree(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
}

// Null gives false, so results of itemAt() or currentItem() can be passed unchecked.
bool SSHSessionTree::isSession(const QTreeWidgetItem *item)
{
    return item && item->data(0, KindRole).toString() == QLatin1String("session");
}

void SSHSessionTree::setFilter(const SSHSessionFilter &filter)
{
    const bool active = !filter.isEmpty();
    // With the layout pending, opening a group costs nothing until the next paint.
    scheduleDelayedItemsLayout();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        const bool keep = !active || filter.matches(item->data(0, SearchRole).toString());
        if (isSession(item)) {
            showItem(item, keep);
            continue;
        }
        // A group shows when a session in it matches; the group's name is part of each
        // session's text, so only an empty group is matched by its own name.
        bool keepGroup = item->childCount() == 0 ? keep : !active;
        // Every child is visited even after a match, because each needs its own hidden state set.
        for (int j = 0; j < item->childCount(); ++j) {
            QTreeWidgetItem *child = item->child(j);
            const bool keepChild = !active || filter.matches(child->data(0, SearchRole).toString());
            showItem(child, keepChild);
            keepGroup = keepGroup || keepChild;
        }
        showItem(item, keepGroup);
        // Saved only on the first filtered pass, so later passes cannot record the forced opening
        // as the user's choice. A closed group stores false and opens at "w", keeps false at "we",
        // and closes again when the filter is emptied.
        const QVariant open = item->data(0, OpenRole);
        if (active) {
            if (!open.isValid())
                item->setData(0, OpenRole, item->isExpanded());
            if (keepGroup && !item->isExpanded())
                item->setExpanded(true);
        } else if (open.isValid()) {
            item->setExpanded(open.toBool());
            item->setData(0, OpenRole, QVariant());
        }
    }
}

bool SSHSessionTree::isOpen(const QTreeWidgetItem *group) const
{
    const QVariant open = group->data(0, OpenRole);
    return open.isValid() ? open.toBool() : group->isExpanded();
}

QList<QTreeWidgetItem *> SSHSessionTree::shownSessions() const
{
    QList<QTreeWidgetItem *> shown;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        if (item->isHidden())
            continue;
        if (isSession(item))
            shown << item;
        // Top-level sessions have no children, so this loop adds sessions from expanded groups
        // only.
        for (int j = 0; item->isExpanded() && j < item->childCount(); ++j) {
            if (!item->child(j)->isHidden() && isSession(item->child(j)))
                shown << item->child(j);
        }
    }
    return shown;
}

void SSHSessionTree::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys can arrive with the keypad modifier set, which must not stop Up from counting as
    // unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Up && modifiers == Qt::NoModifier) {
        const QTreeWidgetItem *current = currentItem();
        if (!current || !itemAbove(current)) {
            emit upFromTop();
            return;
        }
    }
    const QString text = event->text();
    // Key combinations with these modifiers stay with the base class instead of being typed into
    // the filter.
    const bool command = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !text.isEmpty() && text.at(0).isPrint()) {
        emit textTyped(text);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QStringList SSHSessionTree::mimeTypes() const
{
    return {sessionMimeType, groupMimeType};
}

// Packs just the first item that may be dragged; the caller takes ownership of the returned data.
QMimeData *SSHSessionTree::mimeData(const QList<QTreeWidgetItem *> items) const
{
    // A group that may not move carries nothing and so is not dragged at all.
    for (const QTreeWidgetItem *item : items) {
        if (!isSession(item) && !groupsMovable)
            continue;
        auto *data = new QMimeData;
        data->setData(isSession(item) ? sessionMimeType : groupMimeType,
                      item->data(0, IdRole).toString().toUtf8());
        return data;
    }
    return nullptr;
}

void SSHSessionTree::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class's verdict is replaced below, so session rows and empty space accept drops
    // too.
    QTreeWidget::dragMoveEvent(event); // scrolls near the edges
    if (event->mimeData()->hasFormat(sessionMimeType) || event->mimeData()->hasFormat(groupMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SSHSessionTree::dropEvent(QDropEvent *event)
{
    // The base dropEvent is not called, so the drag's scrolling, state and painting are ended
    // here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    const QByteArray session = event->mimeData()->data(sessionMimeType);
    const QByteArray group = event->mimeData()->data(groupMimeType);
    // A record with an empty id counts as no payload and is refused.
    if (session.isEmpty() && group.isEmpty()) {
        event->ignore();
        return;
    }
    // A copy as far as the drag knows: a move would make the view take the item out itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QTreeWidgetItem *target = itemAt(event->pos());
    if (!session.isEmpty())
        emit sessionDropped(QString::fromUtf8(session), target);
    else
        emit groupDropped(QString::fromUtf8(group), target);
}
