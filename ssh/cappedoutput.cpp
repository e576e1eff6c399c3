// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "cappedoutput.h"

// Keeps the first bytes appended in head and the latest in tail, dropping those between; text()
// joins the two and works out the gap from total.
CappedOutput::CappedOutput(int headBytes, int tailBytes)
    : headLimit(qMax(0, headBytes)), tailLimit(qMax(0, tailBytes))
{
}

void CappedOutput::append(const QByteArray &data)
{
    total += data.size();
    int used = 0;
    if (head.size() < headLimit) {
        used = qMin(headLimit - head.size(), data.size());
        head.append(data.constData(), used);
    }
    if (used == data.size())
        return;
    tail.append(data.constData() + used, data.size() - used);
    if (tail.size() > 2 * tailLimit)
        tail.remove(0, tail.size() - tailLimit);
}

QString CappedOutput::text() const
{
    const QByteArray end = tail.right(tailLimit);
    // With limits of 4 and 4 and 20 bytes appended, 20 - 4 - 4 = 12 are missing.
    const qint64 missing = total - head.size() - end.size();
    // The bytes are joined before decoding, so a UTF-8 character split between them stays whole.
    if (missing <= 0)
        return QString::fromUtf8(head + end);
    QString shown = QString::fromUtf8(head);
    if (!shown.endsWith(QLatin1Char('\n')))
        shown += QLatin1Char('\n');
    shown += QStringLiteral("[\u2026 output cut: %1 of %2 bytes not kept \u2026]\n").arg(missing).arg(total);
    return shown + QString::fromUtf8(end);
}
