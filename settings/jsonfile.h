// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

// One place for how the program reads and writes its JSON files:
// - writes go through QSaveFile, so a crash or a full disk never leaves half a file;
// - a file that exists but is not a JSON object is copied aside before it is replaced;
// - changes are read-modify-write under a lock file, so two running instances do not
//   revert each other; a change waits at most about two seconds for the other's lock;
// - the first failed write of each file in a run is announced once.
namespace JsonFile {

enum class Status {
    Ok,         // the file holds a JSON object
    Missing,    // no such file
    Unreadable, // exists but cannot be opened
    Malformed,  // exists but is not a JSON object
};

struct ReadResult
{
    QJsonObject object; // empty unless status is Ok
    Status status = Status::Missing;
};

ReadResult read(const QString &path);

// Copies a file that could not be used to "<path>.bad-<UTC timestamp>" and returns the copy's
// path (empty when nothing could be copied). The original stays where it is.
QString keepAside(const QString &path);

// Writes the object in indented form, creating missing parent directories. Failures are
// announced through reporter() (once per file and run) and returned as false.
bool write(const QString &path, const QJsonObject &object);

// Read-modify-write under "<path>.lock". `change` is applied to the object on disk, or to
// `fallback` when the file is missing, unreadable or malformed (a malformed or unreadable
// file is kept aside first). The changed object is written and returned, also when the
// write failed, so the caller's memory never loses the change. `written` tells whether it
// reached the disk. A lock another live process keeps for more than about two seconds
// leaves the file alone (written is false, and the failure is announced); one whose process
// is gone is taken over.
QJsonObject modify(const QString &path, const QJsonObject &fallback,
                   const std::function<void(QJsonObject &)> &change, bool *written = nullptr);

// What earlier versions may have left open to others: makes `folder` and the regular files
// directly in it that belong to this user accessible to their owner only. Links are not
// followed, other users' files are left alone, and so is a folder that is not the user's own.
void makeFolderPrivate(const QString &folder);

// Announces failed writes. Lives for the whole program; GUI code shows the message.
class Reporter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Emitted the first time a write of `path` fails in this run.
    void writeFailed(const QString &path, const QString &error);
};

Reporter *reporter();

} // namespace JsonFile
