// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>

// Turns a terminal's output into the plain text of a log: escape sequences (CSI, OSC, DCS and
// the other strings, charset choices) and control characters other than newline and tab are
// left out, "\r\n" is a newline, and a lone carriage return or a cleared screen starts a new
// line rather than running the old and the new text together. A sequence may span chunks.
// UTF-8 passes as it came.
class LogText
{
public:
    // With time stamps, each line starts with "[yyyy-MM-dd HH:mm:ss] ".
    explicit LogText(bool timeStamps = false) : stamps(timeStamps) {}

    // The text of the next chunk of output.
    QByteArray feed(const QByteArray &output);

private:
    enum class State { Text, Escape, Csi, Osc, OscEscape, String, StringEscape, Charset };

    void put(char c, QByteArray &out);
    void endLine(QByteArray &out);
    void finishCsi(char final);

    State state = State::Text;
    bool stamps;
    bool atLineStart = true;
    bool pendingReturn = false;
    bool clearPending = false;
    // The parameters of the CSI sequence read so far (only short ones matter).
    QByteArray csiParameters;
};
