// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "hostkeychange.h"

#include <QFileInfo>
#include <QRegularExpression>

// Finds the last changed-key warning in the text and takes the fingerprint and the suggested
// ssh-keygen removal from what follows it. The fields are filled together at the end, so every
// early return yields an empty, invalid result.
HostKeyChange HostKeyChange::fromSshOutput(const QString &text)
{
    HostKeyChange change;
    const int warning = text.lastIndexOf(QLatin1String("REMOTE HOST IDENTIFICATION HAS CHANGED"));
    if (warning < 0)
        return change;
    const QString rest = text.mid(warning);
    static const QRegularExpression fingerprint(
        QStringLiteral("key sent by the remote host is\\s+(SHA256:[A-Za-z0-9+/=]+|MD5(?::[0-9a-f]{2})+)"));
    static const QRegularExpression removal(
        QStringLiteral("ssh-keygen -f [\"']([^\"'\\r\\n]+)[\"'] -R [\"']([^\"'\\s]+)[\"']"));
    const QRegularExpressionMatch key = fingerprint.match(rest);
    const QRegularExpressionMatch entry = removal.match(rest);
    if (!key.hasMatch() || !entry.hasMatch())
        return change;
    // Only a known-hosts file is ever rewritten, whatever the text says.
    const QFileInfo file(entry.captured(1));
    // The file must exist under an absolute path; "known_hosts2" passes too. A host with a leading
    // dash would read as an option on a command line.
    if (!file.isAbsolute() || !file.isFile() || !file.fileName().startsWith(QLatin1String("known_hosts")) ||
        entry.captured(2).startsWith(QLatin1Char('-')))
        return change;
    change.fingerprint = key.captured(1);
    change.knownHosts = file.filePath();
    change.host = entry.captured(2);
    return change;
}
