// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QString>

// Follows a program's output for the switch to and from the alternate screen (the private
// modes 47, 1047 and 1049, and a full reset), which full-screen programs such as editors,
// pagers and monitors make. The terminal library keeps this to itself.
class ScreenModes
{
public:
    // Reads the next chunk of output (bytes as Latin-1); a sequence may span chunks.
    void feed(const QString &data);
    bool alternateScreen() const { return alternate; }

private:
    void finishSequence(ushort final);

    enum class State { Text, Escape, ControlSequence };
    State state = State::Text;
    // The parameters of the control sequence being read, kept short: only modes matter.
    QByteArray parameters;
    bool overlong = false;
    bool alternate = false;
};
