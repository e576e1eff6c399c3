// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsidebarpanel.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QStringListModel>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

#include "ui/plaintext.h"
#include "ssh/naturalorder.h"
#include "ssh/sshroute.h"
#include "ssh/sshsessionfilter.h"
#include "ssh/sshconfig.h"
#include "ssh/sshconfigimporter.h"
#include "ssh/sshsessionstore.h"
#include "sshui/sshsessiontree.h"
#include "settings/isolatedtext.h"

namespace {

constexpr int KindRole = SSHSessionTree::KindRole;
constexpr int IdRole = SSHSessionTree::IdRole;
const QString groupKind = QStringLiteral("group");
const QString sessionKind = QStringLiteral("session");

// A group's or session's colour as a round mark beside its name: the name keeps the theme's
// text colour, which any colour a user picks would make unreadable on some theme. The outline,
// a darker or lighter shade of the same colour, keeps a pale mark visible on a light list and
// a dark one on a dark list. One icon per colour, so a rebuild paints nothing new.
// A row without a colour gets a clear mark of the same size, so every name starts at one place.
QIcon colorMark(const QString &color)
{
    static QHash<QString, QIcon> marks;
    const auto found = marks.constFind(color);
    if (found != marks.constEnd())
        return *found;
    const QColor fill(color);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    if (fill.isValid() && !color.isEmpty()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor edge = fill.lightnessF() > 0.5 ? fill.darker(220) : fill.lighter(220);
        painter.setPen(QPen(fill.value() < 40 ? QColor(Qt::gray) : edge, 3));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(6.5, 6.5, 19, 19));
    }
    const QIcon icon(pixmap);
    marks.insert(color, icon);
    return icon;
}

QTreeWidgetItem *makeItem(const QString &text, const QString &kind, const QString &id, const QString &color)
{
    auto *item = new QTreeWidgetItem(QStringList(text));
    item->setData(0, KindRole, kind);
    item->setData(0, IdRole, id);
    item->setIcon(0, colorMark(color));
    if (!color.isEmpty())
        item->setData(0, SSHSessionTree::ColorRole, color);
    return item;
}

QTreeWidgetItem *sessionItem(const SSHSession &session, const QString &name)
{
    QTreeWidgetItem *item = makeItem(isolatedText(name), sessionKind, session.id, session.color);
    // The whole name and where it goes by which way, for when the sidebar is too narrow.
    item->setToolTip(
        0, plainToolTip(isolatedText(name) + QLatin1Char('\n') + isolatedText(SSHRoute::routeText(session))));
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
    shortcut->setShortcutContext(Qt::WidgetShortcut);
    widget->addAction(shortcut);
    QObject::connect(shortcut, &QAction::triggered, context, action);
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// The positions of `records` as listed: in store order, or by the names they are shown by.
template <typename List, typename Name>
QVector<int> listOrder(const List &records, SSHSidebarPanel::Order order, Name name)
{
    if (order == SSHSidebarPanel::Order::ByName) {
        QStringList names;
        names.reserve(records.size());
        for (const auto &record : records)
            names << name(record);
        return NaturalOrder::sorted(names);
    }
    QVector<int> positions(records.size());
    for (int i = 0; i < positions.size(); ++i)
        positions[i] = i;
    return positions;
}

} // namespace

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
    // No label beside these fields: their hints name them for a screen reader as well.
    filterEdit->setAccessibleName(filterEdit->placeholderText());
    // No clear button: Escape clears, and the button's fade animation is an object Qt leaks
    // when the field goes away while it runs.
    layout->addWidget(filterEdit);

    auto *quickRow = new QHBoxLayout;
    quickRow->setSpacing(2);
    quickConnectEdit = new QLineEdit(this);
    quickConnectEdit->setObjectName(QStringLiteral("quickConnectEdit"));
    quickConnectEdit->setPlaceholderText(QStringLiteral("user@host:port"));
    quickConnectEdit->setAccessibleName(QStringLiteral("Quick connect"));
    quickConnectEdit->setAccessibleDescription(quickConnectEdit->placeholderText());
    // The whole hint shows, borders and padding of any theme included.
    quickConnectEdit->setMinimumWidth(
        quickConnectEdit->fontMetrics().horizontalAdvance(quickConnectEdit->placeholderText()) + 24);
    auto *connectButton = button(QStringLiteral("Connect"), "quickConnectButton", this);
    // Addresses typed before, matched anywhere in them: "web" finds "ops@web-01".
    recentDestinations = new QStringListModel(this);
    auto *completer = new QCompleter(recentDestinations, quickConnectEdit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    quickConnectEdit->setCompleter(completer);
    // The completer leaves its list without a parent, out of reach of the window's style sheet
    // that gives pop-ups the theme's colours and an edge; as the field's pop-up it is in reach.
    // The completer, the field's child from before, goes first: it never sees its list deleted.
    QAbstractItemView *popup = completer->popup();
    popup->setObjectName(QStringLiteral("quickConnectPopup"));
    popup->setParent(quickConnectEdit, popup->windowFlags());
    quickRow->addWidget(quickConnectEdit);
    quickRow->addWidget(connectButton);
    layout->addLayout(quickRow);

    tree = new SSHSessionTree(this);
    tree->setObjectName(QStringLiteral("sessionTree"));
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setAccessibleName(QStringLiteral("SSH sessions"));
    // The hidden header would otherwise be read out as a column named "1".
    tree->setHeaderLabels({QStringLiteral("Session")});
    tree->setIndentation(16);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setGroupsMovable(sortOrder == Order::Manual);
    layout->addWidget(tree, 1);

    // A filter that finds nothing says so, instead of an empty list.
    noMatchLabel = new QLabel(this);
    noMatchLabel->setObjectName(QStringLiteral("noMatchLabel"));
    noMatchLabel->setTextFormat(Qt::PlainText);
    noMatchLabel->setWordWrap(true);
    noMatchLabel->hide();
    layout->addWidget(noMatchLabel);

    // Instead of an empty tree, what to do first.
    emptyHint = new QWidget(this);
    emptyHint->setObjectName(QStringLiteral("emptyHint"));
    auto *hintLayout = new QVBoxLayout(emptyHint);
    hintLayout->setContentsMargins(0, 8, 0, 0);
    auto *hintText = new QLabel(QStringLiteral("No saved sessions yet."), emptyHint);
    hintText->setWordWrap(true);
    auto *addButton = button(QStringLiteral("Add a session"), "addFirstSessionButton", emptyHint);
    importButton =
        button(QStringLiteral("Import from ~/.ssh/config"), "importFirstSessionsButton", emptyHint);
    hintLayout->addWidget(hintText);
    hintLayout->addWidget(addButton);
    hintLayout->addWidget(importButton);
    hintLayout->addStretch();
    emptyHint->setFocusProxy(addButton);
    emptyHint->hide();
    layout->addWidget(emptyHint, 1);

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
    connect(newSession, &QPushButton::clicked, this, &SSHSidebarPanel::newSessionRequested);
    connect(newGroup, &QPushButton::clicked, this, &SSHSidebarPanel::newGroupRequested);
    connect(addButton, &QPushButton::clicked, this, &SSHSidebarPanel::newSessionRequested);
    connect(importButton, &QPushButton::clicked, this, &SSHSidebarPanel::importSSHConfigRequested);
    // Down in the field lists every address typed before that matches what is there.
    onKey(quickConnectEdit, Qt::Key_Down, QStringLiteral("List the addresses typed before"), this,
          [this, completer] {
              completer->setCompletionPrefix(quickConnectEdit->text());
              completer->complete();
          });
    // Double-click is not the only way in: Enter, keypad Enter and Space connect too.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        auto *shortcut = new QShortcut(QKeySequence(key), tree, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            QTreeWidgetItem *item = tree->currentItem();
            if (item && item->data(0, KindRole).toString() == groupKind) {
                item->setExpanded(!item->isExpanded());
                return;
            }
            // A search is done once it found what it was for. (Asked first: connecting may
            // rebuild the tree.)
            const bool session = SSHSessionTree::isSession(item);
            onItemDoubleClicked(item, 0);
            if (session)
                filterEdit->clear();
        });
    }
    connect(filterEdit, &QLineEdit::textChanged, this, &SSHSidebarPanel::applyFilter);
    connect(filterEdit, &QLineEdit::returnPressed, this, &SSHSidebarPanel::connectMatch);
    onKey(filterEdit, Qt::Key_Down, QStringLiteral("From the filter to the first match"), this,
          [this] { enterResults(true); });
    onKey(filterEdit, Qt::Key_Up, QStringLiteral("From the filter to the last match"), this,
          [this] { enterResults(false); });
    onKey(filterEdit, Qt::Key_Escape, QStringLiteral("Clear the filter and go back to the terminal"), this,
          [this] { dismissFilter(); });
    onKey(tree, Qt::Key_Escape,
          QStringLiteral("Clear the filter and go back to the terminal, from the session list"), this,
          [this] { dismissFilter(); });
    // The row's own record, looked up now: the same requests as its context menu's.
    onKey(tree, Qt::Key_Delete, QStringLiteral("Delete the selected session or group"), this, [this] {
        withRecord(
            tree->currentItem(), [this](const SSHSession &session) { emit deleteSessionRequested(session); },
            [this](const SSHGroup &group) { emit deleteGroupRequested(group); });
    });
    onKey(tree, Qt::Key_F2, QStringLiteral("Edit the selected session or group"), this, [this] {
        withRecord(
            tree->currentItem(), [this](const SSHSession &session) { emit editSessionRequested(session); },
            [this](const SSHGroup &group) { emit editGroupRequested(group); });
    });
    connect(tree, &SSHSessionTree::upFromTop, this, [this] {
        filterEdit->setFocus(Qt::OtherFocusReason);
        filterEdit->end(false);
    });
    connect(tree, &SSHSessionTree::textTyped, this, [this](const QString &text) {
        filterEdit->setFocus(Qt::OtherFocusReason);
        filterEdit->end(false);
        filterEdit->insert(text);
    });
    connect(tree, &SSHSessionTree::sessionDropped, this, &SSHSidebarPanel::onSessionDropped);
    connect(tree, &SSHSessionTree::groupDropped, this, &SSHSidebarPanel::onGroupDropped);

    connect(store, &SSHSessionStore::sessionsChanged, this, [this] {
        if (!holdRefresh)
            refresh();
    });
    refresh();
}

QSize SSHSidebarPanel::minimumSizeHint() const
{
    // The same whether the first-steps hint or the list shows: the splitter keeps the width
    // the user left the sidebar at only while the minimum does not move.
    QSize size = QWidget::minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    const int hint = emptyHint->minimumSizeHint().width() + margins.left() + margins.right();
    size.setWidth(qMax(qMax(size.width(), hint), 180));
    return size;
}

void SSHSidebarPanel::refresh()
{
    QSet<QString> openNow;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        if (tree->isOpen(item))
            openNow.insert(item->data(0, IdRole).toString());
    }
    tree->clear();

    // One pass over the sessions: each finds its group item(s) by id. Ids read from the file
    // may repeat, and then every group with that id lists the session.
    const QVector<SSHGroup> groups = store->groups();
    const QVector<int> groupOrder = listOrder(groups, sortOrder, [](const SSHGroup &g) { return g.name; });
    QList<QTreeWidgetItem *> topLevel;
    topLevel.reserve(groups.size());
    QHash<QString, QVector<QTreeWidgetItem *>> groupItems;
    for (const int i : groupOrder) {
        const SSHGroup &group = groups.at(i);
        QTreeWidgetItem *item = makeItem(isolatedText(group.name), groupKind, group.id, group.color);
        item->setData(0, SSHSessionTree::SearchRole, SSHSessionFilter::searchText(group.name));
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        topLevel.append(item);
        if (!group.id.isEmpty())
            groupItems[group.id].append(item);
    }

    QList<QTreeWidgetItem *> ungrouped;
    listed = store->sessions();
    unsearched.clear();
    // Each session's shown name is made once, for sorting as for its item.
    QStringList names;
    names.reserve(listed.size());
    for (const SSHSession &session : qAsConst(listed))
        names << session.displayName();
    const QVector<int> sessionOrder = listOrder(names, sortOrder, [](const QString &name) { return name; });
    for (const int i : sessionOrder) {
        const SSHSession &session = listed.at(i);
        if (session.groupId.isEmpty()) {
            ungrouped.append(sessionItem(session, names.at(i)));
            unsearched.append({ungrouped.last(), i});
            continue;
        }
        // A session whose group is gone is not shown at all.
        const auto parents = groupItems.constFind(session.groupId);
        if (parents == groupItems.constEnd())
            continue;
        for (QTreeWidgetItem *parent : *parents) {
            parent->addChild(sessionItem(session, names.at(i)));
            unsearched.append({parent->child(parent->childCount() - 1), i});
        }
    }

    tree->addTopLevelItems(topLevel + ungrouped);
    for (int k = 0; k < groupOrder.size(); ++k) {
        const SSHGroup &group = groups.at(groupOrder.at(k));
        topLevel.at(k)->setExpanded(group.expanded || openNow.contains(group.id));
    }
    showEmptyHint(groups.isEmpty() && listed.isEmpty());
    // Fresh items are all shown, so only a filter in force has anything to do.
    if (!SSHSessionFilter(filterEdit->text()).isEmpty())
        applyFilter();
}

void SSHSidebarPanel::setOrder(Order order)
{
    if (order == sortOrder)
        return;
    sortOrder = order;
    tree->setGroupsMovable(order == Order::Manual);
    refresh();
}

void SSHSidebarPanel::setRecentDestinations(const QStringList &destinations)
{
    recentDestinations->setStringList(destinations);
    // The list may be wider than the field: every address shows whole.
    QAbstractItemView *popup = quickConnectEdit->completer()->popup();
    int widest = 0;
    for (const QString &destination : destinations)
        widest = qMax(widest, popup->fontMetrics().horizontalAdvance(destination));
    popup->setMinimumWidth(widest + popup->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                           2 * popup->frameWidth() + 24);
}

void SSHSidebarPanel::showEmptyHint(bool empty)
{
    tree->setHidden(empty);
    emptyHint->setVisible(empty);
    if (empty)
        noMatchLabel->hide();
    if (empty)
        countImportableHosts();
}

void SSHSidebarPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!emptyHint->isHidden())
        countImportableHosts();
}

void SSHSidebarPanel::countImportableHosts()
{
    // Reading the configuration waits until someone can see the answer.
    if (!isVisible())
        return;
    const QFileInfo config(SSHConfig::userConfigPath());
    importButton->setVisible(config.isFile());
    if (!config.isFile())
        return;
    const QPair<QDateTime, qint64> seen{config.lastModified(), config.size()};
    if (seen == countedConfig)
        return;
    countedConfig = seen;
    const int hosts = SSHConfigImporter(*store).candidates(QString()).size();
    importButton->setText(
        QStringLiteral("Import from ~/.ssh/config (%1)")
            .arg(hosts == 1 ? QStringLiteral("1 host") : QStringLiteral("%1 hosts").arg(hosts)));
}

void SSHSidebarPanel::focusSessions()
{
    if (tree->isHidden()) {
        emptyHint->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (!tree->currentItem() && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFocus(Qt::ShortcutFocusReason);
}

void SSHSidebarPanel::selectSession(const QString &id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->data(0, KindRole).toString() != sessionKind || item->data(0, IdRole).toString() != id)
            continue;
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
        SSHGroup group = store->group(item->data(0, IdRole).toString());
        if (group.id.isEmpty() || group.expanded == tree->isOpen(item))
            continue;
        group.expanded = tree->isOpen(item);
        changed.append(group);
    }
    if (changed.isEmpty())
        return;
    // Rebuilt once at the end: a rebuild in between would reopen the groups not written yet.
    holdRefresh = true;
    for (const SSHGroup &group : qAsConst(changed))
        store->updateGroup(group);
    holdRefresh = false;
    refresh();
}

void SSHSidebarPanel::focusFilter()
{
    filterEdit->setFocus(Qt::ShortcutFocusReason);
    filterEdit->selectAll();
}

void SSHSidebarPanel::applyFilter()
{
    const SSHSessionFilter filter(filterEdit->text());
    if (!filter.isEmpty()) {
        for (const auto &entry : qAsConst(unsearched)) {
            const QTreeWidgetItem *group = entry.first->parent();
            entry.first->setData(
                0, SSHSessionTree::SearchRole,
                SSHSessionFilter::searchText(listed.at(entry.second), group ? group->text(0) : QString()));
        }
        unsearched.clear();
    }
    tree->setFilter(filter);
    bool anything = filter.isEmpty() || !tree->shownSessions().isEmpty();
    for (int i = 0; !anything && i < tree->topLevelItemCount(); ++i)
        anything = !tree->topLevelItem(i)->isHidden();
    const bool sayNone = !anything && !tree->isHidden();
    if (sayNone)
        noMatchLabel->setText(
            QStringLiteral("No sessions match \u201C%1\u201D").arg(filterEdit->text().trimmed()));
    noMatchLabel->setVisible(sayNone);
}

void SSHSidebarPanel::connectMatch()
{
    if (SSHSessionFilter(filterEdit->text()).isEmpty())
        return;
    const QList<QTreeWidgetItem *> shown = tree->shownSessions();
    if (shown.isEmpty())
        return;
    QTreeWidgetItem *chosen = shown.contains(tree->currentItem()) ? tree->currentItem() : shown.first();
    onItemDoubleClicked(chosen, 0);
    filterEdit->clear();
}

void SSHSidebarPanel::enterResults(bool first)
{
    QList<QTreeWidgetItem *> shown = tree->shownSessions();
    // Without a session in sight, a group row is a place to start from too.
    for (int i = 0; shown.isEmpty() && i < tree->topLevelItemCount(); ++i) {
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
    filterEdit->clear();
    emit filterDismissed();
}

void SSHSidebarPanel::withRecord(const QTreeWidgetItem *item,
                                 const std::function<void(const SSHSession &)> &onSession,
                                 const std::function<void(const SSHGroup &)> &onGroup)
{
    const QString id = item ? item->data(0, IdRole).toString() : QString();
    if (SSHSessionTree::isSession(item)) {
        const SSHSession session = store->session(id);
        if (!session.id.isEmpty())
            onSession(session);
    } else if (item) {
        const SSHGroup group = store->group(id);
        if (!group.id.isEmpty())
            onGroup(group);
    }
}

void SSHSidebarPanel::requestMove(const QString &sessionId, const QString &groupId)
{
    const SSHSession session = store->session(sessionId);
    if (!session.id.isEmpty() && session.groupId != groupId)
        emit moveSessionRequested(session, groupId);
}

void SSHSidebarPanel::onSessionDropped(const QString &sessionId, QTreeWidgetItem *target)
{
    const bool onSession = SSHSessionTree::isSession(target);
    const QTreeWidgetItem *group = onSession ? target->parent() : target;
    const QString groupId = group ? group->data(0, IdRole).toString() : QString();
    if (sortOrder == Order::ByName) {
        requestMove(sessionId, groupId);
        return;
    }
    const SSHSession session = store->session(sessionId);
    if (session.id.isEmpty())
        return;
    const QString beforeId = onSession ? target->data(0, IdRole).toString() : QString();
    // Nothing to do when it already is right before that session (or last) in that group.
    if (session.groupId == groupId) {
        if (beforeId == sessionId)
            return;
        QString next;
        bool found = false;
        for (const SSHSession &other : store->sessions()) {
            if (other.groupId != groupId)
                continue;
            if (found) {
                next = other.id;
                break;
            }
            found = other.id == sessionId;
        }
        if (next == beforeId)
            return;
    }
    emit placeSessionRequested(session, groupId, beforeId);
}

void SSHSidebarPanel::onGroupDropped(const QString &groupId, QTreeWidgetItem *target)
{
    const SSHGroup group = store->group(groupId);
    if (sortOrder != Order::Manual || group.id.isEmpty())
        return;
    // On a session of a group: before that group; on what is not in a group: last.
    const QTreeWidgetItem *onGroup = SSHSessionTree::isSession(target) ? target->parent() : target;
    const QString beforeId = onGroup ? onGroup->data(0, IdRole).toString() : QString();
    if (beforeId == groupId)
        return;
    const QVector<SSHGroup> groups = store->groups();
    for (int i = 0; i < groups.size(); ++i) {
        if (groups.at(i).id == groupId) {
            const QString next = i + 1 < groups.size() ? groups.at(i + 1).id : QString();
            if (next == beforeId)
                return;
            break;
        }
    }
    emit placeGroupRequested(group, beforeId);
}

QVector<SSHSession> SSHSidebarPanel::sessionsOf(const QTreeWidgetItem *groupItem) const
{
    // One pass over the store, however large the group.
    QHash<QString, SSHSession> byId;
    for (int i = 0; i < groupItem->childCount(); ++i)
        byId.insert(groupItem->child(i)->data(0, IdRole).toString(), SSHSession());
    for (const SSHSession &session : store->sessions()) {
        const auto it = byId.find(session.id);
        if (it != byId.end() && it->id.isEmpty())
            *it = session;
    }
    QVector<SSHSession> sessions;
    for (int i = 0; i < groupItem->childCount(); ++i) {
        const SSHSession session = byId.value(groupItem->child(i)->data(0, IdRole).toString());
        if (!session.id.isEmpty())
            sessions.append(session);
    }
    return sessions;
}

void SSHSidebarPanel::onQuickConnect()
{
    const QString input = quickConnectEdit->text().trimmed();
    if (input.isEmpty())
        return;
    emit quickConnectRequested(input);
    quickConnectEdit->clear();
}

void SSHSidebarPanel::onItemDoubleClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item || item->data(0, KindRole).toString() != sessionKind)
        return;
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
    auto add = [&](const QString &text, const char *name, std::function<void()> request) {
        QAction *action = menu.addAction(text);
        action->setObjectName(QLatin1String(name));
        requests.insert(action, std::move(request));
    };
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
            QVector<SSHGroup> targets{SSHGroup()};
            for (const SSHGroup &group : store->groups()) {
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
                action->setChecked(group.id == session.groupId);
                action->setEnabled(group.id != session.groupId);
                const QString groupId = group.id;
                requests.insert(action, [this, session, groupId] { requestMove(session.id, groupId); });
            }
            add(QStringLiteral("Delete"), "deleteSessionAction",
                [this, session] { emit deleteSessionRequested(session); });
            menu.addSeparator();
        }
    } else if (kind == groupKind) {
        const SSHGroup group = store->group(id);
        if (!group.id.isEmpty()) {
            const QVector<SSHSession> sessions = sessionsOf(item);
            add(QStringLiteral("Open All"), "openAllAction",
                [this, group, sessions] { emit openSessionsRequested(group, sessions); });
            menu.actions().constLast()->setEnabled(!sessions.isEmpty());
            add(QStringLiteral("Open All in One Tab"), "openAllInOneTabAction",
                [this, group, sessions] { emit openSessionsInOneTabRequested(group, sessions); });
            menu.actions().constLast()->setEnabled(!sessions.isEmpty());
            add(QStringLiteral("Run Command..."), "runCommandAction",
                [this, group, sessions] { emit runCommandRequested(group, sessions); });
            menu.actions().constLast()->setEnabled(!sessions.isEmpty());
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
    if (chosen && requests.contains(chosen))
        requests.value(chosen)();
}
