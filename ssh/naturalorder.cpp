// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "naturalorder.h"

#include <algorithm>
#include <numeric>

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The comparison of texts already case-folded, digit runs as numbers; 0 for "web01"/"web1".
int compareFolded(const QString &a, const QString &b)
{
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    const int na = a.size();
    const int nb = b.size();
    int i = 0;
    int j = 0;
    while (i < na && j < nb) {
        if (isDigit(pa[i]) && isDigit(pb[j])) {
            while (i < na && pa[i] == QLatin1Char('0'))
                ++i;
            while (j < nb && pb[j] == QLatin1Char('0'))
                ++j;
            int ei = i;
            int ej = j;
            while (ei < na && isDigit(pa[ei]))
                ++ei;
            while (ej < nb && isDigit(pb[ej]))
                ++ej;
            // Without leading zeros the longer run is the larger number; runs of one length
            // compare digit by digit, whatever their length.
            if (ei - i != ej - j)
                return sign((ei - i) - (ej - j));
            for (; i < ei; ++i, ++j) {
                if (pa[i] != pb[j])
                    return sign(pa[i].unicode() - pb[j].unicode());
            }
            continue;
        }
        if (pa[i] != pb[j])
            return sign(pa[i].unicode() - pb[j].unicode());
        ++i;
        ++j;
    }
    return sign((na - i) - (nb - j));
}

} // namespace

QVector<int> NaturalOrder::sorted(const QStringList &texts)
{
    // Folded once each, not once per comparison.
    QStringList folded;
    folded.reserve(texts.size());
    for (const QString &text : texts)
        folded << text.toCaseFolded();
    QVector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const int byName = compareFolded(folded.at(x), folded.at(y));
        if (byName)
            return byName < 0;
        // "web02" and "web2", then "Web2" and "web2": a fixed order all the same.
        if (folded.at(x) != folded.at(y))
            return folded.at(x) < folded.at(y);
        return texts.at(x) < texts.at(y);
    });
    return order;
}
