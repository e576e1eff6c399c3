// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "updatemanifest.h"

#include <QJsonValue>

#include <cmath>

// Maps an already parsed JSON object to a plain struct without judging it: no error is reported,
// so whoever uses the result has to check version, address, digest and size.
UpdateManifest readUpdateManifest(const QJsonObject &object)
{
    UpdateManifest manifest;
    manifest.version = object.value(QStringLiteral("version")).toString();
    manifest.downloadUrl = object.value(QStringLiteral("download_url")).toString();
    manifest.changelog = object.value(QStringLiteral("changelog")).toString();
    manifest.sha256 = object.value(QStringLiteral("sha256")).toString();
    manifest.signature = object.value(QStringLiteral("release_signature")).toString();
    const QJsonValue size = object.value(QStringLiteral("size"));
    // A size written as text, such as "1048576", is not converted and stays 0, a size
    // UpdateDownload::start() refuses.
    if (size.isDouble()) {
        const double bytes = size.toDouble();
        // Outside this range the conversion would be undefined; such a size means nothing anyway.
        if (std::isfinite(bytes) && std::fabs(bytes) < 9.0e18)
            manifest.size = static_cast<qint64>(bytes);
    }
    return manifest;
}
