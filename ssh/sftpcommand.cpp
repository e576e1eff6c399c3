// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sftpcommand.h"

#include <QStandardPaths>

#include "ssh/sshlaunch.h"

namespace {

// ssh's options that take a value (its manual's synopsis).
const QString valueOptions = QStringLiteral("BbcDEeFIiJLlmOoPpQRSWw");

// An ssh option with its value as sftp takes it; empty when a transfer goes without it.
QStringList translated(QChar flag, const QString &value)
{
    const auto option = [](const QString &keyword, const QString &text) {
        // ssh reads -o as a configuration line: a value with blanks needs its quotes.
        const bool plain = !text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('"'));
        return QStringList{QStringLiteral("-o"),
                           keyword + QLatin1Char('=') +
                               (plain ? text : QLatin1Char('"') + text + QLatin1Char('"'))};
    };
    switch (flag.toLatin1()) {
    case 'p':
        return {QStringLiteral("-P"), value};
    case 'i':
    case 'F':
    case 'J':
    case 'o':
    case 'c':
        return {QLatin1Char('-') + flag, value};
    case 'l':
        return option(QStringLiteral("User"), value);
    case 'S':
        return option(QStringLiteral("ControlPath"), value);
    case 'b':
        return option(QStringLiteral("BindAddress"), value);
    case 'B':
        return option(QStringLiteral("BindInterface"), value);
    case 'm':
        return option(QStringLiteral("MACs"), value);
    case '4':
    case '6':
    case 'C':
    case 'q':
    case 'v':
        return {QLatin1Char('-') + flag};
    case 'M':
        return {QStringLiteral("-o"), QStringLiteral("ControlMaster=yes")};
    default:
        // A terminal (-t), forwards (-L -R -D -W), agent or X11 forwarding, a log file:
        // nothing a file transfer needs, and sftp turns most of them off itself.
        return {};
    }
}

QString escaped(const QString &path, const QString &special)
{
    QString out;
    out.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

QString sftpLiteral(const QString &path)
{
    // Inside double quotes sftp takes \" and \\ as the characters; pattern characters keep
    // their meaning only where it expands patterns, which these paths never go.
    return QLatin1Char('"') + escaped(path, QStringLiteral("\"\\")) + QLatin1Char('"');
}

QString sftpPattern(const QString &path)
{
    // Unquoted, a backslash makes the next character plain both for sftp's line reader and
    // for its pattern expansion (inside quotes a backslash before [ would stay in the name),
    // and "#" would start a comment. Braces are expanded whatever precedes them; as the one
    // character of a bracket expression they are plain.
    QString out;
    out.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += escaped(QString(c), QStringLiteral(" \t\"'\\*?[]#"));
    }
    return out;
}

bool sftpCanCarry(const QString &path)
{
    return !path.isEmpty() && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

QString sftpRelativeSafe(const QString &path)
{
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

QStringList sftpConnectionArguments(const SSHLaunch &launch)
{
    QStringList out;
    // The ssh a terminal would run (found on PATH as there), not the one sftp was built with.
    const QString program = QStandardPaths::findExecutable(launch.program);
    if (!program.isEmpty())
        out << QStringLiteral("-S") << program;
    const QStringList &args = launch.arguments;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--") || !arg.startsWith(QLatin1Char('-')) || arg.size() < 2) {
            // The destination; what follows it is the remote command.
            const QString destination = arg == QLatin1String("--") ? args.value(i + 1) : arg;
            QString host = destination;
            const int at = host.lastIndexOf(QLatin1Char('@'));
            QString user = at >= 0 ? host.left(at + 1) : QString();
            host = host.mid(at + 1);
            // sftp reads "host:path"; an IPv6 address goes in brackets.
            if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
                host = QLatin1Char('[') + host + QLatin1Char(']');
            out << QStringLiteral("--") << user + host;
            return out;
        }
        // A cluster of flags ("-46v"), the last one perhaps with its value ("-p22" or "-p" "22").
        for (int k = 1; k < arg.size(); ++k) {
            const QChar flag = arg.at(k);
            if (valueOptions.contains(flag)) {
                const QString value = k + 1 < arg.size() ? arg.mid(k + 1) : args.value(++i);
                out << translated(flag, value);
                break;
            }
            out << translated(flag, QString());
        }
    }
    return out;
}
