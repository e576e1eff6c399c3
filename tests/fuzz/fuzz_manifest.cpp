// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The update manifest as any server might send it: reading it and comparing its version.
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzzsupport.h"
#include "update/updatechecker.h"
#include "update/updatemanifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (!doc.isObject())
        return 0;
    // Any number, however large, must convert without undefined behaviour.
    const UpdateManifest manifest = readUpdateManifest(doc.object());
    const bool newer = UpdateChecker::isVersionNewer(manifest.version, QStringLiteral("2.2.0"));
    // No version is newer than itself, and the order never contradicts itself.
    if (UpdateChecker::isVersionNewer(manifest.version, manifest.version))
        __builtin_trap();
    if (newer && UpdateChecker::isVersionNewer(QStringLiteral("2.2.0"), manifest.version))
        __builtin_trap();
    return 0;
}
