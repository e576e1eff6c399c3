// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "windowplacement.h"

// Centres an off-screen rectangle by subtracting half its size from the area's centre; one
// overlapping pixel leaves it alone.
QRect placedOnScreen(const QRect &window, const QRect &available)
{
    if (available.intersects(window))
        return window;
    QRect placed = window;
    placed.moveTopLeft(available.center() - QPoint(window.width() / 2, window.height() / 2));
    return placed;
}
