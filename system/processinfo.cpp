// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "system/processinfo.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray readProc(qint64 pid, const char *entry)
{
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Field `index` of /proc/<pid>/stat counted from the state, which follows the name:
// "pid (name) state ppid pgrp session tty_nr tpgid ...". The name may hold spaces and ')'.
qint64 statField(qint64 pid, int index)
{
    const QByteArray line = readProc(pid, "stat");
    const int nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    bool ok = false;
    const qint64 value = line.mid(nameEnd + 2).split(' ').value(index).toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

namespace ProcessInfo {

qint64 parentPid(qint64 pid)
{
    return statField(pid, 1);
}

qint64 foregroundGroup(qint64 pid)
{
    return statField(pid, 5);
}

qint64 firstChild(qint64 pid)
{
    const QByteArray path = "task/" + QByteArray::number(pid) + "/children";
    bool ok = false;
    const qint64 child = readProc(pid, path.constData()).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok && child > 0 ? child : 0;
}

QString workingDirectory(qint64 pid)
{
    if (pid <= 0)
        return {};
    return QDir(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalPath();
}

QString executable(qint64 pid)
{
    if (pid <= 0)
        return {};
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

QString name(qint64 pid)
{
    return QString::fromLocal8Bit(readProc(pid, "comm")).trimmed();
}

} // namespace ProcessInfo
