// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "system/privatefolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Always returns false, so a caller can record the reason and refuse in one return statement.
bool fail(QString *problem, const QString &why)
{
    if (problem)
        *problem = why;
    return false;
}

} // namespace

namespace PrivateFolder {

bool check(const QString &folder, QString *problem)
{
    struct stat info;
    // lstat looks at the link itself, so a link to a folder fails S_ISDIR, where stat would have
    // followed it and let it pass.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(problem, QStringLiteral("%1 is not a folder").arg(folder));
    if (info.st_uid != ::geteuid())
        return fail(problem, QStringLiteral("%1 belongs to another user").arg(folder));
    // The mask covers every group and other bit: 0700 passes, while 0750 leaves 0050 and is
    // refused.
    if (info.st_mode & 0077)
        return fail(problem, QStringLiteral("%1 is open to other users").arg(folder));
    return true;
}

bool make(const QString &folder, QString *problem)
{
    // EEXIST is no failure here: whatever already has the name is judged by check().
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return fail(problem, QStringLiteral("cannot create %1: %2")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return check(folder, problem);
}

} // namespace PrivateFolder
