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
        {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"port", SECRET_SCHEMA_ATTRIBUTE_STRING},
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

// The items a search found, freed with the list.
class SearchResult
{
public:
    SearchResult(const QMap<QString, QString> &attributes, bool *failed)
    {
        const AttributeTable table(attributes);
        GError *error = nullptr;
        items = secret_password_searchv_sync(&schema, table.get(),
                                             SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                             nullptr, &error);
        *failed = error != nullptr;
        if (error)
            g_error_free(error);
    }
    ~SearchResult() { g_list_free_full(items, g_object_unref); }
    SearchResult(const SearchResult &) = delete;
    SearchResult &operator=(const SearchResult &) = delete;

    // Each item's attributes, in the order found.
    QList<QMap<QString, QString>> attributes() const
    {
        QList<QMap<QString, QString>> result;
        for (GList *it = items; it; it = it->next) {
            GHashTable *table = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(it->data));
            QMap<QString, QString> map;
            GHashTableIter iter;
            gpointer key, value;
            g_hash_table_iter_init(&iter, table);
            while (g_hash_table_iter_next(&iter, &key, &value))
                map.insert(QString::fromUtf8(static_cast<const char *>(key)),
                           QString::fromUtf8(static_cast<const char *>(value)));
            g_hash_table_unref(table);
            result << map;
        }
        return result;
    }

    bool secret(int index, QByteArray *secret) const
    {
        GList *item = g_list_nth(items, guint(index));
        if (!item)
            return false;
        SecretValue *value =
            secret_retrievable_retrieve_secret_sync(SECRET_RETRIEVABLE(item->data), nullptr, nullptr);
        if (!value)
            return false;
        gsize length = 0;
        const gchar *bytes = secret_value_get(value, &length);
        *secret = QByteArray(bytes, int(length));
        secret_value_unref(value);
        return true;
    }

private:
    GList *items = nullptr;
};

class SecretServiceBackend : public KeyringBackend
{
public:
    Status lookupFor(const QMap<QString, QString> &attributes, const QMap<QString, QString> &identity,
                     QByteArray *secret) override
    {
        bool failed = false;
        const SearchResult found(attributes, &failed);
        if (failed)
            return Status::Unavailable;
        const QList<QMap<QString, QString>> items = found.attributes();
        // The item stored for exactly this identity; failing that, one stored before items
        // carried an identity at all. An item for another identity is never used.
        int chosen = -1;
        for (int i = 0; i < items.size() && chosen < 0; ++i) {
            bool same = true;
            for (auto it = identity.cbegin(); it != identity.cend(); ++it)
                same = same && items.at(i).value(it.key()) == it.value() && items.at(i).contains(it.key());
            if (same)
                chosen = i;
        }
        for (int i = 0; i < items.size() && chosen < 0; ++i) {
            bool none = true;
            for (auto it = identity.cbegin(); it != identity.cend(); ++it)
                none = none && !items.at(i).contains(it.key());
            if (none)
                chosen = i;
        }
        if (chosen < 0)
            return Status::NotFound;
        return found.secret(chosen, secret) ? Status::Found : Status::Unavailable;
    }

    QStringList values(const QMap<QString, QString> &attributes, const QString &key) override
    {
        bool failed = false;
        const SearchResult found(attributes, &failed);
        QStringList result;
        for (const auto &item : found.attributes()) {
            if (item.contains(key) && !result.contains(item.value(key)))
                result << item.value(key);
        }
        return result;
    }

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
