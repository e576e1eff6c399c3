// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "updatetestkit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QByteArray makeTarGz(const QMap<QString, QByteArray> &files)
{
    QTemporaryDir work;
    const QString tree = work.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree);
    // As release archives usually are: "." readable by all (the updater must not copy that).
    QFile::setPermissions(tree, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = tree + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return QByteArray();
        file.close();
        if (it.key().endsWith(QLatin1String(".sh")))
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QProcess tar;
    tar.setWorkingDirectory(tree);
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("czf"), work.filePath(QStringLiteral("archive.tar.gz")),
               QStringLiteral("--owner=0"), QStringLiteral("--group=0"), QStringLiteral(".")});
    if (!tar.waitForFinished(60000) || tar.exitCode() != 0)
        return QByteArray();
    QFile archive(work.filePath(QStringLiteral("archive.tar.gz")));
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

ScopedEnv::ScopedEnv(const char *variable, const QByteArray &value)
    : name(variable), old(qgetenv(variable)), wasSet(qEnvironmentVariableIsSet(variable))
{
    qputenv(variable, value);
}

ScopedEnv::~ScopedEnv()
{
    if (wasSet)
        qputenv(name.constData(), old);
    else
        qunsetenv(name.constData());
}

StandInPath::StandInPath(bool only) : oldPath(qgetenv("PATH"))
{
    qputenv("PATH", only ? folder.path().toLocal8Bit() : folder.path().toLocal8Bit() + ':' + oldPath);
}

StandInPath::~StandInPath()
{
    qputenv("PATH", oldPath);
}

void StandInPath::addScript(const QString &name, const QByteArray &body)
{
    QFile script(folder.filePath(name));
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\n" + body);
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

bool StandInPath::linkProgram(const QString &name)
{
    const QString program = QStandardPaths::findExecutable(name, QString::fromLocal8Bit(oldPath).split(':'));
    return !program.isEmpty() && QFile::link(program, folder.filePath(name));
}

void StandInPath::addRecorder(const QString &name)
{
    // Written aside and renamed, so a reader never sees half the list.
    const QByteArray target = argumentsFile(name).toLocal8Bit();
    addScript(name,
              "printf '%s\\n' \"$@\" > '" + target + ".part' && mv '" + target + ".part' '" + target + "'\n");
}

QString StandInPath::argumentsFile(const QString &name) const
{
    return folder.filePath(name + QStringLiteral(".args"));
}

QStringList updateFolders(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("kelvora-update*")},
                               QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
}

void removeUpdateFolderOf(const QString &installer)
{
    QDir(QDir::cleanPath(installer + QStringLiteral("/../.."))).removeRecursively();
}
