// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "filewrites.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

FileWrites::FileWrites(const QString &path) : name(QFile::encodeName(QFileInfo(path).fileName()))
{
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (inotify_add_watch(fd, folder.constData(), IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(fd);
        fd = -1;
    }
}

FileWrites::~FileWrites()
{
    if (fd >= 0)
        ::close(fd);
}

int FileWrites::count()
{
    if (fd < 0)
        return -1;
    // The kernel queues an event as the call that causes it returns, so what is read now is
    // every write made so far.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->len > 0 && QByteArray(event->name) == name)
                ++seen;
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return seen;
}
