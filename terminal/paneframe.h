// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QWidget>

// The thin border around one terminal pane. It shows which pane has the keyboard when a tab
// holds several, and that typing goes to every pane while a tab broadcasts. It paints itself:
// a window style sheet must not be able to hide either mark.
class PaneFrame : public QWidget
{
    Q_OBJECT
public:
    enum class Mark { None, Unfocused, Focused, Broadcast, BroadcastFocused };

    explicit PaneFrame(QWidget *parent = nullptr);

    // Places `child` inside the border, filling it.
    void setChild(QWidget *child);
    void setMark(Mark mark);
    Mark mark() const { return current; }

    // The border's colour for a mark; invalid for none.
    static QColor markColor(Mark mark, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mark current = Mark::None;
};
