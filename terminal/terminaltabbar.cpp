// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminaltabbar.h"

namespace {

// Characters a tab keeps of its name beyond the two Qt's own minimum keeps with its "...": with
// the cut in the middle, "Te…12" still tells "Term 12" from "Term 13".
constexpr int extraCharacters = 1;

} // namespace

TerminalTabBar::TerminalTabBar(QWidget *parent) : QTabBar(parent), markStyle(new TabMarkStyle)
{
    setObjectName(QStringLiteral("terminalTabBar"));
    setStyle(markStyle);
    // The start (with the marks) and the end (a number, a host's last part) say most.
    setElideMode(Qt::ElideMiddle);
    setUsesScrollButtons(true);
    setExpanding(false);
    connect(this, &QTabBar::currentChanged, this, &TerminalTabBar::fitCloseButtons);
}

TerminalTabBar::~TerminalTabBar()
{
    setStyle(nullptr);
    delete markStyle;
}

void TerminalTabBar::setMarkColors(const TabMarkStyle::Colors &colors)
{
    markStyle->setColors(colors);
    update();
}

QSize TerminalTabBar::minimumTabSizeHint(int index) const
{
    const QSize full = tabSizeHint(index);
    QSize least = QTabBar::minimumTabSizeHint(index);
    const int extra = fontMetrics().averageCharWidth() * extraCharacters;
    least.setWidth(qMin(full.width(), least.width() + extra));
    return least;
}

void TerminalTabBar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    fitCloseButtons();
}

void TerminalTabBar::resizeEvent(QResizeEvent *event)
{
    QTabBar::resizeEvent(event);
    fitCloseButtons();
}

void TerminalTabBar::fitCloseButtons()
{
    if (fitting)
        return;
    fitting = true;
    // Widths as if every tab had its button, so hiding buttons cannot change the verdict.
    int wanted = 0;
    int buttonWidth = 0;
    for (int i = 0; i < count(); ++i) {
        QWidget *button = tabButton(i, QTabBar::RightSide);
        const int own = button ? button->sizeHint().width() : 0;
        buttonWidth = qMax(buttonWidth, own);
        wanted += tabSizeHint(i).width() + (button && button->isHidden() ? own : 0);
    }
    const bool tight = wanted > width();
    bool changed = false;
    for (int i = 0; i < count(); ++i) {
        QWidget *button = tabButton(i, QTabBar::RightSide);
        if (!button)
            continue;
        const bool show = !tight || i == currentIndex();
        if (show == !button->isHidden())
            continue;
        // A hidden button keeps no room: the tab's size is taken from the button's.
        button->resize(show ? button->sizeHint() : QSize(0, 0));
        button->setVisible(show);
        changed = true;
    }
    if (changed)
        setIconSize(iconSize()); // lays the tabs out again
    fitting = false;
}
