// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

// What ssh says when a known host offers another key than the one on record: the new key's
// fingerprint and the known-hosts entry ssh itself suggests removing.
struct HostKeyChange
{
    QString fingerprint; // "SHA256:..."
    QString knownHosts;  // the file that holds the old key
    QString host;        // as ssh names it there, "[host]:port" for another port

    bool isValid() const { return !fingerprint.isEmpty() && !knownHosts.isEmpty() && !host.isEmpty(); }

    // Reads ssh's warning out of what it printed when it refused to connect; invalid when the
    // text holds no such warning, or a part of it is missing or out of the ordinary.
    static HostKeyChange fromSshOutput(const QString &text);
};
