// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

// Facts about another process of ours, read from /proc. Each answers 0 or an empty string
// once the process is gone or the fact is unknown.
namespace ProcessInfo {

qint64 parentPid(qint64 pid);

// The foreground process group of the terminal that `pid` has as its own. Asking the terminal
// itself (tcgetpgrp) would need it as this process's controlling terminal.
qint64 foregroundGroup(qint64 pid);

// The first child Linux lists for the process's main task.
qint64 firstChild(qint64 pid);

// The folder the process is in, links resolved.
QString workingDirectory(qint64 pid);

// The program file the process runs, links resolved.
QString executable(qint64 pid);

// The name the process goes by (as ps shows it: the program's file name, at most 15 bytes).
QString name(qint64 pid);

} // namespace ProcessInfo
