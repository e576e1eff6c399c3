// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "jsonfile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace JsonFile {

namespace {

QSet<QString> &reportedPaths()
{
    static QSet<QString> paths;
    return paths;
}

void reportFailure(const QString &path, const QString &error)
{
    if (reportedPaths().contains(path))
        return;
    reportedPaths().insert(path);
    emit reporter()->writeFailed(path, error);
}

// A live writer holds the lock only while it reads and writes one small file, a matter of
// milliseconds. Changes are made in the GUI thread, so the wait for it stays short: past it
// the window would seem to hang. A lock whose process is gone, or that is older than
// staleLockMs, is taken over at once (QLockFile checks both on every try).
constexpr int lockWaitMs = 2000;
constexpr int staleLockMs = 10000;

enum class Lock {
    Held,     // ours until unlock()
    Unusable, // no lock can be made here at all (a read-only folder)
    Busy,     // another live process kept it for all of lockWaitMs
};

// A writer writes its process id into the lock the moment it creates it. A lock that still
// names no process after this long was left by one killed in between; QLockFile alone would
// keep it for all of staleLockMs.
constexpr int unnamedLockMs = 1000;

bool namesNoProcess(QLockFile &lock, const QString &lockPath)
{
    qint64 pid = 0;
    QString host, application;
    if (lock.getLockInfo(&pid, &host, &application) && pid > 0)
        return false;
    const QFileInfo info(lockPath);
    return info.exists() && info.lastModified().msecsTo(QDateTime::currentDateTime()) >= unnamedLockMs;
}

// Takes over a lock that names no process. Two waiters may see the same one at once: like
// QLockFile, only the one holding "<lock>.rmlock" removes it, after looking again, so neither
// can remove a lock the other has just made.
void removeUnnamedLock(QLockFile &lock, const QString &lockPath)
{
    QLockFile removal(lockPath + QStringLiteral(".rmlock"));
    removal.setStaleLockTime(staleLockMs);
    if (!removal.tryLock(0))
        return;
    if (namesNoProcess(lock, lockPath))
        lock.removeStaleLockFile();
}

// Waits for the lock in short, jittered steps. QLockFile's own wait doubles its sleep each
// time, so a process that saves many changes in a row (an import) could keep another one out.
Lock acquire(QLockFile &lock, const QString &lockPath)
{
    QElapsedTimer clock;
    clock.start();
    forever
    {
        if (lock.tryLock(0))
            return Lock::Held;
        if (lock.error() != QLockFile::LockFailedError)
            return Lock::Unusable;
        if (namesNoProcess(lock, lockPath))
            removeUnnamedLock(lock, lockPath);
        if (clock.elapsed() >= lockWaitMs)
            return Lock::Busy;
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20));
    }
}

// Folders and files we create are private: they list the user's servers, user names and key
// paths. Existing ones keep the mode they have, whatever it is.
const QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool makePrivateFolders(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makePrivateFolders(parent))
        return false;
    return mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) == 0 ||
           QFileInfo(path).isDir();
}

} // namespace

ReadResult read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (!file.exists()) {
        result.status = Status::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Status::Unreadable;
        return result;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        result.status = Status::Malformed;
        return result;
    }
    result.object = doc.object();
    result.status = Status::Ok;
    return result;
}

QString keepAside(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QString();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString target = path + QStringLiteral(".bad-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(n);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return QString();
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly) || !copy.setPermissions(privateFile) ||
        copy.write(data) != data.size() || !copy.commit())
        return QString();
    return target;
}

bool write(const QString &path, const QJsonObject &object)
{
    const QFileInfo info(path);
    if (!makePrivateFolders(info.absolutePath())) {
        reportFailure(path, QObject::tr("Cannot create the folder %1.").arg(info.absolutePath()));
        return false;
    }
    const bool existed = info.exists();
    QSaveFile file(path);
    // A new file is private before anything is written to it; an existing one keeps its mode.
    if (!file.open(QIODevice::WriteOnly) || (!existed && !file.setPermissions(privateFile))) {
        reportFailure(path, file.errorString());
        return false;
    }
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // QSaveFile buffers: a write that fails only when the buffer is flushed (a full disk) is
    // not remembered by commit(), which would then put the cut-off copy in place of the file.
    if (file.write(data) != data.size() || !file.flush() || !file.commit()) {
        reportFailure(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QJsonObject modify(const QString &path, const QJsonObject &fallback,
                   const std::function<void(QJsonObject &)> &change, bool *written)
{
    const QFileInfo info(path);
    makePrivateFolders(info.absolutePath());
    const QString lockPath = path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    lock.setStaleLockTime(staleLockMs);
    const Lock state = acquire(lock, lockPath);
    // It names our process and host; the lock is ours, so only we made it.
    if (state == Lock::Held)
        QFile::setPermissions(lockPath, privateFile);

    const ReadResult disk = read(path);
    QJsonObject object = disk.status == Status::Ok ? disk.object : fallback;
    change(object);
    bool ok = false;
    if (state == Lock::Busy) {
        // Another instance is in the middle of its own change, and writing now could revert
        // it. The caller keeps ours, and the next write that gets the lock saves it.
        reportFailure(path, QObject::tr("Another running Kelvora kept it locked for more than %1 "
                                        "seconds (%2).")
                                .arg(lockWaitMs / 1000)
                                .arg(lockPath));
    } else if (disk.status == Status::Malformed || disk.status == Status::Unreadable) {
        // Replace what we could not use only once a copy of it is safe.
        if (!keepAside(path).isEmpty())
            ok = write(path, object);
        else
            reportFailure(path, QObject::tr("The file could not be read, and no copy of it could be "
                                            "kept, so it was left as it is."));
    } else {
        // Also when no lock can be made here at all (a read-only folder): losing the change
        // would be worse than the small chance of a writer at the same moment.
        ok = write(path, object);
    }
    if (written)
        *written = ok;
    if (state == Lock::Held)
        lock.unlock();
    return object;
}

void makeFolderPrivate(const QString &folder)
{
    // By descriptor, never following a link: the folder itself and every entry are judged by
    // what they are, not by what a link points at.
    const int dir =
        open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    const uid_t self = geteuid();
    struct stat info;
    if (fstat(dir, &info) != 0 || info.st_uid != self) {
        close(dir);
        return;
    }
    // First the folder: once only we may enter it, nobody can swap an entry while we look.
    if (info.st_mode & 077)
        fchmod(dir, info.st_mode & 0700);
    DIR *entries = fdopendir(dir); // takes the descriptor
    if (!entries) {
        close(dir);
        return;
    }
    while (const dirent *entry = readdir(entries)) {
        struct stat file;
        if (fstatat(dir, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode) ||
            file.st_uid != self || !(file.st_mode & 077))
            continue;
        fchmodat(dir, entry->d_name, file.st_mode & 0700, 0);
    }
    closedir(entries);
}

Reporter *reporter()
{
    static Reporter *instance = new Reporter;
    return instance;
}

} // namespace JsonFile
