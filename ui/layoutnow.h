// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

class QWidget;

// Gives `widget` and what it holds the sizes their layouts mean for them now, even while the
// window is not shown yet (Qt delivers a hidden widget's size only when it is shown). A
// terminal needs this before its program starts: what the program prints at a guessed width is
// cut, not rewrapped, when the real width arrives.
void layOutNow(QWidget *widget);
