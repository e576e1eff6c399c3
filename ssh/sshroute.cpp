// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshroute.h"

#include <array>

#include "settings/isolatedtext.h"
#include "ssh/sshsession.h"

namespace {

// Letters, digits and punctuation of any script pass. QChar::isSpace also matches Unicode blanks
// such as the no-break space, and the control category adds characters such as NUL or escape.
bool hasSpaceOrControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Why `text` is not a port number in [minimum, 65535]; empty when it is one.
QString portError(const QString &text, int minimum)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    // toInt reads "+22" as 22, so the sign is refused by hand. Empty text and letters leave ok
    // false, and a negative number falls below the minimum, which callers set to 0 or 1.
    if (!ok || text.startsWith(QLatin1Char('+')) || port < minimum || port > 65535)
        return QStringLiteral("\"%1\" is not a port number (1-65535)").arg(text);
    return QString();
}

// Splits at colons that are not inside [brackets]; an unclosed bracket gives no fields.
QStringList colonFields(const QString &text)
{
    // "[::1]:8080:db:5432" gives "[::1]", "8080", "db" and "5432": the colons of the address stay
    // because inBrackets is set while they are read.
    QStringList fields;
    QString current;
    bool inBrackets = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('[') && !inBrackets) {
            inBrackets = true;
        } else if (c == QLatin1Char(']') && inBrackets) {
            inBrackets = false;
        } else if (c == QLatin1Char(':') && !inBrackets) {
            fields << current;
            current.clear();
            continue;
        }
        // Brackets are kept in the field, so that hostError can still see whether they enclose the
        // whole of it.
        current += c;
    }
    if (inBrackets)
        return {};
    // The last field is added even when empty, so "8080:" gives two fields. An empty list can
    // therefore only mean an unclosed bracket, which forwardError relies on.
    fields << current;
    return fields;
}

// Why `host` cannot name a host in a forward or hop: empty, an option, or a bracket
// that does not enclose the whole address.
QString hostError(const QString &host)
{
    if (host.isEmpty())
        return QStringLiteral("the host is missing");
    if (host.startsWith(QLatin1Char('-')))
        return QStringLiteral("a host may not begin with \"-\"");
    const bool bracketed = host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'));
    // The conditional covers the whole "or" on its right. A bracketed host needs at least one
    // character inside, so "[]" with its size of 2 fails; a host that is not bracketed may hold no
    // bracket at all, so "[::1]x" fails.
    if (bracketed ? host.size() < 3 : host.contains(QLatin1Char('[')) || host.contains(QLatin1Char(']')))
        return QStringLiteral("brackets must enclose the whole IPv6 address");
    return QString();
}

// Holds a reference, not a copy: the values given to forwardLists must outlive the array it
// returns.
struct ForwardList
{
    SSHRoute::ForwardKind kind;
    const QStringList &specs;
};

// The forwards in the order they go on the command line.
std::array<ForwardList, 3> forwardLists(const SSHConnectValues &values)
{
    return {{{SSHRoute::ForwardKind::Local, values.localForwards},
             {SSHRoute::ForwardKind::Remote, values.remoteForwards},
             {SSHRoute::ForwardKind::Dynamic, values.dynamicForwards}}};
}

} // namespace

namespace SSHRoute {

QString forwardFlag(ForwardKind kind)
{
    switch (kind) {
    case ForwardKind::Local:
        return QStringLiteral("-L");
    case ForwardKind::Remote:
        return QStringLiteral("-R");
    case ForwardKind::Dynamic:
        // Leaves the switch for the return below, so the function returns a value on every path.
        // With no default label, a compiler can warn when a new kind is not handled.
        break;
    }
    return QStringLiteral("-D");
}

// Reports the first offending character only. Empty text passes, so a caller that needs a name has
// to test for that itself, as jumpHostError does.
QString nameCharacterError(const QString &text)
{
    static const QString special = QStringLiteral("`$();&|<>\\'\"");
    for (const QChar c : text) {
        // The format category holds characters that do not show, such as zero-width joiners and
        // marks that change the text direction.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("it may not contain spaces or control characters");
        if (special.contains(c))
            return QStringLiteral("it may not contain %1 (nor any of ` $ ( ) ; & | < > \\ and quotes)")
                .arg(c);
    }
    return QString();
}

// Goes from the raw text to its parts: characters first, then the shape found by
// splitHostPortParts, which judges nothing itself, then port and host. The results are clauses
// that routeError puts into a sentence.
QString jumpHostError(const QString &hop)
{
    if (hop.isEmpty())
        return QStringLiteral("it is empty");
    if (hop.startsWith(QLatin1Char('-')))
        return QStringLiteral("it may not begin with \"-\"");
    // routeArguments joins the hops with commas, so a comma inside one entry would turn it into
    // two hops.
    if (hasSpaceOrControl(hop) || hop.contains(QLatin1Char(',')))
        return QStringLiteral("it may not contain spaces or commas");
    const QString characters = nameCharacterError(hop);
    if (!characters.isEmpty())
        return characters;
    const HostPortParts parts = splitHostPortParts(hop);
    // hasUser tells "@host", where the name was left out, from "host", where none was meant. Both
    // have an empty user.
    if (parts.hasUser && parts.user.isEmpty())
        return QStringLiteral("the user name before \"@\" is missing");
    switch (parts.shape) {
    case HostPortParts::Shape::UnclosedBracket:
        return QStringLiteral("brackets must enclose the whole IPv6 address");
    case HostPortParts::Shape::TextAfterBracket:
        return QStringLiteral("only \":port\" may follow the address");
    case HostPortParts::Shape::BareIPv6:
        // ssh reads the first colon as the port's.
        return QStringLiteral("an IPv6 address must be in brackets, e.g. [::1]:22");
    case HostPortParts::Shape::Plain:
    case HostPortParts::Shape::Bracketed:
        break;
    }
    // "host:" has a port too, an empty one, and portError refuses it.
    if (parts.hasPort) {
        const QString error = portError(parts.port, 1);
        if (!error.isEmpty())
            return error;
    }
    // The split took the brackets off, and they are put back for hostError: "[]" is then refused
    // for its brackets. The check at the top saw only the start of the hop, so this one is what
    // catches the dash in "admin@-x".
    const bool bracketed = parts.shape == HostPortParts::Shape::Bracketed;
    return hostError(bracketed ? QStringLiteral("[%1]").arg(parts.host) : parts.host);
}

QString forwardError(ForwardKind kind, const QString &spec)
{
    if (spec.isEmpty())
        return QStringLiteral("it is empty");
    if (spec.startsWith(QLatin1Char('-')))
        return QStringLiteral("it may not begin with \"-\"");
    if (hasSpaceOrControl(spec))
        return QStringLiteral("it may not contain spaces");
    // The spec is not empty here, so no fields means a bracket was left open.
    const QStringList fields = colonFields(spec);
    if (fields.isEmpty())
        return QStringLiteral("brackets must enclose the whole IPv6 address");
    // A listening side alone: dynamic forwards, and remote ones that act as a SOCKS proxy.
    const bool listenOnly = fields.size() <= 2;
    if (listenOnly && kind == ForwardKind::Local)
        return QStringLiteral("it needs port:host:hostport");
    if (!listenOnly && kind == ForwardKind::Dynamic)
        return QStringLiteral("it needs [bind_address:]port");
    if (fields.size() > 4)
        return QStringLiteral("it has too many \":\" parts");
    // bind_address:port:host:hostport, counted from the end.
    const int listenPortField = listenOnly ? fields.size() - 1 : fields.size() - 3;
    const bool hasBind = listenPortField == 1;
    if (hasBind) {
        // A bind address that is written but empty, as in ":8080:db:5432", is refused by hostError
        // as a missing host.
        const QString bind = fields.first();
        if (bind != QLatin1String("*")) {
            const QString error = hostError(bind);
            if (!error.isEmpty())
                return QStringLiteral("bind address: ") + error;
        }
    }
    // Port 0 is valid for a remote forward only: it asks the server to pick a free port.
    QString error = portError(fields.at(listenPortField), kind == ForwardKind::Remote ? 0 : 1);
    if (!error.isEmpty())
        return error;
    if (listenOnly)
        return QString();
    // The target host follows the listening port directly, and its own port is the last field,
    // which may not be 0.
    error = hostError(fields.at(listenPortField + 1));
    if (!error.isEmpty())
        return error;
    return portError(fields.last(), 1);
}

QString forwardProblem(ForwardKind kind, const QString &spec)
{
    const QString error = forwardError(kind, spec);
    if (error.isEmpty())
        return QString();
    // All three values go in with one arg call, which replaces in a single pass, so a "%3" inside
    // the spec stays as typed.
    return QStringLiteral("Forward %1 \"%2\" is not valid: %3.").arg(forwardFlag(kind), spec, error);
}

QStringList splitJumpHosts(const QString &line)
{
    QStringList hops;
    // split keeps empty pieces, so "a,,b" yields three and the middle one is dropped below. The
    // hops are not checked here.
    for (const QString &piece : line.split(QLatin1Char(','))) {
        const QString hop = piece.trimmed();
        if (!hop.isEmpty())
            hops << hop;
    }
    return hops;
}

QString routeError(const SSHSession &session)
{
    for (const QString &hop : session.jumpHosts) {
        const QString error = jumpHostError(hop);
        if (!error.isEmpty())
            return QStringLiteral("Jump host \"%1\" is not valid: %2.").arg(isolatedText(hop), error);
    }
    // forwardProblem already returns a full sentence, so it is passed on unchanged, unlike the
    // clause from jumpHostError.
    for (const ForwardList &list : forwardLists(session)) {
        for (const QString &spec : list.specs) {
            const QString problem = forwardProblem(list.kind, spec);
            if (!problem.isEmpty())
                return problem;
        }
    }
    return QString();
}

// An empty host or user passes here. SSHSessionExchange::importCandidates skips sessions without a
// host before it calls this.
QString destinationError(const SSHSession &session)
{
    QString error = nameCharacterError(session.host);
    if (!error.isEmpty())
        return QStringLiteral("Host \"%1\" is not valid: %2.").arg(isolatedText(session.host), error);
    error = nameCharacterError(session.username);
    if (!error.isEmpty())
        return QStringLiteral("User \"%1\" is not valid: %2.").arg(isolatedText(session.username), error);
    return routeError(session);
}

QStringList routeArguments(const SSHConnectValues &route)
{
    QStringList args;
    QStringList hops;
    for (const QString &hop : route.jumpHosts) {
        if (jumpHostError(hop).isEmpty())
            hops << hop;
    }
    // ssh takes the whole chain as one argument, in the order of travel: "-J" and then "a,b". With
    // no valid hop the option is left out, as it cannot stand without a value.
    if (!hops.isEmpty())
        args << QStringLiteral("-J") << hops.join(QLatin1Char(','));
    for (const ForwardList &list : forwardLists(route)) {
        for (const QString &spec : list.specs) {
            // Flag and spec are separate arguments, such as "-L" and "8080:db:5432", and the flag
            // is repeated for each forward.
            if (forwardError(list.kind, spec).isEmpty())
                args << forwardFlag(list.kind) << spec;
        }
    }
    if (route.forwardAgent)
        args << QStringLiteral("-A");
    return args;
}

QString viaText(const SSHSession &session)
{
    if (session.jumpHosts.isEmpty())
        return QString();
    return QStringLiteral(" via ") + session.jumpHosts.join(QStringLiteral(", "));
}

QString routeText(const SSHSession &session)
{
    SSHSession unnamed = session;
    unnamed.name.clear();
    return unnamed.displayName() + viaText(session);
}

} // namespace SSHRoute
