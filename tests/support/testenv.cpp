// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

// Swaps process-wide state for the length of an object's life: TestHome the home and XDG
// variables, FileSizeLimit the file size limit and its signal handler. Constructors save what they
// replace and destructors put it back, so nested objects of one type must end in reverse order of
// creation.
TestHome::TestHome()
{
    oldHome = qgetenv("HOME");
    oldConfig = qgetenv("XDG_CONFIG_HOME");
    oldData = qgetenv("XDG_DATA_HOME");
    oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/.cache")).toLocal8Bit());
}

TestHome::~TestHome()
{
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CACHE_HOME", oldCache);
}

QString TestHome::configDir() const
{
    return dir.path() + QStringLiteral("/.config/Kelvora");
}

QString TestHome::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString path = dir.path() + QLatin1Char('/') + relativePath;
    // Opening a file for writing doesn't create its parent folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

FileSizeLimit::FileSizeLimit(long bytes)
{
    // Ignored before the limit drops, so no write meets the limit while the signal can still end
    // the process.
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    oldSoft = limit.rlim_cur;
    oldHard = limit.rlim_max;
    // Only the soft limit drops: an unprivileged process could not raise a lowered hard limit
    // again.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    const rlimit limit{static_cast<rlim_t>(oldSoft), static_cast<rlim_t>(oldHard)};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
