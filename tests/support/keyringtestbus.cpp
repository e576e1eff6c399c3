// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "support/keyringtestbus.h"

#include <QFile>

#include "support/testdeadline.h"

// Runs a throwaway D-Bus session bus with a keyring service on it and reaches that keyring through
// secret-tool. start() launches the bus, points this process's environment at it and only then
// starts the keyring, because child processes inherit those variables; the secret-tool calls in
// store() and lookup() find the bus the same way. The destructor ends the bus and puts the saved
// values back, but only if start() got as far as changing them.
KeyringTestBus::~KeyringTestBus()
{
    if (!started)
        return;
    bus.terminate();
    bus.waitForFinished(scaledTimeout(10000));
    qputenv("DBUS_SESSION_BUS_ADDRESS", oldAddress);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

bool KeyringTestBus::start()
{
    if (!runtime.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    // XDG_RUNTIME_DIR is expected to be open to its owner only.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    bus.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon this object's own child, so terminate() reaches it; the address
    // goes to standard output, apart from error text.
    bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1"),
                      QStringLiteral("--address=unix:path=") + runtime.path() + QStringLiteral("/bus")});
    bus.setProcessChannelMode(QProcess::SeparateChannels);
    bus.start();
    if (!bus.waitForStarted(scaledTimeout(10000))) {
        error = QStringLiteral("dbus-daemon did not start: ") + bus.errorString();
        return false;
    }
    // The daemon prints its address once it listens.
    while (!bus.canReadLine() && bus.waitForReadyRead(scaledTimeout(30000))) {
    }
    const QByteArray address = bus.readLine().trimmed();
    if (address.isEmpty()) {
        error = QStringLiteral("dbus-daemon gave no address: ") +
                QString::fromLocal8Bit(bus.readAllStandardError());
        return false;
    }
    // Set before the keyring is started, so the destructor undoes the environment even when that
    // later step fails.
    started = true;
    oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    // Creates the login keyring with this password, or unlocks it, then serves the bus.
    QProcess keyring;
    keyring.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--daemonize")});
    keyring.write("kelvora-test-keyring");
    // Closing the channel marks the end of the password. --daemonize lets this launching process
    // exit while the daemon runs on, which the wait below relies on.
    keyring.closeWriteChannel();
    if (!keyring.waitForFinished(scaledTimeout(30000)) || keyring.exitCode() != 0) {
        error = QStringLiteral("gnome-keyring-daemon failed: ") +
                QString::fromLocal8Bit(keyring.readAllStandardError());
        return false;
    }
    return true;
}

bool KeyringTestBus::store(const QStringList &attributes, const QByteArray &secret)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               QStringList{QStringLiteral("store"), QStringLiteral("--label=test item")} + attributes);
    tool.write(secret);
    tool.closeWriteChannel();
    return tool.waitForFinished(scaledTimeout(30000)) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// A failed call and a missing item both come back empty; the output is not trimmed.
QByteArray KeyringTestBus::lookup(const QStringList &attributes)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(scaledTimeout(30000)) || tool.exitCode() != 0)
        return QByteArray();
    return tool.readAllStandardOutput();
}
