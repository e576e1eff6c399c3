// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QString>

// Follows a remote shell's output for the folder it reports it is in (OSC 7:
// ESC ] 7 ; file://host/path, ended by BEL or ESC \), which the terminal library keeps to
// itself. The text comes from the server: only an absolute path of valid UTF-8 without control
// characters is taken; anything else leaves the folder as it was.
class RemoteFolder
{
public:
    // Reads the next chunk of output (bytes as Latin-1); a sequence may span chunks. True when
    // the folder changed.
    bool feed(const QString &data);
    QString folder() const { return current; }
    void clear();

    // The path an OSC 7 text ("file://host/path", percent-encoded) names; empty when it is not
    // one to take.
    static QString parse(const QByteArray &text);

private:
    enum class State { Text, Escape, Osc, OscEscape };
    State state = State::Text;
    QByteArray sequence;
    bool overlong = false;
    QString current;
};
