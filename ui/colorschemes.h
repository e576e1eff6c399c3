// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QStringList>

// Where the themes' colour-scheme files may be installed, most preferred first.
QStringList colorSchemeDirectoryCandidates();

// Tells the terminal library about the first candidate directory that exists. Call once,
// before the first terminal is created.
void registerColorSchemeDirectory();
