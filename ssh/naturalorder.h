// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Names in the order people expect: case ignored, and digits compared as numbers, so that
// "web2" comes before "Web10". Written by hand rather than with QCollator, whose numeric mode
// does nothing under the C locale many servers' admins run with, and which loads ICU's
// collation tables (milliseconds and megabytes) for a sidebar.
namespace NaturalOrder {

// The positions of `texts` in their natural order. Texts that differ only in case or leading
// zeros still get a fixed order (by their characters); equal texts keep theirs.
QVector<int> sorted(const QStringList &texts);

} // namespace NaturalOrder
