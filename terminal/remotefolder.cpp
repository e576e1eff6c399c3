// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/remotefolder.h"

#include <QTextCodec>

namespace {

// Linux paths are at most 4096 bytes; each byte may come as three ("%2F").
constexpr int maxSequence = 3 * 4096 + 64;

// Gives -1 for anything that is not a hex digit, so parse() can tell a broken escape from a digit
// of value 0.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Drops a half-read sequence along with the folder, so that whatever is fed next is read from the
// start as plain text.
void RemoteFolder::clear()
{
    state = State::Text;
    sequence.clear();
    overlong = false;
    current.clear();
}

QString RemoteFolder::parse(const QByteArray &text)
{
    // feed() gathers all that stands between ESC ] and the terminator, so the text still has its
    // "7;" in front. Sequences of another number, such as a window title, fail here.
    static const QByteArray scheme("7;file://");
    if (!text.startsWith(scheme))
        return QString();
    // The host is what the remote machine calls itself; only the path is of use here.
    const int slash = text.indexOf('/', scheme.size());
    if (slash < 0)
        return QString();
    QByteArray path;
    for (int i = slash; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '%') {
            path += c;
            continue;
        }
        // Both digits must be there: "%2" at the end of the text gives -1. A bad first digit makes
        // `low` -1 too, so the one test below covers both.
        const int high = i + 2 < text.size() ? hexValue(text.at(i + 1)) : -1;
        const int low = high >= 0 ? hexValue(text.at(i + 2)) : -1;
        if (low < 0)
            return QString();
        // "%2F" gives 2 * 16 + 15 = 47, the slash.
        path += char(high * 16 + low);
        i += 2;
    }
    // Decoding waits until the whole path is bytes, because one character may be spread over
    // several escapes: "%C3%A9" is a single letter. A character cut off at the end shows up in
    // remainingChars, not in invalidChars.
    QTextCodec::ConverterState decoding(QTextCodec::ConvertInvalidToNull);
    const QString folder =
        QTextCodec::codecForName("UTF-8")->toUnicode(path.constData(), path.size(), &decoding);
    if (decoding.invalidChars > 0 || decoding.remainingChars > 0 || folder.size() > 4096)
        return QString();
    // This looks at the decoded text, so a line break written as "%0A" is refused like a raw one.
    for (const QChar c : folder) {
        if (c.isNull() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QString();
    }
    // A trailing slash names the same folder; the root keeps its own.
    return folder.size() > 1 && folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

// `state`, `sequence` and `overlong` live on between calls, which lets a sequence be cut at any
// character by the end of a chunk.
bool RemoteFolder::feed(const QString &data)
{
    bool changed = false;
    for (const QChar c : data) {
        const ushort u = c.unicode();
        switch (state) {
        case State::Text:
            if (u == 0x1b)
                state = State::Escape;
            break;
        case State::Escape:
            if (u == ']') {
                state = State::Osc;
                sequence.clear();
                overlong = false;
            } else {
                state = u == 0x1b ? State::Escape : State::Text;
            }
            break;
        case State::Osc:
        case State::OscEscape:
            if (u == 0x07 || (state == State::OscEscape && u == '\\')) {
                state = State::Text;
                // A sequence that ran over the limit is dropped whole, since its cut-off path
                // would name a different folder.
                const QString folder = overlong ? QString() : parse(sequence);
                if (!folder.isEmpty() && folder != current) {
                    current = folder;
                    changed = true;
                }
            } else if (state == State::OscEscape) {
                // Any other escape ends the string unfinished, and begins a sequence of its own.
                state = u == ']' ? State::Osc : State::Text;
                sequence.clear();
                overlong = false;
            } else if (u == 0x1b) {
                // The next character decides, perhaps in the next chunk: a backslash ends the
                // string, "]" begins a new one.
                state = State::OscEscape;
            } else if (u == 0x18 || u == 0x1a) {
                state = State::Text; // cancelled
            } else if (sequence.size() < maxSequence) {
                // The characters stand for bytes, so the cast gives back what the server sent,
                // ready for the UTF-8 decoding in parse().
                sequence += char(u <= 0xff ? u : '?');
            } else {
                overlong = true;
            }
            break;
        }
    }
    return changed;
}
