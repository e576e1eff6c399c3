// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the updater and the privileged install helper both check of a release archive.
// A release is signed with Ed25519 over the 32 raw bytes of the archive's SHA-256, so a
// download of any size is verified while it streams, without holding it in memory.
namespace ReleaseVerify {

// The public key this program was built with (base64); empty in developer builds.
QByteArray builtInPublicKey();

// True when `signatureBase64` is a valid signature by `publicKey` over `sha256` (raw bytes).
// The key is base64 of the raw 32-byte key or of its DER SubjectPublicKeyInfo form.
bool signatureValid(const QByteArray &sha256, const QByteArray &signatureBase64, const QByteArray &publicKey);

// The tar arguments that unpack `archive` into `folder`. Files get the unpacker's ownership,
// never the archive's, and the archive's "." entry must not change the folder itself.
QStringList tarArguments(const QString &archive, const QString &folder);

// install.sh inside one of the folders directly in `folder`; links are never followed.
QString findInstaller(const QString &folder);

} // namespace ReleaseVerify
