// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshextraoptions.h"

#include <algorithm>

#include "ssh/sshsession.h"

namespace {

// The keywords of ssh_config(5) of OpenSSH 9.2, as that page spells them.
const char *const knownKeywords[] = {"AddKeysToAgent",
                                     "AddressFamily",
                                     "BatchMode",
                                     "BindAddress",
                                     "BindInterface",
                                     "CanonicalDomains",
                                     "CanonicalizeFallbackLocal",
                                     "CanonicalizeHostname",
                                     "CanonicalizeMaxDots",
                                     "CanonicalizePermittedCNAMEs",
                                     "CASignatureAlgorithms",
                                     "CertificateFile",
                                     "CheckHostIP",
                                     "Ciphers",
                                     "ClearAllForwardings",
                                     "Compression",
                                     "ConnectionAttempts",
                                     "ConnectTimeout",
                                     "ControlMaster",
                                     "ControlPath",
                                     "ControlPersist",
                                     "DynamicForward",
                                     "EnableEscapeCommandline",
                                     "EnableSSHKeysign",
                                     "EscapeChar",
                                     "ExitOnForwardFailure",
                                     "FingerprintHash",
                                     "ForkAfterAuthentication",
                                     "ForwardAgent",
                                     "ForwardX11",
                                     "ForwardX11Timeout",
                                     "ForwardX11Trusted",
                                     "GatewayPorts",
                                     "GlobalKnownHostsFile",
                                     "GSSAPIAuthentication",
                                     "GSSAPIClientIdentity",
                                     "GSSAPIDelegateCredentials",
                                     "GSSAPIKeyExchange",
                                     "GSSAPIKexAlgorithms",
                                     "GSSAPIRenewalForcesRekey",
                                     "GSSAPIServerIdentity",
                                     "GSSAPITrustDns",
                                     "HashKnownHosts",
                                     "Host",
                                     "HostbasedAcceptedAlgorithms",
                                     "HostbasedAuthentication",
                                     "HostKeyAlgorithms",
                                     "HostKeyAlias",
                                     "Hostname",
                                     "IdentitiesOnly",
                                     "IdentityAgent",
                                     "IdentityFile",
                                     "IgnoreUnknown",
                                     "Include",
                                     "IPQoS",
                                     "KbdInteractiveAuthentication",
                                     "KbdInteractiveDevices",
                                     "KexAlgorithms",
                                     "KnownHostsCommand",
                                     "LocalCommand",
                                     "LocalForward",
                                     "LogLevel",
                                     "LogVerbose",
                                     "MACs",
                                     "Match",
                                     "NoHostAuthenticationForLocalhost",
                                     "NumberOfPasswordPrompts",
                                     "PasswordAuthentication",
                                     "PermitLocalCommand",
                                     "PermitRemoteOpen",
                                     "PKCS11Provider",
                                     "Port",
                                     "PreferredAuthentications",
                                     "ProxyCommand",
                                     "ProxyJump",
                                     "ProxyUseFdpass",
                                     "PubkeyAcceptedAlgorithms",
                                     "PubkeyAuthentication",
                                     "RekeyLimit",
                                     "RemoteCommand",
                                     "RemoteForward",
                                     "RequestTTY",
                                     "RequiredRSASize",
                                     "RevokedHostKeys",
                                     "SecurityKeyProvider",
                                     "SendEnv",
                                     "ServerAliveCountMax",
                                     "ServerAliveInterval",
                                     "SessionType",
                                     "SetEnv",
                                     "StdinNull",
                                     "StreamLocalBindMask",
                                     "StreamLocalBindUnlink",
                                     "StrictHostKeyChecking",
                                     "SyslogFacility",
                                     "TCPKeepAlive",
                                     "Tunnel",
                                     "TunnelDevice",
                                     "UpdateHostKeys",
                                     "User",
                                     "UserKnownHostsFile",
                                     "VerifyHostKeyDNS",
                                     "VisualHostKey",
                                     "XAuthLocation"};

// Each refused keyword, with why.
struct Refusal
{
    // Must match the spelling in knownKeywords letter for letter, because refusal() compares
    // case-sensitively. An entry written "Proxycommand" would never match, and the keyword would
    // be let through.
    const char *keyword;
    // A phrase that parse() puts after the quoted keyword and problems() ends with a full stop, so
    // it starts in lower case and carries no stop of its own.
    const char *reason;
};

// The three reasons shared by several entries of the table below; a reason used for a single kind
// of keyword is written in its row.
const char runsLocal[] = "runs or loads a local program; set it in ~/.ssh/config";
const char ownField[] = "has its own field in this dialog";
const char breaksPane[] = "would leave the terminal without its session";
// Keywords ssh knows but a session's further options may not set. The order of the rows has no
// effect, as each keyword stands here once. A keyword missing from this table is accepted as soon
// as knownKeywords lists it, so adding one there calls for a decision here too.
const Refusal refusals[] = {
    {"ProxyCommand", runsLocal},
    {"LocalCommand", runsLocal},
    {"PermitLocalCommand", runsLocal},
    {"KnownHostsCommand", runsLocal},
    {"PKCS11Provider", runsLocal},
    {"SecurityKeyProvider", runsLocal},
    {"XAuthLocation", runsLocal},
    {"Include", "reads another file; use ~/.ssh/config"},
    {"Host", "starts a block of ~/.ssh/config, not an option"},
    {"Match", "starts a block of ~/.ssh/config, not an option"},
    // Kelvora shares connections itself; the user's own choice belongs in ~/.ssh/config.
    {"ControlMaster", "is for ~/.ssh/config"},
    {"ControlPath", "is for ~/.ssh/config"},
    {"ControlPersist", "is for ~/.ssh/config"},
    {"ForkAfterAuthentication", breaksPane},
    {"SessionType", breaksPane},
    {"StdinNull", breaksPane},
    {"Hostname", ownField},
    {"Port", ownField},
    {"User", ownField},
    {"IdentityFile", ownField},
    {"ProxyJump", ownField},
    {"LocalForward", ownField},
    {"RemoteForward", ownField},
    {"DynamicForward", ownField},
    {"ForwardAgent", ownField},
    {"ForwardX11", ownField},
    {"ForwardX11Trusted", ownField},
    {"AddKeysToAgent", ownField},
    {"IdentitiesOnly", ownField},
    {"ConnectTimeout", ownField},
    {"ServerAliveInterval", ownField},
    {"RemoteCommand", "is the startup command's field"},
};

// Looks the name up without regard to case and returns the table's spelling, so "proxycommand"
// comes back as "ProxyCommand". The result is empty for an unknown name, and for an empty one too,
// since no table entry is empty.
QString knownKeyword(const QString &name)
{
    for (const char *keyword : knownKeywords) {
        if (name.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0)
            return QLatin1String(keyword);
    }
    return QString();
}

// Expects a keyword already put through knownKeyword(): the comparison is exact, and a name as the
// user typed it could slip past. Returns the reason, which lives as long as the program, or
// nullptr when the keyword is allowed.
const char *refusal(const QString &keyword)
{
    for (const Refusal &each : refusals) {
        if (keyword == QLatin1String(each.keyword))
            return each.reason;
    }
    return nullptr;
}

// Finds characters that could break a one-line option apart or hide in it, wherever they stand in
// the text.
bool hasControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        // Other_Control covers newline, carriage return, tab and NUL. The Unicode line and
        // paragraph separators (U+2028, U+2029) belong to categories of their own, so they need
        // their own tests.
        return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
               c.category() == QChar::Separator_Paragraph;
    });
}

} // namespace

// Splits the line at the first "=" or blank, corrects the keyword's spelling, then runs the checks
// in turn; the first that fails sets the error and the later ones are skipped. "compression = yes"
// gives the name "Compression", the value "yes" and no error. Both problems() and arguments() rely
// on this one function, so what the user is told and what ssh receives follow the same rules.
SSHExtraOptions::Line SSHExtraOptions::parse(const QString &text)
{
    Line line;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return line;
    // ssh's own form: the keyword, then "=" or blanks, then the value.
    int end = 0;
    // The size test comes first because a line may be a bare keyword with no separator. A line
    // starting with "=" stops at once, leaving an empty name that is then reported as unknown.
    while (end < trimmed.size() && trimmed.at(end) != QLatin1Char('=') && !trimmed.at(end).isSpace())
        ++end;
    const QString name = trimmed.left(end);
    QString rest = trimmed.mid(end).trimmed();
    // Drops a single "=", and just when it leads the rest, so one inside the value survives:
    // "SetEnv=FOO=bar" and "SetEnv FOO=bar" both give the value "FOO=bar".
    if (rest.startsWith(QLatin1Char('=')))
        rest = rest.mid(1).trimmed();
    // The spelling has to be settled before refusal() is asked, since that lookup is
    // case-sensitive.
    line.name = knownKeyword(name);
    // Set before the checks, so a line with an error still carries its value; callers have to look
    // at the error, not at whether a value is there.
    line.value = rest;
    if (line.name.isEmpty()) {
        // Puts back what the user typed, as the lookup has just left the name empty.
        line.name = name;
        line.error = QStringLiteral("ssh has no option \u201C%1\u201D").arg(name);
    } else if (const char *why = refusal(line.name)) {
        // Tested ahead of the missing value, so a bare "Port" is told about its own field instead
        // of being asked for a value that would be refused next.
        line.error = QStringLiteral("\u201C%1\u201D %2").arg(line.name, QLatin1String(why));
    } else if (rest.isEmpty()) {
        // Reached by "Compression" as well as "Compression=", both of which leave the rest empty.
        line.error = QStringLiteral("\u201C%1\u201D needs a value (Name=value)").arg(line.name);
    } else if (hasControl(trimmed)) {
        // Trimming has already removed blanks and line breaks at both ends, so what is found here
        // stands inside the line.
        line.error = QStringLiteral("\u201C%1\u201D has a control character in its value").arg(line.name);
    }
    return line;
}

// Reports at most one problem per line, the first that parse() meets.
QStringList SSHExtraOptions::problems(const QStringList &lines)
{
    QStringList result;
    for (int i = 0; i < lines.size(); ++i) {
        const Line line = parse(lines.at(i));
        if (!line.error.isEmpty())
            result << QStringLiteral("Line %1: %2.").arg(i + 1).arg(line.error);
    }
    return result;
}

// The match is exact, so "Yes" and an empty string are both turned down; arguments() then adds no
// AddKeysToAgent option.
bool SSHExtraOptions::isAddKeysToAgentValue(const QString &value)
{
    static const QStringList values{QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("ask"),
                                    QStringLiteral("confirm")};
    return values.contains(value);
}

// Builds the arguments in a fixed order: X11, AddKeysToAgent, then the further options as listed.
// Trusted X11, "ask" and the lines "compression yes", "# note", "Port 22" give -Y, -o,
// AddKeysToAgent=ask, -o, Compression=yes; the comment and the refused Port are dropped without a
// message.
QStringList SSHExtraOptions::arguments(const SSHSession &session)
{
    QStringList args;
    // Any other setting adds no flag, which leaves X11 forwarding to ssh's own configuration.
    if (session.x11Forwarding == SSHSession::X11Forwarding::Untrusted)
        args << QStringLiteral("-X");
    else if (session.x11Forwarding == SSHSession::X11Forwarding::Trusted)
        args << QStringLiteral("-Y");
    if (isAddKeysToAgentValue(session.addKeysToAgent))
        args << QStringLiteral("-o") << QStringLiteral("AddKeysToAgent=") + session.addKeysToAgent;
    // Repeated keywords are passed on in the order given; for most of them ssh keeps the first
    // value it obtains.
    for (const QString &text : session.extraOptions) {
        const Line line = parse(text);
        // Both tests are needed: blank lines and comments have no error but no name either, while
        // refused keywords have a name and an error. "-o" and its option are separate list
        // entries, so blanks in the value do not split it.
        if (!line.name.isEmpty() && line.error.isEmpty())
            args << QStringLiteral("-o") << line.name + QLatin1Char('=') + line.value;
    }
    return args;
}
