// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

class QTermWidget;

// A tab's program runs under a small sh guard so that a failure stays in view: the terminal
// library tells only that its child ended, never how. The guard reports the exit status to
// the tab manager through a private escape sequence and prints the reason in the terminal.
namespace ProgramGuard {

// What the guard reported, parsed from the text of an OSC 50 sequence.
struct Report
{
    enum Kind { None, Ended, Retrying };
    Kind kind = None;
    int exitStatus = 0;
};

// A fresh secret for one tab, so that output of the program itself cannot pose as the guard.
QString newToken();

// The /bin/sh argument vector that runs `program` (ssh) with `sshArgs`; after a failure it
// shows `displayText` and runs the same vector again on Enter. With `ownCommand` (the session
// runs a startup command) a non-zero status of that command is such a failure too. Nothing is
// parsed by a shell.
QStringList sshArguments(const QString &token, const QString &displayText, const QString &program,
                         const QStringList &sshArgs, bool ownCommand = false);

// The /bin/sh argument vector that runs a local `program`, after a line `notice` when given;
// a program that cannot be found or executed, or that fails, leaves a line saying so and waits
// for Enter.
QStringList localArguments(const QString &token, const QString &program, const QString &notice = QString());

// Reads a report meant for the tab with `token`; anything else gives Kind::None.
Report parseReport(const QString &text, const QString &token);

// The process id of the program the guard runs (a local shell, or ssh); 0 when none runs.
int guardedProgram(QTermWidget *terminal);

// The folder the guarded program is in now (the guard itself never changes folder).
QString workingDirectory(QTermWidget *terminal);

// Ends the guarded ssh (not the guard) and has the guard start it again straight away, with no
// "ended" line in between; false when none runs.
bool restartProgram(QTermWidget *terminal);

// The name of the program that has the terminal now: the guarded program itself, or the
// command its shell gave the terminal to; empty when only the guard is left.
QString foregroundProgram(QTermWidget *terminal);

// Stops a login the user cancelled: the ssh that asked (a jump host's, or the terminal's own)
// and the terminal's own end at once, and the guard says so and offers to try again.
void cancelLogin(QTermWidget *terminal, qint64 askingSsh);

// Whether closing the terminal would stop something the user may still want: a local shell's
// foreground is a command rather than its prompt, a local program that is not a shell runs,
// or an `ssh` one's connection is up.
bool isBusy(QTermWidget *terminal, bool ssh);
// The process that makes the terminal busy (see isBusy); 0 when it is not.
qint64 busyProcess(QTermWidget *terminal, bool ssh);

} // namespace ProgramGuard
