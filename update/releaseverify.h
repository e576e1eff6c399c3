// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the updater and the privileged install helper both check of a release archive.
// A release is signed with Ed25519 over its version and the archive's SHA-256 (see
// signedMessage), so a download of any size is verified while it streams, without holding it
// in memory, and a signed archive cannot be offered as any other version.
namespace ReleaseVerify {

// Larger than any release: no download or install takes more.
constexpr qint64 largestArchive = qint64(1) << 30;

// The public key this program was built with (base64); empty in developer builds.
QByteArray builtInPublicKey();

// What a release's signature covers: the UTF-8 text "kelvora-release <version> <sha256>", the
// digest (`sha256`, raw bytes) written as 64 lower-case hexadecimal digits.
QByteArray signedMessage(const QString &version, const QByteArray &sha256);

// True when `signatureBase64` is a valid signature by `publicKey` over `message`.
// The key is base64 of the raw 32-byte key or of its DER SubjectPublicKeyInfo form.
bool signatureValid(const QByteArray &message, const QByteArray &signatureBase64,
                    const QByteArray &publicKey);

// Dotted decimal comparison; parts that are not numbers count as 0.
bool isVersionNewer(const QString &current, const QString &remote);

// The version the folder holding `installer` is named for ("kelvora-<version>", or
// "kelvora-<version>-linux-<machine>" as releases are made); empty for any other name.
QString releaseVersion(const QString &installer);

// The tar arguments that unpack `archive` into `folder`. Files get the unpacker's ownership,
// never the archive's, and the archive's "." entry must not change the folder itself.
QStringList tarArguments(const QString &archive, const QString &folder);

// install.sh inside one of the folders directly in `folder`; links are never followed.
QString findInstaller(const QString &folder);

} // namespace ReleaseVerify
