// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/logtext.h"

#include <QDateTime>

void LogText::endLine(QByteArray &out)
{
    if (!atLineStart)
        out.append('\n');
    atLineStart = true;
}

void LogText::put(char c, QByteArray &out)
{
    // Text after a lone carriage return (a progress line redrawn) or a cleared screen goes on a
    // line of its own.
    if (pendingReturn || clearPending)
        endLine(out);
    pendingReturn = false;
    clearPending = false;
    if (atLineStart && stamps)
        out.append(QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd HH:mm:ss] ")).toUtf8());
    atLineStart = false;
    out.append(c);
}

void LogText::finishCsi(char final)
{
    // Erase in display, all of it (2) or with the scrollback (3).
    if (final == 'J' && (csiParameters == "2" || csiParameters == "3"))
        clearPending = true;
    csiParameters.clear();
}

QByteArray LogText::feed(const QByteArray &output)
{
    QByteArray out;
    out.reserve(output.size());
    for (const char c : output) {
        const auto byte = static_cast<unsigned char>(c);
        switch (state) {
        case State::Text:
            if (byte == 0x1b) {
                state = State::Escape;
            } else if (byte == '\n') {
                pendingReturn = false;
                clearPending = false;
                out.append('\n');
                atLineStart = true;
            } else if (byte == '\r') {
                pendingReturn = true;
            } else if (byte == '\t' || (byte >= 0x20 && byte != 0x7f)) {
                put(c, out);
            }
            // Other control characters (bell, backspace, shifts) leave no text.
            break;
        case State::Escape:
            if (byte == '[') {
                state = State::Csi;
                csiParameters.clear();
            } else if (byte == ']') {
                state = State::Osc;
            } else if (byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
                state = State::String;
            } else if (byte == 0x1b) {
                state = State::Escape;
            } else if (byte >= 0x20 && byte <= 0x2f) {
                state = State::Charset; // "(B", "#8" and the like: one more byte
            } else {
                if (byte == 'c') // a full reset clears the screen
                    clearPending = true;
                state = State::Text;
            }
            break;
        case State::Csi:
            if (byte >= 0x40 && byte <= 0x7e) {
                finishCsi(c);
                state = State::Text;
            } else if (byte == 0x1b) {
                state = State::Escape;
            } else if (byte >= 0x30 && byte <= 0x3f) {
                if (csiParameters.size() < 16)
                    csiParameters.append(c);
            } else if (byte >= 0x80) {
                state = State::Text; // no sequence after all
            }
            break;
        case State::Osc:
            if (byte == 0x07)
                state = State::Text;
            else if (byte == 0x1b)
                state = State::OscEscape;
            break;
        case State::String:
            if (byte == 0x1b)
                state = State::StringEscape;
            break;
        case State::OscEscape:
        case State::StringEscape:
            // ESC \ ends the string; any other escape starts a new sequence.
            if (byte == '\\') {
                state = State::Text;
            } else {
                state = State::Escape;
                const char again[] = {c};
                out.append(feed(QByteArray::fromRawData(again, 1)));
            }
            break;
        case State::Charset:
            state = State::Text;
            break;
        }
    }
    return out;
}
