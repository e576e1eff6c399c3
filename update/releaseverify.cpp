// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "update/releaseverify.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/x509.h>

#include <dlfcn.h>

#include <memory>
#include <type_traits>

#include "buildconfig.h"

namespace ReleaseVerify {

namespace {

// The crypto library is opened only when a signature is checked, not linked: the program
// checks one signature per installed update, and a library linked in stays mapped in every
// running window for its whole life. The headers still give each call its exact type. The
// HTTPS download has usually opened the same library already, so this costs nothing more.
// Whatever cannot be opened or found makes every signature invalid.
struct Crypto
{
    decltype(&::EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&::d2i_PUBKEY) readPublicKey = nullptr;
    decltype(&::EVP_PKEY_get_id) keyType = nullptr;
    decltype(&::EVP_PKEY_free) freeKey = nullptr;
    decltype(&::EVP_MD_CTX_new) newContext = nullptr;
    decltype(&::EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&::EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&::EVP_DigestVerify) verify = nullptr;

    // All or nothing: one missing function counts as no library. signatureValid() asks this before
    // anything else, because readKey() and the deleters below call through these pointers without
    // a null check.
    bool loaded() const
    {
        return newRawPublicKey && readPublicKey && keyType && freeKey && newContext && freeContext &&
               verifyInit && verify;
    }
};

const Crypto &crypto()
{
    // A function-local static is filled once, on the first call, even with several threads. A
    // failed load is remembered too, so every later signature check in the same run fails as well.
    static const Crypto functions = [] {
        Crypto c;
        // The major version the headers belong to; a library of another one is never taken.
        // Never closed: it is opened once and the process may use it again.
        void *library = dlopen("libcrypto.so." QT_STRINGIFY(OPENSSL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return c;
        // Inside the generic lambda decltype(function) is a reference type, so the reference is
        // stripped to get the pointer type to cast to. A name dlsym() cannot find leaves null,
        // which loaded() reports.
        auto resolve = [library](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        };
        resolve(c.newRawPublicKey, "EVP_PKEY_new_raw_public_key");
        resolve(c.readPublicKey, "d2i_PUBKEY");
        resolve(c.keyType, "EVP_PKEY_get_id");
        resolve(c.freeKey, "EVP_PKEY_free");
        resolve(c.newContext, "EVP_MD_CTX_new");
        resolve(c.freeContext, "EVP_MD_CTX_free");
        resolve(c.verifyInit, "EVP_DigestVerifyInit");
        resolve(c.verify, "EVP_DigestVerify");
        return c;
    }();
    return functions;
}

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { crypto().freeKey(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { crypto().freeContext(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Needs loaded() to be true. The decoded length picks the form: exactly 32 bytes is a raw key,
// anything else is parsed as DER. Null when neither yields an Ed25519 key.
Key readKey(const QByteArray &base64)
{
    const Crypto &c = crypto();
    const QByteArray bytes = QByteArray::fromBase64(base64.trimmed());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (bytes.size() == 32)
        return Key(c.newRawPublicKey(EVP_PKEY_ED25519, nullptr, data, size_t(bytes.size())));
    // d2i_PUBKEY moves the pointer it is given past what it read, hence the address of the local
    // `data`; `bytes` keeps the buffer alive meanwhile.
    Key key(c.readPublicKey(nullptr, &data, long(bytes.size())));
    // The DER form names its own algorithm, so an RSA key, for example, parses well and has to be
    // turned away here.
    if (key && c.keyType(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

} // namespace

QByteArray builtInPublicKey()
{
    return QByteArray(KELVORA_UPDATE_PUBLIC_KEY).trimmed();
}

QByteArray signedMessage(const QString &version, const QByteArray &sha256)
{
    // Signer and verifier must build the same bytes: a change to the prefix, the single spaces or
    // the digit case invalidates existing signatures.
    return "kelvora-release " + version.toUtf8() + ' ' + sha256.toHex();
}

bool signatureValid(const QByteArray &message, const QByteArray &signatureBase64, const QByteArray &publicKey)
{
    const Crypto &c = crypto();
    if (!c.loaded())
        return false;
    const Key key = readKey(publicKey);
    if (!key)
        return false;
    const QByteArray signature = QByteArray::fromBase64(signatureBase64.trimmed());
    // An Ed25519 signature is always 64 bytes. fromBase64() skips characters it does not know
    // instead of failing, so this length test also catches a missing or cut-off signature.
    if (signature.size() != 64)
        return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(c.newContext());
    // Ed25519 does its own hashing, so no digest is named and the message goes in whole in one
    // call. Only 1 means success; errors may be negative, which a plain truth test would accept.
    return context && c.verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           c.verify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                    size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                    size_t(message.size())) == 1;
}

// Compares numerically from the left, the first difference deciding: from 1.9 to 1.10 is newer
// since 10 > 9, while 1.2 and 1.2.0 are equal, so not newer.
bool isVersionNewer(const QString &current, const QString &remote)
{
    const auto parts = [](const QString &version) {
        QVector<qint64> numbers;
        const QStringList texts = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        for (const QString &text : texts) {
            bool ok = false;
            const qint64 number = text.toLongLong(&ok, 10);
            // A suffix spoils its whole part: "1.2-rc1" becomes 1, 0. A number too large for 64
            // bits also becomes 0.
            numbers.append(ok ? number : 0);
        }
        return numbers;
    };
    const QVector<qint64> mine = parts(current);
    const QVector<qint64> theirs = parts(remote);
    const int length = qMax(mine.size(), theirs.size());
    for (int i = 0; i < length; ++i) {
        const qint64 a = i < mine.size() ? mine.at(i) : 0;
        const qint64 b = i < theirs.size() ? theirs.at(i) : 0;
        if (a != b)
            return b > a;
    }
    return false;
}

// Only the folder name is read, not the script: ".../kelvora-1.4.0-linux-x86_64/install.sh" gives
// "1.4.0".
QString releaseVersion(const QString &installer)
{
    static const QString prefix = QStringLiteral("kelvora-");
    QString name = QFileInfo(installer).dir().dirName();
    if (!name.startsWith(prefix))
        return QString();
    name.remove(0, prefix.size());
    const int machine = name.lastIndexOf(QLatin1String("-linux-"));
    return machine < 0 ? name : name.left(machine);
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
    // Sorted by name, so with several candidates the same one is always picked.
    const QStringList folders =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : folders) {
        const QFileInfo installer(folder + QLatin1Char('/') + name + QStringLiteral("/install.sh"));
        // isFile() looks through a link to its target, so links need the second test.
        if (installer.isFile() && !installer.isSymLink())
            return installer.filePath();
    }
    return QString();
}

} // namespace ReleaseVerify
