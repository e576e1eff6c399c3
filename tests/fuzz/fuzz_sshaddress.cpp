// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// ssh:// addresses as a browser or mail client hands them over: every accepted one must give
// a safe ssh command line and a host and user without spaces or line breaks.
#include "fuzzsupport.h"
#include "ssh/sshlaunchtargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString address = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    SSHSession session;
    QString error;
    if (!parseSshAddress(address, &session, &error)) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (session.host.isEmpty() || session.port < 1 || session.port > 65535)
        __builtin_trap();
    for (const QString &text : {session.host, session.username}) {
        for (const QChar c : text) {
            if (c.isSpace() || c.category() == QChar::Other_Control)
                __builtin_trap();
        }
    }
    checkSshArguments(launchArguments(session));
    return 0;
}
