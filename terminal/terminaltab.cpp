// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminaltab.h"

#include <QKeyEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <numeric>

#include <qtermwidget.h>

#include "terminal/paneframe.h"
#include "terminal/terminalsession.h"

namespace {

// Shared by all tabs: a key handed to a pane of another tab must not be handed on again.
bool forwardingKeys = false;

QSplitter *newSplitter(Qt::Orientation orientation)
{
    auto *splitter = new QSplitter(orientation);
    splitter->setObjectName(QStringLiteral("paneSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(4);
    return splitter;
}

// A paste is one key event without a key, its text bracketed (or not) for the program of the
// pane it was pasted into. Another pane gets it as its own program asked for: unbracketed lines
// sent to a shell that brackets pastes would run one by one.
void forwardTo(QTermWidget *terminal, QKeyEvent *event)
{
    static const QString open = QStringLiteral("\x1b[200~");
    static const QString close = QStringLiteral("\x1b[201~");
    QString text = event->text();
    if (event->key() != 0 || text.isEmpty()) {
        terminal->sendKeyEvent(event);
        return;
    }
    if (text.startsWith(open) && text.endsWith(close))
        text = text.mid(open.size(), text.size() - open.size() - close.size());
    terminal->bracketText(text);
    QKeyEvent paste(event->type(), 0, event->modifiers(), text);
    terminal->sendKeyEvent(&paste);
}

} // namespace

TerminalTab::TerminalTab(TerminalSession *first, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    adopt(first);
    layout->addWidget(first->widget());
    setFocusProxy(first->widget());
    focused = first;
}

void TerminalTab::adopt(TerminalSession *session)
{
    session->setParent(this);
    connect(session, &TerminalSession::focusReceived, this, [this, session] { setFocused(session); });
    // Keys typed into the focused pane are handed to every other pane as keys, so each
    // terminal encodes them for the program in it (cursor keys differ in full-screen programs).
    // The terminal hands a paste on as one key event carrying the text, so pastes go along.
    connect(session->terminal(), &QTermWidget::termKeyPressed, this,
            [this, session](QKeyEvent *event) { forwardKey(session, event); });
}

QWidget *TerminalTab::root() const
{
    return layout()->itemAt(0) ? layout()->itemAt(0)->widget() : nullptr;
}

QSplitter *TerminalTab::rootSplitter() const
{
    return qobject_cast<QSplitter *>(root());
}

TerminalSession *TerminalTab::sessionOf(const QWidget *paneWidget) const
{
    for (TerminalSession *session : findChildren<TerminalSession *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (session->widget() == paneWidget)
            return session;
    }
    return nullptr;
}

WorkspaceState::Layout
TerminalTab::paneLayout(const std::function<WorkspaceState::Pane(const TerminalSession *)> &describe) const
{
    std::function<WorkspaceState::Layout(const QWidget *)> walk = [&](const QWidget *widget) {
        WorkspaceState::Layout part;
        if (auto *splitter = qobject_cast<const QSplitter *>(widget)) {
            part.orientation = splitter->orientation();
            part.sizes = splitter->sizes().toVector();
            for (int i = 0; i < splitter->count(); ++i)
                part.parts.push_back(walk(splitter->widget(i)));
        } else if (const TerminalSession *session = sessionOf(widget)) {
            part.pane = describe(session);
        }
        return part;
    };
    return walk(root());
}

void TerminalTab::arrange(const WorkspaceState::Layout &shape, const QList<TerminalSession *> &panes)
{
    int next = 0;
    QList<QPair<QSplitter *, QList<int>>> sized;
    std::function<QWidget *(const WorkspaceState::Layout &)> build = [&](const WorkspaceState::Layout &part) {
        if (!part.isSplit()) {
            TerminalSession *session = panes.value(next++);
            if (session != panes.first())
                adopt(session);
            return static_cast<QWidget *>(session->widget());
        }
        QSplitter *splitter = newSplitter(part.orientation);
        for (const WorkspaceState::Layout &child : part.parts)
            splitter->addWidget(build(child));
        if (part.sizes.size() == splitter->count())
            sized.append({splitter, part.sizes.toList()});
        return static_cast<QWidget *>(splitter);
    };
    // Out of the tab's own layout first: building moves the first pane into a splitter.
    QWidget *old = root();
    layout()->removeWidget(old);
    QWidget *built = build(shape);
    layout()->addWidget(built);
    setFocusProxy(built == old ? old : nullptr);
    // Shown first, sized then: a splitter gives a hidden child no space.
    built->show();
    for (QSplitter *splitter : findChildren<QSplitter *>())
        splitter->show();
    for (TerminalSession *session : panes)
        session->widget()->show();
    for (const auto &entry : sized)
        entry.first->setSizes(entry.second);
    updateMarks();
}

void TerminalTab::split(TerminalSession *beside, TerminalSession *added, Qt::Orientation orientation)
{
    adopt(added);
    PaneFrame *old = beside->widget();
    PaneFrame *fresh = added->widget();
    const int whole = orientation == Qt::Horizontal ? old->width() : old->height();
    auto *parentSplitter = qobject_cast<QSplitter *>(old->parentWidget());
    // Every widget is shown before sizes are set: a splitter gives a hidden child no space.
    if (parentSplitter && parentSplitter->orientation() == orientation) {
        // Another pane in the same row (or column): the row's space is shared evenly, as
        // halving the split pane alone would leave three panes at 50/25/25.
        const QList<int> before = parentSplitter->sizes();
        const int total = std::accumulate(before.begin(), before.end(), 0);
        parentSplitter->insertWidget(parentSplitter->indexOf(old) + 1, fresh);
        fresh->show();
        const int count = parentSplitter->count();
        QList<int> sizes;
        for (int i = 0; i < count; ++i)
            sizes << total / count + (i < total % count ? 1 : 0);
        parentSplitter->setSizes(sizes);
    } else {
        // The pane becomes a splitter of two, in its place and of its size.
        QSplitter *splitter = newSplitter(orientation);
        if (parentSplitter) {
            const QList<int> sizes = parentSplitter->sizes();
            parentSplitter->replaceWidget(parentSplitter->indexOf(old), splitter);
            splitter->show();
            parentSplitter->setSizes(sizes);
        } else {
            // The layout hands back the item it held the pane by; it is ours to delete.
            delete layout()->replaceWidget(old, splitter);
            splitter->show();
            setFocusProxy(nullptr);
        }
        splitter->addWidget(old);
        splitter->addWidget(fresh);
        old->show();
        fresh->show();
        splitter->setSizes({whole - whole / 2, whole / 2});
    }
    focusSession(added);
    updateMarks();
}

int TerminalTab::remove(TerminalSession *session)
{
    disconnect(session, nullptr, this, nullptr);
    if (session->terminal())
        disconnect(session->terminal(), nullptr, this, nullptr);
    QList<TerminalSession *> before = sessions();
    const int at = before.indexOf(session);
    before.removeAll(session);
    // The keyboard moves on (to the pane that takes this one's place, else the one before it)
    // before the pane goes: hiding the widget with the focus would hand it to whatever comes
    // next in the window, or to nothing.
    TerminalSession *next = focused;
    if (!next || next == session)
        next = before.value(qMin(at, int(before.size()) - 1));
    if (next)
        focusSession(next);

    PaneFrame *frame = session->widget();
    auto *parentSplitter = frame ? qobject_cast<QSplitter *>(frame->parentWidget()) : nullptr;
    if (frame) {
        frame->hide();
        frame->setParent(nullptr);
    }
    // A splitter left with one child gives way to it.
    if (parentSplitter && parentSplitter->count() == 1) {
        QWidget *last = parentSplitter->widget(0);
        if (auto *grand = qobject_cast<QSplitter *>(parentSplitter->parentWidget())) {
            const QList<int> sizes = grand->sizes();
            grand->replaceWidget(grand->indexOf(parentSplitter), last);
            grand->setSizes(sizes);
        } else {
            delete layout()->replaceWidget(parentSplitter, last);
        }
        last->show();
        parentSplitter->deleteLater();
    }
    session->deleteLater();

    if (before.size() == 1 && !rootSplitter())
        setFocusProxy(before.first()->widget());
    // Moving widgets between splitters may have taken the focus along.
    if (next)
        focusSession(next);
    updateMarks();
    return before.size();
}

QList<TerminalSession *> TerminalTab::sessions() const
{
    QList<TerminalSession *> list;
    // Depth first through the splitters: the order in which the panes read.
    QList<QWidget *> pending{root()};
    while (!pending.isEmpty()) {
        QWidget *widget = pending.takeFirst();
        if (auto *splitter = qobject_cast<QSplitter *>(widget)) {
            for (int i = splitter->count() - 1; i >= 0; --i)
                pending.prepend(splitter->widget(i));
        } else if (TerminalSession *session = sessionOf(widget)) {
            list << session;
        }
    }
    return list;
}

TerminalSession *TerminalTab::focusedSession() const
{
    return focused;
}

void TerminalTab::focusSession(TerminalSession *session)
{
    setFocused(session);
    if (session && session->terminal())
        session->terminal()->setFocus(Qt::OtherFocusReason);
}

void TerminalTab::setFocused(TerminalSession *session)
{
    if (focused == session)
        return;
    focused = session;
    updateMarks();
    emit focusedSessionChanged(session);
}

TerminalSession *TerminalTab::neighbour(Direction direction) const
{
    if (!focused)
        return nullptr;
    const QRect from(focused->widget()->mapTo(this, QPoint()), focused->widget()->size());
    TerminalSession *best = nullptr;
    int bestDistance = 0;
    for (TerminalSession *session : sessions()) {
        if (session == focused)
            continue;
        const QRect to(session->widget()->mapTo(this, QPoint()), session->widget()->size());
        // Entirely on that side, and overlapping across it; the nearest, then the most aligned.
        bool beyond = false;
        int gap = 0;
        int offset = 0;
        switch (direction) {
        case Direction::Left:
            beyond = to.right() < from.left() && to.bottom() >= from.top() && to.top() <= from.bottom();
            gap = from.left() - to.right();
            offset = qAbs(to.center().y() - from.center().y());
            break;
        case Direction::Right:
            beyond = to.left() > from.right() && to.bottom() >= from.top() && to.top() <= from.bottom();
            gap = to.left() - from.right();
            offset = qAbs(to.center().y() - from.center().y());
            break;
        case Direction::Up:
            beyond = to.bottom() < from.top() && to.right() >= from.left() && to.left() <= from.right();
            gap = from.top() - to.bottom();
            offset = qAbs(to.center().x() - from.center().x());
            break;
        case Direction::Down:
            beyond = to.top() > from.bottom() && to.right() >= from.left() && to.left() <= from.right();
            gap = to.top() - from.bottom();
            offset = qAbs(to.center().x() - from.center().x());
            break;
        }
        const int distance = gap * 10000 + offset;
        if (beyond && (!best || distance < bestDistance)) {
            best = session;
            bestDistance = distance;
        }
    }
    return best;
}

void TerminalTab::setCustomTitle(const QString &title)
{
    // One line: a name read from a file may carry line breaks or other control characters.
    QString line = title;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    ownTitle = line.simplified();
}

void TerminalTab::setBroadcasting(bool on)
{
    broadcasting = on;
    updateMarks();
}

void TerminalTab::setBroadcastToAll(std::function<QList<TerminalSession *>()> panes)
{
    everyPane = std::move(panes);
    updateMarks();
}

void TerminalTab::setBroadcastExcluded(TerminalSession *session, bool excluded)
{
    session->setBroadcastExcluded(excluded);
    updateMarks();
}

void TerminalTab::updateMarks()
{
    const QList<TerminalSession *> panes = sessions();
    const bool several = panes.size() > 1;
    for (TerminalSession *session : panes) {
        const bool isFocused = session == focused;
        PaneFrame::Mark mark = PaneFrame::Mark::None;
        // Left out shows whether or not anything broadcasts now, so the choice is never hidden.
        if (session->isBroadcastExcluded())
            mark = isFocused ? PaneFrame::Mark::ExcludedFocused : PaneFrame::Mark::Excluded;
        else if (sendsInput())
            mark = isFocused ? PaneFrame::Mark::BroadcastFocused : PaneFrame::Mark::Broadcast;
        else if (several)
            mark = isFocused ? PaneFrame::Mark::Focused : PaneFrame::Mark::Unfocused;
        session->widget()->setMark(mark);
        session->widget()->setLeftOutNotice(session->isBroadcastExcluded() && sendsInput());
    }
}

void TerminalTab::forwardKey(TerminalSession *from, QKeyEvent *event)
{
    if (!sendsInput() || forwardingKeys || from != focused || from->isBroadcastExcluded())
        return;
    const QList<TerminalSession *> targets = everyPane ? everyPane() : sessions();
    forwardingKeys = true;
    for (TerminalSession *session : targets) {
        if (session != from && !session->isBroadcastExcluded() && session->terminal())
            forwardTo(session->terminal(), event);
    }
    forwardingKeys = false;
}
