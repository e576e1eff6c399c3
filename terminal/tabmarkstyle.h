// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QColor>
#include <QProxyStyle>

// The tab bar's style: draws the marks in front of a tab's name (activity, bell) in colours of
// their own, and a broadcasting tab's whole name in the broadcast colour. The window's style
// sheet gives every tab one text colour, which a tab's own text colour cannot override.
class TabMarkStyle : public QProxyStyle
{
public:
    struct Colors
    {
        QColor broadcast;
        QColor activity;
        QColor bell;
    };

    TabMarkStyle();
    void setColors(const Colors &colors) { marks = colors; }

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    Colors marks;
};
