// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/paneframe.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Wide enough to see at a glance, narrow enough to cost no terminal column.
constexpr int borderWidth = 2;
constexpr int broadcastWidth = 3;

} // namespace

PaneFrame::PaneFrame(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void PaneFrame::setChild(QWidget *child)
{
    layout()->addWidget(child);
    setFocusProxy(child);
}

QColor PaneFrame::markColor(Mark mark, const QPalette &palette)
{
    switch (mark) {
    case Mark::None:
        return QColor();
    case Mark::Unfocused:
        return palette.color(QPalette::Window);
    case Mark::Focused:
        return palette.color(QPalette::Highlight);
    case Mark::Broadcast:
        return QColor(0xb3, 0x3a, 0x1d);
    case Mark::BroadcastFocused:
        return QColor(0xff, 0x6a, 0x2b);
    case Mark::Excluded:
        return palette.color(QPalette::Mid);
    case Mark::ExcludedFocused:
        return palette.color(QPalette::Highlight);
    }
    return QColor();
}

void PaneFrame::setMark(Mark mark)
{
    if (mark == current)
        return;
    current = mark;
    const bool broadcast = mark != Mark::None && mark != Mark::Unfocused && mark != Mark::Focused;
    const int width = mark == Mark::None ? 0 : broadcast ? broadcastWidth : borderWidth;
    layout()->setContentsMargins(width, width, width, width);
    update();
}

void PaneFrame::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const QColor color = markColor(current, palette());
    if (!color.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), color);
    // Stripes of the broadcast colour over the plain border: broadcast, crossed out.
    if (current == Mark::Excluded || current == Mark::ExcludedFocused)
        painter.fillRect(rect(), QBrush(markColor(Mark::Broadcast, palette()), Qt::BDiagPattern));
}

void PaneFrame::setLeftOutNotice(bool shown)
{
    if (shown && !notice) {
        notice = new QLabel(QStringLiteral("Left out of broadcast"), this);
        notice->setObjectName(QStringLiteral("leftOutNotice"));
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setMargin(3);
        // Its own palette, painted by itself: a window style sheet cannot hide it.
        QPalette colors = notice->palette();
        colors.setColor(QPalette::Window, markColor(Mark::Broadcast, palette()));
        colors.setColor(QPalette::WindowText, Qt::white);
        notice->setPalette(colors);
        notice->setAutoFillBackground(true);
    }
    if (!notice)
        return;
    notice->setVisible(shown);
    if (shown) {
        notice->adjustSize();
        placeNotice();
        notice->raise();
    }
}

bool PaneFrame::hasLeftOutNotice() const
{
    return notice && !notice->isHidden();
}

void PaneFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNotice();
}

void PaneFrame::placeNotice()
{
    // Top right, inside the border and clear of the scroll bar's usual place at the far edge.
    if (notice)
        notice->move(qMax(0, width() - notice->width() - 24), broadcastWidth + 2);
}
