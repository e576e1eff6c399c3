// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// The values of a session that reach ssh. A session is made of them, and an imported one
// keeps them a second time as the import read them (see SSHSession::sshAlias).
struct SSHConnectValues
{
    QString host;
    int port = 22;
    QString username;
    QString identityFile;
    QString startupCommand;
    // How to get there and what travels along; empty for a direct connection.
    QStringList jumpHosts;       // ssh -J hops, "[user@]host[:port]"
    QStringList localForwards;   // -L, "[bind:]port:host:hostport"
    QStringList remoteForwards;  // -R, the same, or "[bind:]port"
    QStringList dynamicForwards; // -D, "[bind:]port"
    bool forwardAgent = false;   // -A
    // ssh options that are "not set" at false and 0: then ssh's configuration decides.
    bool identitiesOnly = false; // -o IdentitiesOnly=yes
    int connectTimeout = 0;      // -o ConnectTimeout, seconds
    int serverAliveInterval = 0; // -o ServerAliveInterval, seconds
};

// A saved SSH connection. Plain value record; an empty id marks one that is not in the store.
struct SSHSession : SSHConnectValues
{
    QString id;
    QString groupId;
    QString name;
    QString authMethod;
    QString color;
    // What an import could not carry over, shown in the import list; never stored.
    QString importNote;
    // The Host alias of a session imported from an OpenSSH configuration, else empty. Such a
    // session connects as `ssh <alias>` does, so ssh applies the blocks the alias matches (and
    // not those its address would); only what differs from `imported` goes on as an override.
    QString sshAlias;
    SSHConnectValues imported;
    // The look of the session's terminals: one of the theme names; empty means the window's.
    QString terminalTheme;
    // X11 forwarding: Off leaves it to ssh's configuration, the others are -X and -Y.
    enum class X11Forwarding { Off, Untrusted, Trusted };
    X11Forwarding x11Forwarding = X11Forwarding::Off;
    // AddKeysToAgent: yes, no, ask or confirm; empty leaves it to ssh's configuration.
    QString addKeysToAgent;
    // Further ssh options, one "Name=value" each (see SSHExtraOptions).
    QStringList extraOptions;
    // Its terminals write their output to a log file from the start.
    bool logOutput = false;

    // The one-line text by which the session is shown.
    QString displayName() const;
    // The values that reach ssh, as `imported` holds them.
    const SSHConnectValues &connectValues() const { return *this; }
};

// A coloured group of sessions in the sidebar.
struct SSHGroup
{
    QString id;
    QString name;
    QString color;
    bool expanded = true;
};

// "[user@]host[:port]" taken apart by the one set of rules every reader of such text shares;
// nothing beyond the shape is checked, each caller judges the parts. The user name ends at the
// last "@" (a host never holds one). An IPv6 address is written in brackets when a port follows
// ("[::1]:22"); without brackets, text with more than one colon is a bare IPv6 address, all
// host and no port.
struct HostPortParts
{
    enum class Shape {
        Plain,            // "host" or "host:port"
        Bracketed,        // "[address]" or "[address]:port"
        BareIPv6,         // several colons and no brackets
        UnclosedBracket,  // "[" without "]"
        TextAfterBracket, // "[address]" followed by something other than ":port"
    };
    Shape shape = Shape::Plain;
    bool hasUser = false;
    QString user;
    // What follows the user name: the host and port as written.
    QString hostPort;
    // The host, without brackets; for the last two shapes the whole of hostPort.
    QString host;
    bool hasPort = false;
    // The text after the port's colon, unchecked (it may be empty or no number).
    QString port;
};
// With `withUser` false an "@" is no separator but part of the host.
HostPortParts splitHostPortParts(const QString &text, bool withUser = true);

// Splits "host[:port]": a bare IPv6 address (several colons) is a host without a port, and
// "[address]:port" gives the address without brackets. `port` is 0 when none is given (":0"
// too: the default port); text whose port part is not a port number is taken whole as the host.
// ":port" alone leaves the host empty: there is nothing to connect to.
void splitHostPort(const QString &text, QString *host, int *port);

// "[user@]host[:port]" as typed into quick connect, split by the rules of splitHostPort.
SSHSession sessionForDestination(const QString &text);

// "<prefix>-" followed by 12 lower-case hexadecimal digits of a new random UUID.
QString generateId(const QString &prefix);

Q_DECLARE_METATYPE(SSHSession)
Q_DECLARE_METATYPE(SSHGroup)
