// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QTabBar>

#include "terminal/tabmarkstyle.h"

// The strip of terminal tabs: tabs give up width down to a readable few characters of their
// name (cut at the end) before the strip scrolls, and marks show in their own colours.
class TerminalTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TerminalTabBar(QWidget *parent = nullptr);
    ~TerminalTabBar() override;

    void setMarkColors(const TabMarkStyle::Colors &colors);

protected:
    QSize minimumTabSizeHint(int index) const override;
    void tabLayoutChange() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the tabs do not all fit, only the current one keeps its close button: its room goes
    // to the names of the others.
    void fitCloseButtons();
    bool fitting = false;
    // Not a child: the widget still uses its style while its children go.
    TabMarkStyle *markStyle;
};
