// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The keyring module: KeyringBackend over libsecret, loaded by Keyring on first use.
#include "secrets/keyringbackend.h"

#include <libsecret/secret.h>

#include <cstring>

namespace {

// Items are told apart by their attributes, not by the schema's name, so an item stored by
// hand ("secret-tool store application kelvora session-id …") is found as well.
const SecretSchema schema = {
    "org.kelvora.Secret",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"session-id", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"key-file", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The attributes as libsecret takes them; the keys and values live as long as `bytes`.
class AttributeTable
{
public:
    explicit AttributeTable(const QMap<QString, QString> &attributes)
        : table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        bytes.append("application");
        bytes.append("kelvora");
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            if (it.key() == QLatin1String("application"))
                continue;
            bytes.append(it.key().toUtf8());
            bytes.append(it.value().toUtf8());
        }
        for (int i = 0; i + 1 < bytes.size(); i += 2)
            g_hash_table_insert(table, bytes[i].data(), bytes[i + 1].data());
    }
    ~AttributeTable() { g_hash_table_unref(table); }
    AttributeTable(const AttributeTable &) = delete;
    AttributeTable &operator=(const AttributeTable &) = delete;
    GHashTable *get() const { return table; }

private:
    QList<QByteArray> bytes;
    GHashTable *table;
};

class SecretServiceBackend : public KeyringBackend
{
public:
    Status lookup(const QMap<QString, QString> &attributes, QByteArray *secret) override
    {
        const AttributeTable table(attributes);
        GError *error = nullptr;
        gchar *found = secret_password_lookupv_sync(&schema, table.get(), nullptr, &error);
        if (error) {
            g_error_free(error);
            return Status::Unavailable;
        }
        if (!found)
            return Status::NotFound;
        *secret = QByteArray(found, int(std::strlen(found)));
        // Wipes libsecret's copy before freeing it.
        secret_password_free(found);
        return Status::Found;
    }

    bool store(const QMap<QString, QString> &attributes, const QString &label,
               const QByteArray &secret) override
    {
        // An item stored by another program under the same attributes is replaced too, so a
        // lookup never finds the old secret beside the new one.
        clear(attributes);
        const AttributeTable table(attributes);
        const QByteArray text(secret.constData(), secret.size()); // terminated, for libsecret
        GError *error = nullptr;
        const bool ok =
            secret_password_storev_sync(&schema, table.get(), SECRET_COLLECTION_DEFAULT,
                                        label.toUtf8().constData(), text.constData(), nullptr, &error);
        std::memset(const_cast<char *>(text.constData()), 0, size_t(text.size()));
        if (error)
            g_error_free(error);
        return ok;
    }

    bool clear(const QMap<QString, QString> &attributes) override
    {
        const AttributeTable table(attributes);
        GError *error = nullptr;
        // Every matching item goes, so none is left behind for a session that is gone.
        bool any = false;
        while (secret_password_clearv_sync(&schema, table.get(), nullptr, &error))
            any = true;
        if (error) {
            g_error_free(error);
            return false;
        }
        return any;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) KeyringBackend *kelvora_create_keyring_backend()
{
    return new SecretServiceBackend;
}
