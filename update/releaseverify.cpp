// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "update/releaseverify.h"

#include <QDir>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "buildconfig.h"

namespace ReleaseVerify {

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Key readKey(const QByteArray &base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64.trimmed());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (bytes.size() == 32)
        return Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, data, size_t(bytes.size())));
    Key key(d2i_PUBKEY(nullptr, &data, long(bytes.size())));
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

} // namespace

QByteArray builtInPublicKey()
{
    return QByteArray(KELVORA_UPDATE_PUBLIC_KEY).trimmed();
}

bool signatureValid(const QByteArray &sha256, const QByteArray &signatureBase64, const QByteArray &publicKey)
{
    const Key key = readKey(publicKey);
    if (!key || sha256.size() != 32)
        return false;
    const QByteArray signature = QByteArray::fromBase64(signatureBase64.trimmed());
    if (signature.size() != 64)
        return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(sha256.constData()),
                            size_t(sha256.size())) == 1;
}

QStringList tarArguments(const QString &archive, const QString &folder)
{
    return {QStringLiteral("xzf"),
            archive,
            QStringLiteral("-C"),
            folder,
            QStringLiteral("--no-same-owner"),
            QStringLiteral("--no-overwrite-dir")};
}

QString findInstaller(const QString &folder)
{
    const QStringList folders =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : folders) {
        const QFileInfo installer(folder + QLatin1Char('/') + name + QStringLiteral("/install.sh"));
        if (installer.isFile() && !installer.isSymLink())
            return installer.filePath();
    }
    return QString();
}

} // namespace ReleaseVerify
