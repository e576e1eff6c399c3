// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsidebarpanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

#include "settings/plaintext.h"
#include "ssh/sshroute.h"
#include "ssh/sshsessionfilter.h"
#include "ssh/sshsessionstore.h"
#include "ssh/sshsessiontree.h"

namespace {

// Builds the sidebar with its filter field, quick-connect field and tree of groups and sessions,
// and turns what the user does there into signals. Rows carry a kind and a record id, and handlers
// look the record up in the store by that id before they emit. A change in the store leads to
// refresh(), which rebuilds the tree and applies the filter in force again. The panel writes to
// the store itself just to save which groups are open; other edits leave as requests.
constexpr int KindRole = SSHSessionTree::KindRole;
constexpr int IdRole = SSHSessionTree::IdRole;
const QString groupKind = QStringLiteral("group");
const QString sessionKind = QStringLiteral("session");

// The item has no parent yet. The caller must add it to the tree or to another item, which then
// owns and deletes it.
QTreeWidgetItem *makeItem(const QString &text, const QString &kind, const QString &id, const QString &color)
{
    auto *item = new QTreeWidgetItem(QStringList(text));
    item->setData(0, KindRole, kind);
    item->setData(0, IdRole, id);
    // Without a colour of its own, the row keeps the one from the theme.
    if (!color.isEmpty())
        item->setForeground(0, QBrush(QColor(color)));
    return item;
}

QTreeWidgetItem *sessionItem(const SSHSession &session)
{
    QTreeWidgetItem *item = makeItem(session.displayName(), sessionKind, session.id, session.color);
    // The whole name and where it goes by which way, for when the sidebar is too narrow.
    item->setToolTip(0,
                     plainToolTip(session.displayName() + QLatin1Char('\n') + SSHRoute::routeText(session)));
    // Sessions are dragged, groups are dropped on.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    return item;
}

// A key that acts only while `widget` has the keyboard; `text` says what it does in the
// window's list of keys.
void onKey(QWidget *widget, const QKeySequence &key, const QString &text, QObject *context,
           const std::function<void()> &action)
{
    auto *shortcut = new QAction(text, widget);
    shortcut->setShortcut(key);
    // The default context is the whole window, where the two Escape actions, on the filter field
    // and on the tree, would be ambiguous and neither would run.
    shortcut->setShortcutContext(Qt::WidgetShortcut);
    // The shortcut works once the action is added to a widget; being its child is not enough.
    widget->addAction(shortcut);
    // With `context` as receiver, the connection ends when that object is destroyed, so the action
    // never runs on a dead one.
    QObject::connect(shortcut, &QAction::triggered, context, action);
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

// The panel keeps a plain pointer to `store` and does not own it, so the store must live as long
// as the panel is in use.
SSHSidebarPanel::SSHSidebarPanel(SSHSessionStore *store, QWidget *parent) : QWidget(parent), store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *title = new QLabel(QStringLiteral("SSH Sessions"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    filterEdit = new QLineEdit(this);
    filterEdit->setObjectName(QStringLiteral("sessionFilterEdit"));
    filterEdit->setPlaceholderText(QStringLiteral("Filter sessions"));
    // No clear button: Escape clears, and the button's fade animation is an object Qt leaks
    // when the field goes away while it runs.
    layout->addWidget(filterEdit);

    auto *quickRow = new QHBoxLayout;
    quickRow->setSpacing(2);
    quickConnectEdit = new QLineEdit(this);
    quickConnectEdit->setObjectName(QStringLiteral("quickConnectEdit"));
    quickConnectEdit->setPlaceholderText(QStringLiteral("user@host:port"));
    // The whole hint shows, borders and padding of any theme included.
    quickConnectEdit->setMinimumWidth(
        quickConnectEdit->fontMetrics().horizontalAdvance(quickConnectEdit->placeholderText()) + 24);
    auto *connectButton = button(QStringLiteral("Connect"), "quickConnectButton", this);
    quickRow->addWidget(quickConnectEdit);
    quickRow->addWidget(connectButton);
    layout->addLayout(quickRow);

    tree = new SSHSessionTree(this);
    tree->setObjectName(QStringLiteral("sessionTree"));
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setIndentation(16);
    // Makes Qt emit customContextMenuRequested, which showContextMenu() is connected to below.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The stretch of 1 gives the tree the spare height; the rows above and below keep their own.
    layout->addWidget(tree, 1);

    auto *newRow = new QHBoxLayout;
    auto *newSession = button(QStringLiteral("+ Session"), "newSessionButton", this);
    auto *newGroup = button(QStringLiteral("+ Group"), "newGroupButton", this);
    newRow->addWidget(newSession);
    newRow->addWidget(newGroup);
    layout->addLayout(newRow);

    connect(quickConnectEdit, &QLineEdit::returnPressed, this, &SSHSidebarPanel::onQuickConnect);
    connect(connectButton, &QPushButton::clicked, this, &SSHSidebarPanel::onQuickConnect);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &SSHSidebarPanel::onItemDoubleClicked);
    connect(tree, &QTreeWidget::customContextMenuRequested, this, &SSHSidebarPanel::showContextMenu);
    // Connected signal to signal, so the button and the menu entry of the same meaning end in the
    // same request.
    connect(newSession, &QPushButton::clicked, this, &SSHSidebarPanel::newSessionRequested);
    connect(newGroup, &QPushButton::clicked, this, &SSHSidebarPanel::newGroupRequested);
    // Double-click is not the only way in: Enter, keypad Enter and Space connect too.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        auto *shortcut = new QShortcut(QKeySequence(key), tree, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // May be null in an empty tree; that takes the else branch, where
            // onItemDoubleClicked() ignores it. A group opens or closes, a session connects.
            QTreeWidgetItem *item = tree->currentItem();
            if (item && item->data(0, KindRole).toString() == groupKind)
                item->setExpanded(!item->isExpanded());
            else
                onItemDoubleClicked(item, 0);
        });
    }
    // Also fires when the field is cleared from code, which is how dismissFilter() brings the
    // whole tree back.
    connect(filterEdit, &QLineEdit::textChanged, this, &SSHSidebarPanel::applyFilter);
    connect(filterEdit, &QLineEdit::returnPressed, this, &SSHSidebarPanel::connectMatch);
    onKey(filterEdit, Qt::Key_Down, QStringLiteral("From the filter to the first match"), this,
          [this] { enterResults(true); });
    onKey(filterEdit, Qt::Key_Up, QStringLiteral("From the filter to the last match"), this,
          [this] { enterResults(false); });
    onKey(filterEdit, Qt::Key_Escape, QStringLiteral("Clear the filter and go back to the terminal"), this,
          [this] { dismissFilter(); });
    // With an empty filter Escape does nothing here, whereas in the filter field it emits
    // filterDismissed even then.
    onKey(tree, Qt::Key_Escape, QStringLiteral("Clear the filter, from the session list"), this, [this] {
        if (!filterEdit->text().isEmpty())
            dismissFilter();
    });
    connect(tree, &SSHSessionTree::sessionDropped, this, [this](const QString &id, QTreeWidgetItem *group) {
        requestMove(id, group ? group->data(0, IdRole).toString() : QString());
    });

    // saveExpandedState() sets holdRefresh while it writes several groups and rebuilds once itself
    // afterwards.
    connect(store, &SSHSessionStore::sessionsChanged, this, [this] {
        if (!holdRefresh)
            refresh();
    });
    // The first fill has to be asked for, because the store loaded its lists before this panel was
    // connected.
    refresh();
}

QSize SSHSidebarPanel::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    // Raises the width alone: a layout that needs 150 gets 180, one that needs 240 keeps 240.
    size.setWidth(qMax(size.width(), 180));
    return size;
}

void SSHSidebarPanel::refresh()
{
    // Open groups are remembered by id because the items themselves are about to be deleted.
    // isOpen() leaves out what the filter opened, so a filter does not turn into lasting state.
    QSet<QString> openNow;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        if (tree->isOpen(item))
            openNow.insert(item->data(0, IdRole).toString());
    }
    // Deletes the items `unsearched` still points to, so that list must be emptied and refilled
    // below before applyFilter() may run.
    tree->clear();

    // One pass over the sessions: each finds its group item(s) by id. Ids read from the file
    // may repeat, and then every group with that id lists the session.
    const QVector<SSHGroup> groups = store->groups();
    QList<QTreeWidgetItem *> topLevel;
    topLevel.reserve(groups.size());
    QHash<QString, QVector<QTreeWidgetItem *>> groupItems;
    for (const SSHGroup &group : groups) {
        QTreeWidgetItem *item = makeItem(group.name, groupKind, group.id, group.color);
        // Group texts are made right away. Those of the sessions, which can be many, wait in
        // `unsearched` until a filter needs them.
        item->setData(0, SSHSessionTree::SearchRole, SSHSessionFilter::searchText(group.name));
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        topLevel.append(item);
        // A group without an id gets a row but can hold no session, as an empty group id means
        // ungrouped.
        if (!group.id.isEmpty())
            groupItems[group.id].append(item);
    }

    QList<QTreeWidgetItem *> ungrouped;
    // `unsearched` stores positions in this list, so the two must always be replaced together.
    listed = store->sessions();
    unsearched.clear();
    for (int i = 0; i < listed.size(); ++i) {
        const SSHSession &session = listed.at(i);
        if (session.groupId.isEmpty()) {
            ungrouped.append(sessionItem(session));
            unsearched.append({ungrouped.last(), i});
            continue;
        }
        // A session whose group is gone is not shown at all.
        const auto parents = groupItems.constFind(session.groupId);
        if (parents == groupItems.constEnd())
            continue;
        for (QTreeWidgetItem *parent : *parents) {
            // An item can have just one parent, so each group with the id gets a new item for the
            // session.
            parent->addChild(sessionItem(session));
            unsearched.append({parent->child(parent->childCount() - 1), i});
        }
    }

    // Groups come first, so topLevel and `groups` share their indexes in the loop below. The items
    // must be in the tree before setExpanded(), which has no effect on a loose item.
    tree->addTopLevelItems(topLevel + ungrouped);
    // Either source opens a group: saved closed but open on screen stays open, and saved open but
    // closed on screen opens again.
    for (int i = 0; i < groups.size(); ++i)
        topLevel.at(i)->setExpanded(groups.at(i).expanded || openNow.contains(groups.at(i).id));
    // Fresh items are all shown, so only a filter in force has anything to do.
    if (!SSHSessionFilter(filterEdit->text()).isEmpty())
        applyFilter();
}

void SSHSidebarPanel::focusSessions()
{
    // Gives the arrow keys a place to start, but keeps a row that is already current.
    if (!tree->currentItem() && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFocus(Qt::ShortcutFocusReason);
}

void SSHSidebarPanel::selectSession(const QString &id)
{
    // Goes through the tree in display order and stops at the first match, which matters when a
    // session is listed under several groups. An unknown id changes nothing.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->data(0, KindRole).toString() != sessionKind || item->data(0, IdRole).toString() != id)
            continue;
        // A row in a closed group could not be seen or scrolled to.
        if (item->parent())
            item->parent()->setExpanded(true);
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
        return;
    }
}

void SSHSidebarPanel::saveExpandedState()
{
    // Each update rewrites the whole file, so leave groups that did not change alone.
    QVector<SSHGroup> changed;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->data(0, KindRole).toString() != groupKind)
            continue;
        // A group that is gone from the store, or never had an id, comes back with an empty id and
        // is skipped below.
        SSHGroup group = store->group(item->data(0, IdRole).toString());
        // Asks for the state apart from the filter, so groups that a search opened are not saved
        // as open.
        if (group.id.isEmpty() || group.expanded == tree->isOpen(item))
            continue;
        group.expanded = tree->isOpen(item);
        changed.append(group);
    }
    if (changed.isEmpty())
        return;
    // Rebuilt once at the end: a rebuild in between would reopen the groups not written yet.
    holdRefresh = true;
    // Each update emits sessionsChanged at once. Suppose A and B were both closed by the user but
    // saved open: a rebuild after A would open B on screen, and the next one would then keep it
    // open although B had just been saved as closed.
    for (const SSHGroup &group : qAsConst(changed))
        store->updateGroup(group);
    // Reset before the rebuild, which also makes up for the signals ignored meanwhile.
    holdRefresh = false;
    refresh();
}

void SSHSidebarPanel::focusFilter()
{
    filterEdit->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it.
    filterEdit->selectAll();
}

void SSHSidebarPanel::applyFilter()
{
    const SSHSessionFilter filter(filterEdit->text());
    if (!filter.isEmpty()) {
        // Runs for the first filter after a rebuild and empties the list, so later keystrokes go
        // straight to setFilter(). An ungrouped session has no parent and gets an empty group
        // name; the others can be found by the name of their group.
        for (const auto &entry : qAsConst(unsearched)) {
            const QTreeWidgetItem *group = entry.first->parent();
            entry.first->setData(
                0, SSHSessionTree::SearchRole,
                SSHSessionFilter::searchText(listed.at(entry.second), group ? group->text(0) : QString()));
        }
        unsearched.clear();
    }
    // Called for an empty filter too, since that is what shows the hidden rows again.
    tree->setFilter(filter);
}

void SSHSidebarPanel::connectMatch()
{
    // Enter in an empty field, or one with just spaces, must not connect: with no filter the first
    // session in sight would be taken.
    if (SSHSessionFilter(filterEdit->text()).isEmpty())
        return;
    const QList<QTreeWidgetItem *> shown = tree->shownSessions();
    if (shown.isEmpty())
        return;
    // A current row the filter still shows wins over the first match, so a choice made with the
    // arrow keys is kept.
    QTreeWidgetItem *chosen = shown.contains(tree->currentItem()) ? tree->currentItem() : shown.first();
    onItemDoubleClicked(chosen, 0);
}

void SSHSidebarPanel::enterResults(bool first)
{
    QList<QTreeWidgetItem *> shown = tree->shownSessions();
    // Without a session in sight, a group row is a place to start from too.
    for (int i = 0; shown.isEmpty() && i < tree->topLevelItemCount(); ++i) {
        // The loop condition ends the search at the first visible row, so Up and Down both lead to
        // that one group.
        if (!tree->topLevelItem(i)->isHidden())
            shown << tree->topLevelItem(i);
    }
    if (shown.isEmpty())
        return;
    tree->setCurrentItem(first ? shown.first() : shown.last());
    tree->setFocus(Qt::OtherFocusReason);
}

void SSHSidebarPanel::dismissFilter()
{
    // Clearing emits textChanged, so the tree is complete again before filterDismissed goes out.
    // An already empty field skips that step but still sends the signal.
    filterEdit->clear();
    emit filterDismissed();
}

void SSHSidebarPanel::requestMove(const QString &sessionId, const QString &groupId)
{
    // Shared by drops and the menu. A session deleted meanwhile comes back with an empty id, and
    // one already in the group needs no move; neither leads to a request.
    const SSHSession session = store->session(sessionId);
    if (!session.id.isEmpty() && session.groupId != groupId)
        emit moveSessionRequested(session, groupId);
}

void SSHSidebarPanel::onQuickConnect()
{
    const QString input = quickConnectEdit->text().trimmed();
    if (input.isEmpty())
        return;
    // The text goes out trimmed but otherwise unchecked; making sense of it is up to the receiver.
    emit quickConnectRequested(input);
    quickConnectEdit->clear();
}

void SSHSidebarPanel::onItemDoubleClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item || item->data(0, KindRole).toString() != sessionKind)
        return;
    // Read from the store rather than the row, so the connection uses the values as they are now,
    // and a session that is gone is ignored.
    const SSHSession session = store->session(item->data(0, IdRole).toString());
    if (!session.id.isEmpty())
        emit connectRequested(session);
}

void SSHSidebarPanel::showContextMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("sidebarMenu"));
    // The records are looked up now, so an entry acts on what the menu was opened for.
    QHash<QAction *, std::function<void()>> requests;
    // Files each action with what it should do, to be run after the menu closes. Capturing by
    // reference works because `add` is not used beyond this call.
    auto add = [&](const QString &text, const char *name, std::function<void()> request) {
        QAction *action = menu.addAction(text);
        action->setObjectName(QLatin1String(name));
        requests.insert(action, std::move(request));
    };
    // Null over empty space, which leaves just the two "New" entries. The item is not touched once
    // the menu is open, as a rebuild meanwhile would delete it; the requests hold copies of the
    // records.
    const QTreeWidgetItem *item = tree->itemAt(pos);
    const QString kind = item ? item->data(0, KindRole).toString() : QString();
    const QString id = item ? item->data(0, IdRole).toString() : QString();
    if (kind == sessionKind) {
        const SSHSession session = store->session(id);
        if (!session.id.isEmpty()) {
            add(QStringLiteral("Connect"), "connectSessionAction",
                [this, session] { emit connectRequested(session); });
            add(QStringLiteral("Edit"), "editSessionAction",
                [this, session] { emit editSessionRequested(session); });
            add(QStringLiteral("Duplicate"), "duplicateSessionAction",
                [this, session] { emit duplicateSessionRequested(session); });
            QMenu *move = menu.addMenu(QStringLiteral("Move to Group"));
            move->setObjectName(QStringLiteral("moveToGroupMenu"));
            // The default group, with its empty id, stands for "no group" and comes first.
            QVector<SSHGroup> targets{SSHGroup()};
            for (const SSHGroup &group : store->groups()) {
                // A group without an id could not be told from the "(No Group)" entry.
                if (!group.id.isEmpty())
                    targets.append(group);
            }
            for (const SSHGroup &group : targets) {
                // "&" in a name would turn the next letter into a mnemonic.
                const QString text =
                    group.id.isEmpty() ? QStringLiteral("(No Group)")
                                       : QString(group.name).replace(QLatin1Char('&'), QStringLiteral("&&"));
                QAction *action = move->addAction(text);
                // The group's id names it; the entry for no group has none.
                action->setObjectName(QStringLiteral("moveToGroupAction:") + group.id);
                action->setCheckable(true);
                // The group the session is in is ticked and disabled, so it shows where the
                // session is without offering a move that changes nothing.
                action->setChecked(group.id == session.groupId);
                action->setEnabled(group.id != session.groupId);
                const QString groupId = group.id;
                // Goes by the id through requestMove(), which checks again whether the session
                // still exists and still needs the move.
                requests.insert(action, [this, session, groupId] { requestMove(session.id, groupId); });
            }
            add(QStringLiteral("Delete"), "deleteSessionAction",
                [this, session] { emit deleteSessionRequested(session); });
            menu.addSeparator();
        }
    } else if (kind == groupKind) {
        const SSHGroup group = store->group(id);
        if (!group.id.isEmpty()) {
            add(QStringLiteral("Edit Group"), "editGroupAction",
                [this, group] { emit editGroupRequested(group); });
            add(QStringLiteral("Delete Group"), "deleteGroupAction",
                [this, group] { emit deleteGroupRequested(group); });
            menu.addSeparator();
        }
    }
    add(QStringLiteral("New Session..."), "newSessionAction", [this] { emit newSessionRequested(); });
    add(QStringLiteral("New Group..."), "newGroupAction", [this] { emit newGroupRequested(); });

    // Emitted once the menu is gone, so the dialogs that follow do not run inside its loop.
    QAction *chosen = menu.exec(tree->viewport()->mapToGlobal(pos));
    // Null when the menu was dismissed. Choices from the submenu come back through the same
    // exec(), so one lookup serves both.
    if (chosen && requests.contains(chosen))
        requests.value(chosen)();
}
