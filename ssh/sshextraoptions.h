// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

struct SSHSession;

// The further ssh options a session may carry, one "Name=value" per line, each checked against
// the keywords ssh knows. They reach ssh only as "-o Name=value", never as a command line.
// Keywords that run or load a local program (ProxyCommand, LocalCommand, ...) are refused:
// sessions travel in exported files, and an imported one must not bring a command along. A
// user who wants one sets it in ~/.ssh/config, which every session follows.
namespace SSHExtraOptions {

struct Line
{
    QString name;  // ssh's spelling of the keyword
    QString value; // trimmed
    QString error; // why the line cannot go to ssh; empty when it can
};

// One line of the field. Empty lines and "#" comments give an empty name and no error.
Line parse(const QString &line);
// "Line 2: ..." for each faulty line of `lines`; empty when all can go to ssh.
QStringList problems(const QStringList &lines);

// Whether `value` is one AddKeysToAgent takes here: yes, no, ask or confirm.
bool isAddKeysToAgentValue(const QString &value);

// What the session's X11 forwarding, AddKeysToAgent and further options add to ssh's command
// line. A line that does not pass `parse` (a hand-edited or imported file) is left out.
QStringList arguments(const SSHSession &session);

} // namespace SSHExtraOptions
