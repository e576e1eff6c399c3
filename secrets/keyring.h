// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>

#include <functional>

class QThread;

// The desktop keyring (the Secret Service). Items carry application=kelvora and either the
// session's id (a password) or the key file's path (a passphrase), so `secret-tool` finds
// them and items stored with it are used. The module that reaches the keyring is loaded on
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

    // Unavailable when there is no session bus, no Secret Service, or no module.
    void lookup(const Attributes &attributes, std::function<void(Status, const QByteArray &secret)> done);
    void store(const Attributes &attributes, const QString &label, const QByteArray &secret,
               std::function<void(bool ok)> done = {});
    void clear(const Attributes &attributes, std::function<void(bool removed)> done = {});

private:
    void run(std::function<void()> work);

    QList<QThread *> running;
};

// Overwrites the bytes in place (a best effort: copies Qt made earlier are out of reach).
void wipe(QByteArray &secret);
