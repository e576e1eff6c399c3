// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "programguard.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <signal.h>

#include <qtermwidget.h>

#include "system/processinfo.h"

namespace {

const QString reportPrefix = QStringLiteral("kelvora-guard:");

// $1 is the token, $2 the text that names the connection, $3 "1" when the session runs a
// command of its own, $4 ssh; the rest is ssh's vector.
// Only ssh's own failure (255) or a signal (above 128) means the connection failed; any other
// status is the remote session's last command, a logout like any other, except for a command
// of the session's own, whose failure stays in view to be run again.
// Ctrl+C is caught (not ignored, which ssh would inherit) so that the guard survives it.
// SIGUSR1 asks for a new connection at once: the running ssh is then stopped by Kelvora and
// its end is not reported (the new one starts on a line of its own); a wait for Enter is cut
// short. SIGUSR2 comes before Kelvora stops an ssh whose login the user cancelled.
const char sshScript[] = R"(t=$1; d=$2; c=$3; p=$4; shift 4
[ -n "$KELVORA_NO_BUS" ] && unset DBUS_SESSION_BUS_ADDRESS KELVORA_NO_BUS
trap : INT QUIT
trap 'r=1' USR1
trap 'x=1' USR2
while :; do
  r=; x=
  "$p" "$@"; s=$?
  if [ -z "$r" ]; then
    if [ -n "$x" ]; then
      m="Login cancelled. Press Enter to try again"
    elif [ "$s" -ne 255 ] && [ "$s" -le 128 ]; then
      [ "$s" -eq 0 ] || [ -z "$c" ] && exit 0
      m="The startup command on $d ended (exit status $s). Press Enter to run it again"
    else
      m="Connection to $d ended (exit status $s). Press Enter to reconnect"
    fi
    printf '\033]50;kelvora-guard:%s:ended:%s\007' "$t" "$s"
    printf '\r\n\033[1m%s, Ctrl+Shift+W to close.\033[0m\r\n' "$m"
    read -r _ || [ -n "$r" ] || exit "$s"
  else
    printf '\r\n'
  fi
  printf '\033]50;kelvora-guard:%s:retry\007' "$t"
done)";

// $1 is the token, $2 the program, $3 a line to show first (may be empty).
const char localScript[] = R"(t=$1; p=$2
[ -n "$KELVORA_NO_BUS" ] && unset DBUS_SESSION_BUS_ADDRESS KELVORA_NO_BUS
trap : INT QUIT
[ -n "$3" ] && printf '\033[1m%s\033[0m\r\n' "$3"
why=
case $p in
  */*) if [ -d "$p" ]; then why="it is a folder"
       elif [ ! -e "$p" ]; then why="no such file"
       elif [ ! -x "$p" ]; then why="it is not executable"; fi ;;
  *) command -v -- "$p" >/dev/null 2>&1 || why="no such program in PATH" ;;
esac
if [ -n "$why" ]; then
  s=127; m="Kelvora could not start $p: $why."
else
  "$p"; s=$?
  [ "$s" -eq 0 ] && exit 0
  m="$p ended (exit status $s)."
fi
printf '\033]50;kelvora-guard:%s:ended:%s\007' "$t" "$s"
printf '\r\n\033[1m%s Press Enter to close this tab.\033[0m\r\n' "$m"
read -r _
exit 0)";

// The text goes into the terminal, so control characters must not reach it.
QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out;
}

// Whether `program` (a resolved path) is one of the system's shells, as /etc/shells lists them,
// or the user's own ($SHELL); without that list every program is taken for one, and its
// foreground decides.
bool isShell(const QString &program)
{
    static const QSet<QString> shells = [] {
        QSet<QString> found;
        QFile list(QStringLiteral("/etc/shells"));
        if (!list.open(QIODevice::ReadOnly))
            return found;
        const QString own = QFileInfo(QString::fromLocal8Bit(qgetenv("SHELL"))).canonicalFilePath();
        if (!own.isEmpty())
            found.insert(own);
        while (!list.atEnd()) {
            const QString line = QString::fromLocal8Bit(list.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('/'))) {
                const QString resolved = QFileInfo(line).canonicalFilePath();
                if (!resolved.isEmpty())
                    found.insert(resolved);
            }
        }
        return found;
    }();
    return shells.isEmpty() || program.isEmpty() || shells.contains(program);
}

} // namespace

namespace ProgramGuard {

int guardedProgram(QTermWidget *terminal)
{
    // The guard's one child is the program.
    return int(ProcessInfo::firstChild(terminal->getShellPID()));
}

QString newToken()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QStringList sshArguments(const QString &token, const QString &displayText, const QString &program,
                         const QStringList &sshArgs, bool ownCommand)
{
    const QStringList script{QStringLiteral("-c"), QString::fromLatin1(sshScript),
                             QStringLiteral("kelvora-ssh")};
    return script +
           QStringList{token, printable(displayText), ownCommand ? QStringLiteral("1") : QString(), program} +
           sshArgs;
}

QStringList localArguments(const QString &token, const QString &program, const QString &notice)
{
    return {QStringLiteral("-c"), QString::fromLatin1(localScript), QStringLiteral("kelvora"), token, program,
            printable(notice)};
}

Report parseReport(const QString &text, const QString &token)
{
    Report report;
    if (token.isEmpty() || !text.startsWith(reportPrefix + token + QLatin1Char(':')))
        return report;
    const QString rest = text.mid(reportPrefix.size() + token.size() + 1);
    if (rest == QLatin1String("retry")) {
        report.kind = Report::Retrying;
    } else if (rest.startsWith(QLatin1String("ended:"))) {
        bool ok = false;
        const int status = rest.mid(6).toInt(&ok);
        if (ok) {
            report.kind = Report::Ended;
            report.exitStatus = status;
        }
    }
    return report;
}

QString workingDirectory(QTermWidget *terminal)
{
    const int program = guardedProgram(terminal);
    if (program > 0) {
        const QString dir = ProcessInfo::workingDirectory(program);
        if (!dir.isEmpty())
            return dir;
    }
    return terminal->workingDirectory();
}

bool restartProgram(QTermWidget *terminal)
{
    const int program = guardedProgram(terminal);
    // The guard learns first that this end is wanted, so it neither reports nor waits.
    return program > 0 && ::kill(terminal->getShellPID(), SIGUSR1) == 0 && ::kill(program, SIGTERM) == 0;
}

QString foregroundProgram(QTermWidget *terminal)
{
    const int program = guardedProgram(terminal);
    if (program <= 0)
        return QString();
    // The group's leader names the command (a pipeline's first program); a group whose leader
    // is gone, and the guard's own group, leave the guarded program.
    const qint64 foreground = ProcessInfo::foregroundGroup(terminal->getShellPID());
    if (foreground > 0 && foreground != terminal->getShellPID()) {
        const QString name = ProcessInfo::name(foreground);
        if (!name.isEmpty())
            return name;
    }
    return ProcessInfo::name(program);
}

void cancelLogin(QTermWidget *terminal, qint64 askingSsh)
{
    const int program = guardedProgram(terminal);
    // The guard learns first why ssh ends, then ssh goes without an answer: one given empty
    // would still be tried on the server.
    if (program > 0)
        ::kill(terminal->getShellPID(), SIGUSR2);
    if (askingSsh > 0 && askingSsh != program)
        ::kill(pid_t(askingSsh), SIGTERM);
    if (program > 0)
        ::kill(program, SIGTERM);
}

qint64 busyProcess(QTermWidget *terminal, bool ssh)
{
    const int program = guardedProgram(terminal);
    // The guard alone: the program has ended and the guard only shows why.
    if (program <= 0)
        return 0;
    // ssh runs only while it connects or is connected.
    if (ssh)
        return program;
    // A program that is not a shell (`kelvora -e htop`) is itself what the user runs.
    if (!isShell(ProcessInfo::executable(program)))
        return program;
    // A shell with job control gives the terminal to each command it runs and takes it back at
    // its prompt; a program that never takes it runs as the guard's own foreground. The group
    // is named by its first process, the command the user typed.
    const int foreground = int(ProcessInfo::foregroundGroup(terminal->getShellPID()));
    return foreground > 0 && foreground != program && foreground != terminal->getShellPID() ? foreground : 0;
}

bool isBusy(QTermWidget *terminal, bool ssh)
{
    return busyProcess(terminal, ssh) > 0;
}

} // namespace ProgramGuard
