// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "secrets/keyring.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include "secrets/keyringbackend.h"
#include "system/sessionbus.h"

#include <cstring>
#include <memory>

namespace {

// Loaded once, by its full path beside the program (never searched for), and kept; never
// without a session bus to reach, which the libraries below would otherwise launch.
KeyringBackend *backend()
{
    // Asked on each call and ahead of `tried`, so a call made without a bus returns null without
    // using up the one attempt to load; a later call that finds a bus can still load the module.
    if (!SessionBus::isReachable())
        return nullptr;
    static QMutex mutex;
    static std::unique_ptr<KeyringBackend> instance;
    static bool tried = false;
    QMutexLocker lock(&mutex);
    // `tried` is set before the attempt, so a module that is missing or lacks the entry point
    // leaves `instance` null for the rest of the run. The lock covers only the loading: the
    // pointer is used after it is released, and backend calls from several threads may overlap.
    if (!tried) {
        tried = true;
        static QLibrary module(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/../lib/libkelvora_keyring.so"));
        if (auto create = reinterpret_cast<CreateKeyringBackend>(module.resolve(KELVORA_KEYRING_ENTRY)))
            instance.reset(create());
    }
    return instance.get();
}

} // namespace

void wipe(QByteArray &secret)
{
    // Zeroing must not reach other arrays that share this buffer: find() wipes its own handle
    // while the queued handler may still hold the same bytes.
    if (!secret.isEmpty() && !secret.isDetached())
        secret.detach();
    std::memset(secret.data(), 0, size_t(secret.size()));
    secret.clear();
}

Keyring::Keyring(QObject *parent) : QObject(parent) {}

Keyring::~Keyring()
{
    // A thread's `finished` handler is queued to this object's thread, so it cannot change
    // `running` during this loop. Threads whose handler already ran have left the list and are not
    // deleted twice. The wait lasts as long as the slowest call, an unlock question included.
    for (QThread *thread : qAsConst(running))
        thread->wait();
    qDeleteAll(running);
}

Keyring::Attributes Keyring::sessionAttributes(const QString &sessionId)
{
    return {{QStringLiteral("application"), QStringLiteral("kelvora")},
            {QStringLiteral("session-id"), sessionId}};
}

Keyring::Attributes Keyring::identityAttributes(const QString &user, const QString &host, int port)
{
    // The port is stored as text and compared as text, so 0 and 22 must both become "22" to match
    // the same item.
    return {{QStringLiteral("user"), user},
            {QStringLiteral("host"), host},
            {QStringLiteral("port"), QString::number(port > 0 ? port : 22)}};
}

Keyring::Attributes Keyring::keyFileAttributes(const QString &keyFile)
{
    return {{QStringLiteral("application"), QStringLiteral("kelvora")},
            {QStringLiteral("key-file"), keyFile}};
}

// Call it on this object's thread, as `running` has no lock. Each call gets its own thread, so two
// calls have no order between them; a caller that needs one starts the second from the first's
// handler, as SecretPrompter::keep() does with clear() and store().
void Keyring::run(std::function<void()> work)
{
    QThread *thread = QThread::create(std::move(work));
    running << thread;
    // Connected before start(), so that even work that ends at once is taken off the list.
    connect(thread, &QThread::finished, this, [this, thread] {
        running.removeOne(thread);
        thread->deleteLater();
    });
    thread->start();
}

void Keyring::lookup(const Attributes &attributes, std::function<void(Status, const QByteArray &)> done)
{
    find([attributes](KeyringBackend *keyring,
                      QByteArray *secret) { return keyring->lookup(attributes, secret); },
         std::move(done));
}

void Keyring::lookupFor(const Attributes &attributes, const Attributes &identity,
                        std::function<void(Status, const QByteArray &)> done)
{
    find(
        [attributes, identity](KeyringBackend *keyring, QByteArray *secret) {
            return keyring->lookupFor(attributes, identity, secret);
        },
        std::move(done));
}

void Keyring::find(std::function<KeyringBackend::Status(KeyringBackend *, QByteArray *)> search,
                   std::function<void(Status, const QByteArray &)> done)
{
    QPointer<Keyring> self(this);
    run([self, search, done] {
        // Stays Unavailable when there is no backend to ask.
        Status status = Status::Unavailable;
        QByteArray secret;
        if (KeyringBackend *keyring = backend()) {
            switch (search(keyring, &secret)) {
            case KeyringBackend::Status::Found:
                status = Status::Found;
                break;
            case KeyringBackend::Status::NotFound:
                status = Status::NotFound;
                break;
            case KeyringBackend::Status::Unavailable:
                break;
            }
        }
        // The destructor waits for this thread, so `self` is alive here; the queued call is
        // dropped if it goes before the call runs.
        QMetaObject::invokeMethod(
            self.data(),
            [status, secret, done]() mutable {
                // The handler's reference is good only during the call, as the bytes are wiped
                // right after; a handler that needs them longer must copy them.
                done(status, secret);
                wipe(secret);
            },
            Qt::QueuedConnection);
        wipe(secret);
    });
}

void Keyring::values(const Attributes &attributes, const QString &key,
                     std::function<void(const QStringList &)> done)
{
    QPointer<Keyring> self(this);
    run([self, attributes, key, done] {
        KeyringBackend *keyring = backend();
        // Without a backend the handler gets an empty list, the same as when nothing matches.
        const QStringList found = keyring ? keyring->values(attributes, key) : QStringList();
        QMetaObject::invokeMethod(
            self.data(), [found, done] { done(found); }, Qt::QueuedConnection);
    });
}

void Keyring::store(const Attributes &attributes, const QString &label, const QByteArray &secret,
                    std::function<void(bool)> done)
{
    QPointer<Keyring> self(this);
    // A copy of its own, which the thread wipes when done.
    auto copy = std::make_shared<QByteArray>(secret.constData(), secret.size());
    // std::function copies what it holds; through the shared pointer all those copies refer to one
    // buffer, so a single wipe covers them.
    run([self, attributes, label, copy, done] {
        KeyringBackend *keyring = backend();
        const bool ok = keyring && keyring->store(attributes, label, *copy);
        wipe(*copy);
        // `done` may be left out, and calling an empty std::function would throw.
        if (done)
            QMetaObject::invokeMethod(
                self.data(), [ok, done] { done(ok); }, Qt::QueuedConnection);
    });
}

void Keyring::clear(const Attributes &attributes, std::function<void(bool)> done)
{
    QPointer<Keyring> self(this);
    run([self, attributes, done] {
        KeyringBackend *keyring = backend();
        // False means nothing was removed, whether nothing matched, the call failed or there is no
        // backend.
        const bool removed = keyring && keyring->clear(attributes);
        if (done)
            QMetaObject::invokeMethod(
                self.data(), [removed, done] { done(removed); }, Qt::QueuedConnection);
    });
}
