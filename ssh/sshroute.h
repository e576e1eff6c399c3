// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

struct SSHConnectValues;
struct SSHSession;

// The way to a server and what travels along: jump hosts (ssh -J) and port forwards
// (-L, -R, -D). Every value is checked here before it is stored or put on a command line.
namespace SSHRoute {

enum class ForwardKind { Local, Remote, Dynamic };

// "-L", "-R" or "-D".
QString forwardFlag(ForwardKind kind);

// Why `text` cannot be a host or user name: it holds a character a shell or ssh's configuration
// reads as more than a letter (` $ ( ) ; & | < > \ quotes), whitespace or a control or
// formatting character; empty when it has none.
QString nameCharacterError(const QString &text);

// Why `hop` ("[user@]host[:port]", IPv6 in brackets) cannot be a jump host; empty when it can.
QString jumpHostError(const QString &hop);
// Why `spec` is not a forward of this kind in ssh's notation ("[bind:]port:host:hostport",
// or "[bind:]port" for dynamic ones); empty when it is one.
QString forwardError(ForwardKind kind, const QString &spec);

// The sentence for an invalid forward, naming it ("Forward -L \"x\" is not valid: ..."); empty
// when it is valid.
QString forwardProblem(ForwardKind kind, const QString &spec);

// The hops of a line such as "admin@bastion:2222, inner": split at commas, trimmed, empty
// pieces dropped.
QStringList splitJumpHosts(const QString &line);

// The first problem of the session's route as a sentence naming the bad entry; empty when
// every entry is valid.
QString routeError(const SSHSession &session);
// The first problem of where the session goes, its host and user and then its route, as a
// sentence naming the bad entry; empty when all of it is valid. Checked wherever a session
// comes in: the dialog, imports, export files and addresses.
QString destinationError(const SSHSession &session);

// The options for a route, in a fixed order: -J, -L..., -R..., -D..., -A. Entries that are
// not valid (a hand-edited file) are left out, so none can become an option.
QStringList routeArguments(const SSHConnectValues &route);

// " via bastion" (or " via a, b") for sessions with jump hosts, else empty.
QString viaText(const SSHSession &session);
// "user@host:port" followed by viaText(): where a session goes, whatever its name.
QString routeText(const SSHSession &session);

} // namespace SSHRoute
