// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QString>

// Counts the times a file is written anew from now on: created, or replaced by a rename as an
// atomic save does. Watches the file's folder (which must exist) through inotify, so it sees
// every write, not only the last one.
class FileWrites
{
public:
    explicit FileWrites(const QString &path);
    ~FileWrites();
    FileWrites(const FileWrites &) = delete;
    FileWrites &operator=(const FileWrites &) = delete;

    bool isWatching() const { return fd >= 0; }
    // The writes made since construction.
    int count();

private:
    int fd = -1;
    QByteArray name;
    int seen = 0;
};
