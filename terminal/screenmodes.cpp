// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/screenmodes.h"

#include <QList>

namespace {

// Long enough for several modes in one sequence, while output that never ends its sequence cannot
// make the buffer grow.
constexpr int longestParameters = 32;

} // namespace

void ScreenModes::feed(const QString &data)
{
    // Most output has no escape at all; it is passed over without a look at each character.
    int from = 0;
    // The shortcut holds only between sequences. If the last chunk ended inside one, this chunk
    // has to be read from its first character.
    if (state == State::Text) {
        from = data.indexOf(QChar(0x1b));
        if (from < 0)
            return;
    }
    for (int i = from; i < data.size(); ++i) {
        const ushort u = data.at(i).unicode();
        switch (state) {
        case State::Text:
            if (u == 0x1b)
                state = State::Escape;
            break;
        case State::Escape:
            if (u == '[') {
                state = State::ControlSequence;
                parameters.clear();
                overlong = false;
            } else {
                if (u == 'c')
                    alternate = false; // a full reset goes back to the normal screen
                state = u == 0x1b ? State::Escape : State::Text;
            }
            break;
        case State::ControlSequence:
            // A character in this range ends the sequence and names its function; those before it,
            // "?" and ";" included, are its parameters.
            if (u >= 0x40 && u <= 0x7e) {
                finishSequence(u);
                state = State::Text;
            } else if (u == 0x1b) {
                // An escape in the middle abandons the sequence, and its parameters are never
                // acted on.
                state = State::Escape;
            } else if (parameters.size() < longestParameters) {
                parameters.append(char(u));
            } else {
                overlong = true;
            }
            break;
        }
    }
}

// For ESC [ ? 1049 ; 25 h the parameters are "?1049;25": the first mode sets `alternate`, the
// second is passed over. With "l" as the final character the same list clears it. Without the "?"
// the numbers are not private modes and are ignored.
void ScreenModes::finishSequence(ushort final)
{
    if ((final != 'h' && final != 'l') || overlong || !parameters.startsWith('?'))
        return;
    const QList<QByteArray> modes = parameters.mid(1).split(';');
    for (const QByteArray &mode : modes) {
        if (mode == "47" || mode == "1047" || mode == "1049")
            alternate = final == 'h';
    }
}
