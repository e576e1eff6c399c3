// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sessionbus.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

const char addressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
const char disabled[] = "disabled:";
bool setHere = false;

} // namespace

namespace SessionBus {

bool isReachable()
{
    const QByteArray address = qgetenv(addressVariable);
    if (!address.isEmpty())
        return address != disabled;
    // Where the user's bus listens when the session does not name it.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info;
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

void preventAutolaunch()
{
    if (isReachable() || qEnvironmentVariableIsSet(addressVariable))
        return;
    qputenv(addressVariable, disabled);
    setHere = true;
}

QString ownEntry()
{
    return setHere ? QLatin1String(addressVariable) + QLatin1Char('=') + QLatin1String(disabled) : QString();
}

} // namespace SessionBus
