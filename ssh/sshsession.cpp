// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsession.h"

#include <QUuid>

namespace {

// 0 and 22 both mean "ssh's default port".
bool hasOwnPort(int port)
{
    return port != 0 && port != 22;
}

} // namespace

QString SSHSession::displayName() const
{
    // A name hides the address entirely; SSHRoute::routeText clears it to get at the text below.
    if (!name.isEmpty())
        return name;
    QString text;
    if (!username.isEmpty())
        text = username + QLatin1Char('@');
    // An IPv6 address goes in brackets where a port follows, so the port reads as one.
    const bool bracket = hasOwnPort(port) && host.contains(QLatin1Char(':'));
    // Host "::1" with port 2222 reads "[::1]:2222", but with port 22 just "::1".
    text += bracket ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (hasOwnPort(port))
        text += QLatin1Char(':') + QString::number(port);
    return text;
}

HostPortParts splitHostPortParts(const QString &text, bool withUser)
{
    HostPortParts parts;
    parts.hostPort = text;
    // The last "@" separates, so "a@b@host" has the user "a@b". "@host" sets hasUser with an empty
    // user.
    const int at = withUser ? text.lastIndexOf(QLatin1Char('@')) : -1;
    if (at >= 0) {
        parts.hasUser = true;
        parts.user = text.left(at);
        parts.hostPort = text.mid(at + 1);
    }
    const QString &rest = parts.hostPort;
    // The whole text is the host until a port or brackets are found, so the early returns below
    // leave it that way.
    parts.host = rest;
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            parts.shape = HostPortParts::Shape::UnclosedBracket;
            return parts;
        }
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) {
            parts.shape = HostPortParts::Shape::TextAfterBracket;
            return parts;
        }
        parts.shape = HostPortParts::Shape::Bracketed;
        // For "[::1]:22", close is 4, so the 3 characters from index 1 give "::1"; after is ":22"
        // and the port "22".
        parts.host = rest.mid(1, close - 1);
        parts.hasPort = !after.isEmpty();
        parts.port = after.mid(1);
        return parts;
    }
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return parts;
    if (rest.indexOf(QLatin1Char(':'), colon + 1) >= 0) {
        parts.shape = HostPortParts::Shape::BareIPv6;
        return parts;
    }
    parts.host = rest.left(colon);
    // Set for "host:" as well, where the port text is empty.
    parts.hasPort = true;
    parts.port = rest.mid(colon + 1);
    return parts;
}

namespace {

// The host and port of a lenient reading: a port that is none (or a shape that is wrong)
// leaves the whole text as the host, and no port is 0.
void takeHostPort(const HostPortParts &parts, QString *host, int *port)
{
    *host = parts.hostPort;
    *port = 0;
    const bool usable =
        parts.shape == HostPortParts::Shape::Plain || parts.shape == HostPortParts::Shape::Bracketed;
    if (!usable)
        return;
    int number = 0;
    if (parts.hasPort) {
        bool ok = false;
        // Empty text leaves ok false, so the test below stops before at(0), which needs a
        // character. The digit test refuses a sign that toInt would accept. "host:abc" thus stays
        // whole as the host, with port 0.
        number = parts.port.isEmpty() ? -1 : parts.port.toInt(&ok, 10);
        if (!ok || number < 0 || number > 65535 || !parts.port.at(0).isDigit())
            return;
    }
    *host = parts.host;
    *port = number;
}

} // namespace

void splitHostPort(const QString &text, QString *host, int *port)
{
    takeHostPort(splitHostPortParts(text, false), host, port);
}

SSHSession sessionForDestination(const QString &text)
{
    SSHSession session;
    const HostPortParts parts = splitHostPortParts(text.trimmed());
    session.username = parts.user;
    int port = 0;
    takeHostPort(parts, &session.host, &port);
    // Port 0 means none was given, and the session then keeps its default of 22.
    if (port)
        session.port = port;
    return session;
}

QString generateId(const QString &prefix)
{
    // Id128 writes 32 hexadecimal digits without braces or dashes. Cutting them to 12 leaves a
    // repeat unlikely but possible, so a caller that needs a unique id compares it with those
    // taken, as freeId does in the session exchange.
    const QString hex = QUuid::createUuid().toString(QUuid::Id128);
    return prefix + QLatin1Char('-') + hex.left(12).toLower();
}
