// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The desktop keyring as the keyring module (keyringmodule.cpp) offers it. The module links
// the Secret Service library and, through it, GIO; a run that never needs a secret never
// loads them. Only these plain types cross between the program and the module. Calls block
// (the keyring may ask to be unlocked), so Keyring makes them off the window's thread.
class KeyringBackend
{
public:
    enum class Status { Found, NotFound, Unavailable };

    virtual ~KeyringBackend() = default;
    // Attributes are matched exactly; the module adds application=kelvora to every call.
    virtual Status lookup(const QMap<QString, QString> &attributes, QByteArray *secret) = 0;
    // Among the items with `attributes`, the one whose `identity` attributes are all equal, or
    // else one that has none of them; an item with other identity values is never chosen.
    virtual Status lookupFor(const QMap<QString, QString> &attributes, const QMap<QString, QString> &identity,
                             QByteArray *secret) = 0;
    // The values of `key` among the items with `attributes`, each once.
    virtual QStringList values(const QMap<QString, QString> &attributes, const QString &key) = 0;
    virtual bool store(const QMap<QString, QString> &attributes, const QString &label,
                       const QByteArray &secret) = 0;
    virtual bool clear(const QMap<QString, QString> &attributes) = 0;
};

using CreateKeyringBackend = KeyringBackend *(*)();

// The module's one entry point.
#define KELVORA_KEYRING_ENTRY "kelvora_create_keyring_backend"
