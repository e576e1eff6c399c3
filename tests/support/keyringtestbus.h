// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private D-Bus session bus with a real gnome-keyring-daemon on it, its login keyring
// created in the test's home and unlocked with a test password. While it runs, this process's
// DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR point at it; the keyring ends with the bus.
// Use a TestHome first, so the keyring's files land in the temporary home.
class KeyringTestBus
{
public:
    KeyringTestBus() = default;
    ~KeyringTestBus();
    KeyringTestBus(const KeyringTestBus &) = delete;
    KeyringTestBus &operator=(const KeyringTestBus &) = delete;

    bool start();
    QString errorText() const { return error; }

    // `secret-tool store` and `secret-tool lookup` with these attributes, as a user would.
    bool store(const QStringList &attributes, const QByteArray &secret);
    // The stored secret; empty when there is none.
    QByteArray lookup(const QStringList &attributes);

private:
    QTemporaryDir runtime;
    QProcess bus;
    QString error;
    QByteArray oldAddress, oldRuntime;
    bool started = false;
};
