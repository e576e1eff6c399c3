// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real OpenSSH server on 127.0.0.1 for tests, logging in the current user by a throw-away
// key, plus an `ssh` wrapper script that connects through a private client configuration and
// records every argument vector it was given (but for control commands, -O, to a master).
//
//     SSHTestServer server;
//     QVERIFY2(server.start(), qPrintable(server.errorText()));
//     server.usePathWithWrapper();   // "ssh" started by this process now means the wrapper
//     ... SSHSession with host 127.0.0.1, port server.port(), user server.userName(),
//         identity file server.userKeyPath() ...
//     QCOMPARE(server.recordedArgs(), expected);
//
// The host key is trusted beforehand for 127.0.0.1 and localhost on the server's port; the
// client never reads the real ~/.ssh/config, known hosts or agent.
class SSHTestServer
{
public:
    SSHTestServer();
    ~SSHTestServer();
    SSHTestServer(const SSHTestServer &) = delete;
    SSHTestServer &operator=(const SSHTestServer &) = delete;

    // When false (set before start()), the wrapper's configuration names no key, so a login
    // works only when the caller passes userKeyPath() with -i. Default true.
    void setClientConfigHasIdentity(bool on) { configIdentity = on; }
    // sshd_config lines (set before start()) put ahead of the defaults, so they win: sshd takes
    // the first value of each keyword. E.g. "MaxAuthTries 2\nPasswordAuthentication yes\n".
    void setServerOptions(const QByteArray &lines) { serverOptions = lines; }
    // When true (set before start()), the server also takes password() for the current user,
    // and the wrapper's client may ask for it (no batch mode). sshd then runs in a private mount
    // namespace of its own, where /etc/shadow is a file of the test's naming the user with a
    // fresh random password: the machine's accounts are never changed. Checking passwords
    // needs root; passwordLoginUnavailable() says why it cannot be had, for a QSKIP.
    void setPasswordLogin(bool on) { passwordLogin = on; }
    QByteArray password() const { return loginPassword; }
    static QString passwordLoginUnavailable();

    // Generates keys, writes the configurations and starts sshd; returns once it listens.
    bool start();
    // Starts sshd again on the port of the last start(), e.g. after stop().
    bool restart();
    // Stops sshd and puts PATH back if usePathWithWrapper() changed it.
    void stop();
    QString errorText() const { return error; }

    quint16 port() const { return listenPort; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString userName() const; // the current user, whom the server logs in
    QString userKeyPath() const;
    QString clientConfigPath() const;
    // Trusts the server's host key, for a client configuration of the test's own.
    QString knownHostsPath() const;
    // Holds the `ssh` wrapper; put it first on PATH (or call usePathWithWrapper()).
    QString wrapperDir() const;
    // PATH with wrapperDir() in front, e.g. for the environment of a child program.
    QString pathWithWrapper() const;
    // Sets this process's PATH to pathWithWrapper() until stop().
    void usePathWithWrapper();
    // The logins' home folder (HOME), where sftp starts too.
    QString remoteHome() const;
    // A private scratch directory for markers and other files of the test.
    QString scratchDir() const;

    // The argument vectors the wrapper received, oldest first (without the added -F).
    QList<QStringList> recordedCalls() const;
    // The last of them; empty when the wrapper never ran.
    QStringList recordedArgs() const;
    // `args` without the options that have it ride a shared connection, for tests about others.
    static QStringList withoutSharing(QStringList args);
    // What sshd logged so far, for failure messages.
    QByteArray serverLog() const { return log; }

private:
    bool prepareFiles();
    bool preparePassword();
    bool launch(quint16 candidatePort);
    QString filePath(const QString &name) const;

    QTemporaryDir dir;
    QProcess sshd;
    QByteArray log;
    QString error;
    quint16 listenPort = 0;
    bool configIdentity = true;
    QByteArray serverOptions;
    bool passwordLogin = false;
    QByteArray loginPassword;
    bool pathChanged = false;
    QByteArray oldPath;
};
