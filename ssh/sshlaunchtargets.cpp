// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshlaunchtargets.h"

#include <QUrl>

#include "settings/isolatedtext.h"
#include "ssh/sshroute.h"

#include <arpa/inet.h>

namespace {

// Lets a caller record the reason and return false in one statement. A null `error` means the
// caller does not want the reason.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// An IPv6 address, with a zone after "%" for a link-local one ("fe80::1%eth0").
bool isIPv6Address(const QString &text)
{
    const int zone = text.indexOf(QLatin1Char('%'));
    // Refuses an empty address before "%" and an empty zone after it. Empty text ends here too,
    // since both sides of the second comparison are then -1.
    if (zone == 0 || zone == text.size() - 1)
        return false;
    in6_addr address;
    // Without a zone, left(-1) yields the whole text; for "fe80::1%eth0" the "%" is at 7 and
    // "fe80::1" is checked. The zone itself is not looked at, so parseSshAddress() still has to
    // run its character checks on the whole host.
    return inet_pton(AF_INET6, text.left(zone).toLatin1().constData(), &address) == 1;
}

// Whitespace and control characters end a shell word or a line; neither belongs in a name.
bool isPlain(const QString &text)
{
    // The format category covers invisible characters such as zero-width spaces and text direction
    // marks. Empty text passes, which an address without a user relies on.
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

QString decoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

// Works on a local session and copies it out only after the last check, so a failed call leaves
// `*session` untouched. Either pointer may be null; with a null `session` the call only validates.
bool parseSshAddress(const QString &address, SSHSession *session, QString *error)
{
    static const QString scheme = QStringLiteral("ssh://");
    if (!address.startsWith(scheme, Qt::CaseInsensitive))
        return fail(error, QStringLiteral("it does not begin with ssh://"));
    QString rest = address.mid(scheme.size());
    if (rest.contains(QLatin1Char('?')) || rest.contains(QLatin1Char('#')))
        return fail(error, QStringLiteral("queries and fragments are not supported"));
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    if (rest.contains(QLatin1Char('/')))
        return fail(error, QStringLiteral("paths are not supported"));

    // Split as written, then every check is made on the decoded parts: an escaped ":" or "@"
    // must not slip a password or another user past them.
    SSHSession result;
    const HostPortParts parts = splitHostPortParts(rest);
    if (parts.hasUser) {
        // ";fingerprint=..." and other connection parameters follow the user name. A pinned
        // host key cannot be handed to ssh, and dropping it would connect without the check
        // the address asks for.
        const int parameters = parts.user.indexOf(QLatin1Char(';'));
        // Searched before decoding, so only a literal ";" starts parameters. Both branches refuse
        // the address; a fingerprint in first place merely gets a more helpful reason.
        if (parameters >= 0) {
            if (parts.user.mid(parameters + 1).startsWith(QLatin1String("fingerprint="), Qt::CaseInsensitive))
                return fail(error, QStringLiteral("it names the host key's fingerprint, which Kelvora cannot "
                                                  "check; leave out \";fingerprint=...\" and compare the "
                                                  "fingerprint ssh shows"));
            return fail(error, QStringLiteral("connection parameters after \";\" are not supported"));
        }
        result.username = decoded(parts.user);
        // Tested after decoding, so "me%3Apw" is refused just like "me:pw".
        if (result.username.contains(QLatin1Char(':')))
            return fail(error, QStringLiteral("passwords in addresses are not supported"));
        if (result.username.isEmpty())
            return fail(error, QStringLiteral("the user name before \"@\" is empty"));
    }

    // Only the Bracketed and Plain cases go on, and both set the host; the other shapes end the
    // parse with their own reason.
    switch (parts.shape) {
    case HostPortParts::Shape::UnclosedBracket:
        return fail(error, QStringLiteral("the \"[\" of the IPv6 address is not closed"));
    case HostPortParts::Shape::TextAfterBracket:
        return fail(error, QStringLiteral("only a port may follow the IPv6 address"));
    case HostPortParts::Shape::BareIPv6:
        return fail(error, QStringLiteral("an IPv6 address must be written in brackets"));
    case HostPortParts::Shape::Bracketed:
        result.host = decoded(parts.host);
        // The host is already decoded here, so "[fe80::1%25eth0]" is checked as "fe80::1%eth0". A
        // host name in brackets is refused.
        if (!isIPv6Address(result.host))
            return fail(error,
                        QStringLiteral("\"%1\" is not an IPv6 address").arg(isolatedText(result.host)));
        break;
    case HostPortParts::Shape::Plain:
        result.host = decoded(parts.host);
        break;
    }
    const QString port = decoded(parts.port);
    if (result.host.isEmpty())
        return fail(error, QStringLiteral("the host is missing"));
    // ssh would take the part before it as the user name.
    if (result.host.contains(QLatin1Char('@')))
        return fail(error, QStringLiteral("the host contains \"@\" (a user name goes before the host)"));
    if (!isPlain(result.host) || !isPlain(result.username))
        return fail(error, QStringLiteral("the user or host contains spaces or control characters"));
    for (const QString &part : {result.username, result.host}) {
        const QString problem = SSHRoute::nameCharacterError(part);
        if (!problem.isEmpty())
            return fail(error, QStringLiteral("the user or host is not valid: ") + problem);
    }

    // Without port text, result.port keeps the value a new SSHSession starts with. "+22" converts
    // to 22 but fails the digit test; "0" and "70000" fail the range.
    if (!port.isEmpty()) {
        bool ok = false;
        result.port = port.toInt(&ok, 10);
        // toInt would also take a sign.
        if (!ok || !port.at(0).isDigit() || result.port < 1 || result.port > 65535)
            return fail(error, QStringLiteral("the port must be a number from 1 to 65535"));
    }
    if (session)
        *session = result;
    return true;
}

// Looks for an id first, then an exact name, then a name in any case, and stops at the first step
// that matches. More than one result means the name is ambiguous, which the caller has to settle.
QVector<SSHSession> findSessions(const QVector<SSHSession> &stored, const QString &nameOrId)
{
    if (nameOrId.isEmpty())
        return {};
    // An id match wins alone, even when another session bears the same text as its name.
    for (const SSHSession &session : stored) {
        if (session.id == nameOrId)
            return {session};
    }
    // With "Web" and "web" stored, "web" finds just the second in the exact pass, while "WEB"
    // matches neither there and finds both in the second pass.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        QVector<SSHSession> found;
        for (const SSHSession &session : stored) {
            if (session.displayName().compare(nameOrId, cs) == 0)
                found.append(session);
        }
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Resolves names and ids first, then addresses, and keeps that order in the result. A failure does
// not stop the loops, so the error lists every problem at once, one after another. The same
// session asked for twice appears twice.
SSHLaunchTargets resolveLaunchTargets(const QVector<SSHSession> &stored, const QStringList &namesOrIds,
                                      const QStringList &addresses)
{
    SSHLaunchTargets targets;
    QStringList problems;
    for (const QString &nameOrId : namesOrIds) {
        const QVector<SSHSession> found = findSessions(stored, nameOrId);
        if (found.size() == 1) {
            targets.sessions.append(found.first());
            continue;
        }
        if (found.isEmpty()) {
            problems << QStringLiteral("No saved SSH session has the name or id \"%1\".")
                            .arg(isolatedText(nameOrId));
            continue;
        }
        QString text = QStringLiteral("Several saved SSH sessions are named \"%1\"; choose one by its id:")
                           .arg(isolatedText(nameOrId));
        for (const SSHSession &session : found) {
            // The name is cleared on a copy, so displayName() cannot return it again and the text
            // in parentheses can tell sessions of the same name apart.
            SSHSession address = session;
            address.name.clear();
            text += QStringLiteral("\n  %1  %2  (%3)")
                        .arg(isolatedText(session.id), isolatedText(session.displayName()),
                             isolatedText(address.displayName()));
        }
        problems << text;
    }
    for (const QString &address : addresses) {
        SSHSession session;
        QString reason;
        if (parseSshAddress(address, &session, &reason))
            targets.sessions.append(session);
        else
            problems
                << QStringLiteral("\"%1\" is not an SSH address: %2.").arg(isolatedText(address), reason);
    }
    // All or nothing: one bad name or address empties the list, so a caller never gets sessions
    // together with an error.
    if (!problems.isEmpty()) {
        targets.sessions.clear();
        targets.error = problems.join(QLatin1Char('\n'));
    }
    return targets;
}
