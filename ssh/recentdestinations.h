// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

// The addresses typed into quick connect that quick connect offers again.
namespace RecentDestinations {

// How many are kept.
constexpr int limit = 20;

// `recent` (most recent first) with `typed` put first: trimmed, once only, the oldest dropped
// past the limit. Text that looks like it holds a password ("user:secret@host") is never kept:
// a user name has no colon, and the list is stored in the clear.
QStringList remember(const QStringList &recent, const QString &typed);

} // namespace RecentDestinations
