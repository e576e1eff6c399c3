// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

struct SSHLaunch;

// What sftp is given: its batch lines and its own command line. sftp reads a batch line
// like a shell would (quotes, backslashes, patterns), so every path goes through one of the
// quoting functions here and no character of a name is ever read as syntax.

// A path sftp takes as it is (put's and get's target, rename's two paths).
QString sftpLiteral(const QString &path);
// A path sftp expands as a pattern (put's and get's source, rm, ls), escaped so that it
// matches exactly the one name it is.
QString sftpPattern(const QString &path);
// Whether a batch line can carry the path at all: a line break ends the line, and no escape
// makes one.
bool sftpCanCarry(const QString &path);
// A remote path relative to the login folder that cannot be read as an option ("-x" -> "./-x").
QString sftpRelativeSafe(const QString &path);

// sftp's command line for the destination ssh would connect to with `launch`: the same
// connection options in sftp's spelling (its -P is ssh's -p, its -S and -l mean other things),
// without what a file transfer has no use for (a terminal, forwards, the remote command);
// the ssh program is the one found on PATH, as for a terminal.
QStringList sftpConnectionArguments(const SSHLaunch &launch);
