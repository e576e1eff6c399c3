// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "recentdestinations.h"

#include "ssh/sshsession.h"

// Builds a new list from the trimmed address and the earlier ones not yet in it, or returns
// `recent` untouched for blank text.
QStringList RecentDestinations::remember(const QStringList &recent, const QString &typed)
{
    const QString address = typed.trimmed();
    const HostPortParts parts = splitHostPortParts(address);
    if (address.isEmpty() || parts.user.contains(QLatin1Char(':')))
        return recent;
    QStringList result{address};
    for (const QString &earlier : recent) {
        // With 20 other addresses in `recent`, the twentieth is dropped.
        if (result.size() >= limit)
            break;
        if (!result.contains(earlier))
            result << earlier;
    }
    return result;
}
