// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/tabbaraccessible.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>

namespace {

// One tab of the bar; a tab is no object of its own, so the bar's pointer and the index say
// which.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TabAccessible(QTabBar *bar, int index) : bar(bar), index(index) {}

    // The bar pointer turns null when the bar is destroyed, and the index falls out of range when
    // tabs are closed, so the other methods check this first. A negative index never gets here, as
    // child() refuses it.
    bool isValid() const override { return bar && index < bar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return bar ? bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(bar); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return QString();
        switch (type) {
        // Each match consumes the character after the "&", so "&Save && Go" becomes "Save & Go":
        // the second "&" of a pair is kept and not read as a new mark.
        case QAccessible::Name:
            // "&&" shows as "&"; a lone "&" marks the access key.
            return QString(bar->tabText(index))
                .replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        case QAccessible::Description:
            return bar->tabToolTip(index);
        default:
            return QString();
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // tabRect() is relative to the bar, while accessibility clients expect screen coordinates;
        // only the corner needs mapping.
        const QRect area = bar->tabRect(index);
        return QRect(bar->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = index == bar->currentIndex();
        // Keyboard focus belongs to the bar as a whole, so its current tab stands for it.
        state.focused = state.selected && bar->hasFocus();
        state.invisible = !bar->isVisible() || !bar->isTabVisible(index);
        // A tab scrolled out of a crowded bar has a rectangle outside the bar's own.
        state.offscreen = !bar->rect().intersects(bar->tabRect(index));
        state.disabled = !bar->isTabEnabled(index);
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action base lies at another address than the first base, and a
        // void pointer can't be adjusted afterwards.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    // Choosing a tab is what a click on it does.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (isValid() && action == pressAction())
            bar->setCurrentIndex(index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> bar;
    int index;
};

} // namespace

TabBarAccessible::TabBarAccessible(QTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}

TabBarAccessible::~TabBarAccessible()
{
    // The tab interfaces have no QObject whose end would remove them, so they are deleted here by
    // their registered ids.
    for (const QAccessible::Id id : qAsConst(tabs))
        QAccessible::deleteAccessibleInterface(id);
}

QTabBar *TabBarAccessible::bar() const
{
    return static_cast<QTabBar *>(widget());
}

int TabBarAccessible::childCount() const
{
    // Tabs come first, then the bar's child widgets: with 3 tabs, child 3 is the widget's child 0.
    return bar()->count() + QAccessibleWidget::childCount();
}

QAccessibleInterface *TabBarAccessible::child(int index) const
{
    const int count = bar()->count();
    if (index < 0)
        return nullptr;
    if (index >= count)
        return QAccessibleWidget::child(index - count);
    // Ids are never 0, so 0 means not made yet. An interface stands for a position, not a
    // particular tab, and is reused after tabs move or close.
    if (const QAccessible::Id id = tabs.value(index))
        return QAccessible::accessibleInterface(id);
    auto *tab = new TabAccessible(bar(), index);
    tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int TabBarAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    for (auto it = tabs.cbegin(); it != tabs.cend(); ++it) {
        // An entry can outlive its tab; past the current count it is no child.
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key() < bar()->count() ? it.key() : -1;
    }
    const int other = QAccessibleWidget::indexOfChild(child);
    // Without the check, "not found" among 3 tabs would become -1 + 3 = 2, the last tab.
    return other < 0 ? -1 : other + bar()->count();
}
