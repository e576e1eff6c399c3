// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Helpers for tests of the updater: release archives, stand-in programs, private TMPDIR.

// A gzip-compressed tar archive made by the real tar from relative path -> content.
// Paths ending in ".sh" are made executable. Empty on failure.
QByteArray makeTarGz(const QMap<QString, QByteArray> &files);
QString sha256Hex(const QByteArray &data);

// Sets an environment variable for as long as it lives, then restores it.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray name;
    QByteArray old;
    bool wasSet;
};

// A folder of programs put in front of PATH (or, with `only`, made the whole PATH) while it
// lives. Stand-ins are small shell scripts.
class StandInPath
{
public:
    explicit StandInPath(bool only = false);
    ~StandInPath();
    StandInPath(const StandInPath &) = delete;
    StandInPath &operator=(const StandInPath &) = delete;

    QString dir() const { return folder.path(); }
    // Writes an executable script `name` with the given shell body.
    void addScript(const QString &name, const QByteArray &body);
    // Links the system's program `name` into the folder (for a PATH made of this folder only).
    bool linkProgram(const QString &name);
    // A script `name` that writes its arguments, one a line, to argumentsFile(name), runs
    // `then` (shell) and exits with `status`.
    void addRecorder(const QString &name, int status = 0, const QByteArray &then = QByteArray());
    QString argumentsFile(const QString &name) const;

private:
    QTemporaryDir folder;
    QByteArray oldPath;
};

// A throw-away Ed25519 key made with openssl, for signing test releases the way
// scripts/make-release does.
class SigningKey
{
public:
    SigningKey();
    bool isValid() const { return !publicKey().isEmpty(); }
    QString privateKeyFile() const { return folder.filePath(QStringLiteral("key.pem")); }
    // Base64 of the public key in DER form, as KELVORA_UPDATE_PUBLIC_KEY takes it.
    QByteArray publicKey() const { return publicBase64; }
    // Base64 signature over `version` and the archive's SHA-256, as releases are signed now
    // (empty on failure).
    QByteArray signRelease(const QString &version, const QByteArray &archive) const;
    // ... over the archive's SHA-256 alone, as copies of earlier versions check it.
    QByteArray sign(const QByteArray &archive) const;

private:
    QByteArray signMessage(const QByteArray &message) const;

    QTemporaryDir folder;
    QByteArray publicBase64;
};

// Runs a program to its end; its exit status (-1 when it did not run) and merged output.
int runProgram(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
               const QByteArray &input = QByteArray());

// Removes the folder a successful download left for the installer at `installer`.
void removeUpdateFolderOf(const QString &installer);

// The updater's temporary folders ("kelvora-update*") directly inside `dir`.
QStringList updateFolders(const QString &dir);
