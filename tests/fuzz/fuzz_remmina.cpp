// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// A Remmina profile as found on disk: every offered session must give a safe ssh command line.
#include "fuzzsupport.h"
#include "ssh/remminaimporter.h"
#include "ssh/sshsessionstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzHome home;
    const QString profile = home.reset(QStringLiteral("host.remmina"), data, size);
    static SSHSessionStore store(home.path() + QStringLiteral("/no-store.json"));
    for (const SSHSession &session : RemminaImporter(store).candidates(QFileInfo(profile).absolutePath())) {
        (void)session.displayName();
        checkSshArguments(launchArguments(session));
    }
    return 0;
}
