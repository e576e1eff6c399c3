// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QRect>

// A window that shares no pixel with the screen's available area (say, it was last closed on
// a monitor that is gone) comes back centred on that area with its size kept; any other
// window stays where it is.
QRect placedOnScreen(const QRect &window, const QRect &available);
