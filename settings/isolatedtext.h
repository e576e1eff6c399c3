// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

// Names, hosts, users and program titles come from import files, servers and remote programs.
// A right-to-left override in one of them would turn around everything shown after it in the
// same line ("Connecting to …(10322:1.0.0.721) live"). Header-only: the model's messages and
// the widgets share it.

// The characters that set the direction of the text around them: embeddings and overrides
// (U+202A–U+202E), isolates (U+2066–U+2069), the left-to-right and right-to-left marks and the
// Arabic letter mark.
inline bool isDirectionalControl(QChar c)
{
    const ushort code = c.unicode();
    return (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069) || code == 0x200e ||
           code == 0x200f || code == 0x061c;
}

// `text` as one unit of a longer line: its directional controls written as visible escapes
// ("<U+202E>"), so none can reach past it, and, when it holds right-to-left letters, wrapped
// in a first-strong isolate (U+2068 … U+2069), so it cannot reorder the words and numbers
// around it either. Text with neither comes back as it was.
inline QString isolatedText(const QString &text)
{
    QString result;
    bool rightToLeft = false;
    for (const QChar c : text) {
        if (isDirectionalControl(c)) {
            result += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
            continue;
        }
        const QChar::Direction direction = c.direction();
        rightToLeft = rightToLeft || direction == QChar::DirR || direction == QChar::DirAL;
        result += c;
    }
    if (rightToLeft)
        return QChar(0x2068) + result + QChar(0x2069);
    return result;
}
