// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary directory for as long as it lives,
// so a test never reads or writes the real configuration.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const { return dir.path(); }
    QString configDir() const; // <home>/.config/Kelvora
    // Writes `content` to a file below the home directory, creating folders.
    QString writeFile(const QString &relativePath, const QByteArray &content) const;

private:
    QTemporaryDir dir;
    QByteArray oldHome, oldConfig, oldData, oldCache;
};

// While it lives, no file this process writes may grow past `bytes`, as on a full disk (it
// holds for root too, unlike a read-only folder). SIGXFSZ is ignored meanwhile, so a write
// past the limit fails instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long long oldSoft, oldHard;
    void (*oldHandler)(int);
};

// Reads a whole file (empty when it cannot be read).
QByteArray readFile(const QString &path);
