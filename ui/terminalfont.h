// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QFont>
#include <QStringList>

// The font a terminal draws with for a family from the settings. The stored default,
// "Monospace", stands for the desktop's fixed-width font and always comes out fixed-pitch, even
// where the font configuration maps that name to a proportional family; any other family is
// taken as the user chose it.
QFont terminalFont(const QString &family, int pointSize);

// The fixed-width families a user may choose from, each once (a family that several foundries
// ship is one entry), the default among them: those a terminal really draws fixed-pitch.
QStringList terminalFontFamilies();
