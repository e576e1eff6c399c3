// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QWidget>

class QLabel;

// The thin border around one terminal pane. It shows which pane has the keyboard when a tab
// holds several, that typing goes to every pane while a tab broadcasts, and which panes are
// left out of that. It paints itself:
// a window style sheet must not be able to hide either mark.
class PaneFrame : public QWidget
{
    Q_OBJECT
public:
    // Excluded: a pane left out of broadcast, drawn striped so it differs from both kinds.
    enum class Mark { None, Unfocused, Focused, Broadcast, BroadcastFocused, Excluded, ExcludedFocused };

    explicit PaneFrame(QWidget *parent = nullptr);

    // Places `child` inside the border, filling it.
    void setChild(QWidget *child);
    void setMark(Mark mark);
    Mark mark() const { return current; }
    // A word in the pane's corner that typing elsewhere does not reach it, for while a pane
    // left out sits among panes that broadcast.
    void setLeftOutNotice(bool shown);
    bool hasLeftOutNotice() const;

    // The border's colour for a mark; invalid for none.
    static QColor markColor(Mark mark, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeNotice();

    Mark current = Mark::None;
    QLabel *notice = nullptr;
};
