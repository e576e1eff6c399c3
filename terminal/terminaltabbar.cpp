// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminaltabbar.h"

namespace {

// What a tab keeps of its name at the least: "Term 12" whole, longer names their start.
constexpr int readableCharacters = 8;

} // namespace

TerminalTabBar::TerminalTabBar(QWidget *parent) : QTabBar(parent), markStyle(new TabMarkStyle)
{
    setObjectName(QStringLiteral("terminalTabBar"));
    setStyle(markStyle);
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(true);
    setExpanding(false);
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
    // The library's minimum keeps three characters; a name needs a few more to be told apart.
    const QSize full = tabSizeHint(index);
    QSize least = QTabBar::minimumTabSizeHint(index);
    const int extra = fontMetrics().averageCharWidth() * (readableCharacters - 3);
    least.setWidth(qMin(full.width(), least.width() + extra));
    return least;
}
