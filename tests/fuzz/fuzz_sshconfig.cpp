// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// ~/.ssh/config as users write it: every offered session must give a safe ssh command line.
#include "fuzzsupport.h"
#include "ssh/sshconfigimporter.h"
#include "ssh/sshsessionstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzHome home;
    const QString config = home.reset(QStringLiteral("config"), data, size);
    static SSHSessionStore store(home.path() + QStringLiteral("/no-store.json"));
    for (const SSHSession &session : SSHConfigImporter(store).candidates(config)) {
        if (!session.id.isEmpty())
            __builtin_trap();
        (void)session.displayName();
        checkSshArguments(launchArguments(session));
    }
    return 0;
}
