// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A private configuration home for one fuzz process; each input starts from an empty folder.
class FuzzHome
{
public:
    FuzzHome()
    {
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    }

    QString configDir() const { return dir.path() + QStringLiteral("/.config/Kelvora"); }

    // Empties the configuration folder and writes one file into it.
    QString reset(const QString &name, const uint8_t *data, size_t size) const
    {
        QDir(configDir()).removeRecursively();
        QDir().mkpath(configDir());
        const QString path = configDir() + QLatin1Char('/') + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
        return path;
    }

    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};
