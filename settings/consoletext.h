// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// Everything the program writes to its standard error goes through here. The messages carry
// stored names, hosts, paths and servers' words, and the terminal that started us would obey
// control characters in them (retitle itself, clear the screen, set the clipboard): they are
// written as visible escapes instead. Header-only, so the install helper shares it.

// `text` with every C0 and C1 control character and DEL written as \xHH (\t and \r by those
// names), except the line break: that only starts a new line.
inline QString escapeControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if ((code >= 0x20 && code != 0x7f && !(code >= 0x80 && code <= 0x9f)) || code == '\n') {
            result += c;
            continue;
        }
        switch (code) {
        case '\t':
            result += QLatin1String("\\t");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        default:
            result += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        }
    }
    return result;
}

// Writes each line of `message` as "program: line" to standard error, escaped as above.
inline void printError(const char *program, const QString &message)
{
    const QStringList lines = message.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        std::fprintf(stderr, "%s: %s\n", program, escapeControlCharacters(line).toUtf8().constData());
}

// Qt's own warnings take the same way (installed with qInstallMessageHandler at start).
inline void writeEscapedMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString text = escapeControlCharacters(qFormatLogMessage(type, context, message));
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}
