// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/tabmarkstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QVector>

#include "terminal/tablabel.h"

// Paints a tab's text in pieces of different colours. drawItemText takes the known marks off the
// front one by one, then draws them and the name side by side where the whole text would stand;
// text without marks goes to the base style. That base is a new instance of the application's
// style, made by name, because QProxyStyle takes ownership of the style it is given.
TabMarkStyle::TabMarkStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->objectName())) {}

void TabMarkStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    // The marks come first, each a glyph and a space (see TabLabel::text).
    struct Part
    {
        QString text;
        QColor color;
    };
    QVector<Part> parts;
    bool broadcasting = false;
    int at = 0;
    for (;;) {
        const QStringRef rest = text.midRef(at);
        if (rest.startsWith(TabLabel::broadcastMark)) {
            broadcasting = true;
            parts.append({TabLabel::broadcastMark, marks.broadcast});
        } else if (rest.startsWith(TabLabel::failedMark)) {
            // The invalid colour means "as the name" and is filled in below, as is any mark colour
            // that was not set.
            parts.append({TabLabel::failedMark, QColor()});
        } else if (rest.startsWith(TabLabel::bellMark)) {
            parts.append({TabLabel::bellMark, marks.bell});
        } else if (rest.startsWith(TabLabel::activityMark)) {
            parts.append({TabLabel::activityMark, marks.activity});
        } else {
            break;
        }
        // With a bell and an activity mark, two characters each, this goes from 0 to 2 to 4, and
        // the name starts at 4.
        at += parts.last().text.size();
    }
    if (parts.isEmpty() || !painter) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const QColor plain = palette.color(textRole == QPalette::NoRole ? QPalette::WindowText : textRole);
    const QColor name = broadcasting && marks.broadcast.isValid() ? marks.broadcast : plain;
    for (Part &part : parts) {
        if (!part.color.isValid())
            part.color = name;
    }
    parts.append({text.mid(at), name});

    // Laid out as the whole text would be, then drawn a part at a time in its colour.
    const int vertical = flags & ~int(Qt::AlignHorizontal_Mask);
    // Horizontal alignment is taken out because each piece is drawn left-aligned at its own x; the
    // other flags serve both measuring and drawing, so the widths match.
    QVector<int> widths;
    int total = 0;
    for (const Part &part : parts) {
        widths.append(painter->boundingRect(rect, vertical | Qt::AlignLeft, part.text).width());
        total += widths.last();
    }
    // For a rectangle at 10, 100 wide, and pieces of 60 in total, x becomes 30 when centred and 50
    // when right-aligned; right() is 109 there, hence the added 1.
    int x = rect.x();
    if (flags & Qt::AlignHCenter)
        x += (rect.width() - total) / 2;
    else if (flags & Qt::AlignRight)
        x = rect.right() + 1 - total;
    painter->save();
    for (int i = 0; i < parts.size(); ++i) {
        painter->setPen(parts.at(i).color);
        painter->drawText(QRect(x, rect.y(), widths.at(i), rect.height()), vertical | Qt::AlignLeft,
                          parts.at(i).text);
        x += widths.at(i);
    }
    painter->restore();
}
