// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>

#include "secrets/keyringbackend.h"

class QThread;

// The desktop keyring (the Secret Service). Items carry application=kelvora and either the
// session's id with the user, host and port it logs in to (a password) or the key file's path
// (a passphrase), so `secret-tool` finds them and items stored with it are used. Nothing is
// ever looked for without a session bus to reach. The module that reaches the keyring is loaded on
// the first call; every call runs on a thread of its own, as the keyring may first ask to be
// unlocked, and its handler is called later on this object's thread.
class Keyring : public QObject
{
    Q_OBJECT
public:
    enum class Status { Found, NotFound, Unavailable };
    using Attributes = QMap<QString, QString>;

    explicit Keyring(QObject *parent = nullptr);
    // Waits for the calls still running.
    ~Keyring() override;

    static Attributes sessionAttributes(const QString &sessionId);
    static Attributes keyFileAttributes(const QString &keyFile);
    // Whom a session's password is for; `port` 0 is ssh's default.
    static Attributes identityAttributes(const QString &user, const QString &host, int port);

    // Unavailable when there is no session bus, no Secret Service, or no module.
    void lookup(const Attributes &attributes, std::function<void(Status, const QByteArray &secret)> done);
    // As lookup(), for the item stored for `identity` (see identityAttributes) or else one
    // stored without any; never one stored for another identity.
    void lookupFor(const Attributes &attributes, const Attributes &identity,
                   std::function<void(Status, const QByteArray &secret)> done);
    // The values of `key` among the items with `attributes` (none when unavailable).
    void values(const Attributes &attributes, const QString &key,
                std::function<void(const QStringList &)> done);
    void store(const Attributes &attributes, const QString &label, const QByteArray &secret,
               std::function<void(bool ok)> done = {});
    void clear(const Attributes &attributes, std::function<void(bool removed)> done = {});

private:
    void run(std::function<void()> work);
    void find(std::function<KeyringBackend::Status(KeyringBackend *, QByteArray *)> search,
              std::function<void(Status, const QByteArray &)> done);

    QList<QThread *> running;
};

// Overwrites the bytes in place (a best effort: copies Qt made earlier are out of reach).
void wipe(QByteArray &secret);
