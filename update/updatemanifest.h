// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QJsonObject>
#include <QString>

// What the update manifest offers. Members that are missing or of the wrong type read as
// empty text or 0.
struct UpdateManifest
{
    QString version;
    QString downloadUrl;
    QString changelog;
    QString sha256;
    qint64 size = 0; // bytes; a fraction is dropped
    // "release_signature": base64 Ed25519 signature over version and digest together
    // (ReleaseVerify::signedMessage). The older "signature", over the digest alone, stays in
    // manifests for copies of earlier versions and is never read here: with it, any signed
    // archive could be offered as any version.
    QString signature;
};

UpdateManifest readUpdateManifest(const QJsonObject &object);
