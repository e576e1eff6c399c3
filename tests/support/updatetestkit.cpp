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
    // Packing "." from inside the tree keeps the names relative, e.g. ./bin/run.sh. The archive
    // lies beside the tree, not in it, so tar never packs its own output. Owner and group 0 keep
    // the test user's ids out.
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("czf"), work.filePath(QStringLiteral("archive.tar.gz")),
               QStringLiteral("--owner=0"), QStringLiteral("--group=0"), QStringLiteral(".")});
    // A tar that could not be started also ends here, as waitForFinished() is then false.
    if (!tar.waitForFinished(60000) || tar.exitCode() != 0)
        return QByteArray();
    QFile archive(work.filePath(QStringLiteral("archive.tar.gz")));
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The initialisers read the variable before the body overwrites it. `old` is empty both for an
// unset variable and for one set to nothing, so `wasSet` tells the destructor which of the two to
// bring back.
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
    // With the folder /tmp/a and a PATH of /usr/bin this gives /tmp/a:/usr/bin, or just /tmp/a
    // with `only`.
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
    // Searched in the saved PATH, because the current one may hold this folder alone. The link
    // fails, and the result is false, when the folder already has an entry of that name.
    const QString program = QStandardPaths::findExecutable(name, QString::fromLocal8Bit(oldPath).split(':'));
    return !program.isEmpty() && QFile::link(program, folder.filePath(name));
}

void StandInPath::addRecorder(const QString &name, int status, const QByteArray &then)
{
    // Written aside and renamed, so a reader never sees half the list.
    const QByteArray target = argumentsFile(name).toLocal8Bit();
    // `then` runs after the rename, so the list is complete by that time; an exit inside it takes
    // the place of `status`. Without arguments printf still writes one empty line. mv normally
    // comes from PATH, so it has to be linked first when this folder is the whole PATH.
    addScript(name, "printf '%s\\n' \"$@\" > '" + target + ".part' && mv '" + target + ".part' '" + target +
                        "'\n" + then + "\nexit " + QByteArray::number(status) + "\n");
}

QString StandInPath::argumentsFile(const QString &name) const
{
    return folder.filePath(name + QStringLiteral(".args"));
}

QStringList updateFolders(const QString &dir)
{
    // Plain files and hidden entries count too, so a leftover of either kind shows up.
    return QDir(dir).entryList({QStringLiteral("kelvora-update*")},
                               QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
}

void removeUpdateFolderOf(const QString &installer)
{
    // Goes two levels up as text: /tmp/u/tree/install.sh becomes /tmp/u. The installer must lie
    // exactly that deep, since whatever folder results is deleted with all its content.
    QDir(QDir::cleanPath(installer + QStringLiteral("/../.."))).removeRecursively();
}

int runProgram(const QString &program, const QStringList &arguments, QByteArray *output,
               const QByteArray &input)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return -1;
    // Closing the channel after the input gives the program its end of file; one that reads
    // standard input to the end would otherwise wait until the timeout.
    process.write(input);
    process.closeWriteChannel();
    // A crash or a run beyond two minutes gives -1, as a failed start does, and leaves `output`
    // untouched.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitCode();
}

SigningKey::SigningKey()
{
    const QString key = privateKeyFile();
    QByteArray der;
    // The second call reads the key file that the first one wrote, hence the order. If either
    // fails, publicBase64 stays empty and isValid() is false.
    if (runProgram(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                               QStringLiteral("ed25519"), QStringLiteral("-out"), key}) ==
            0 &&
        runProgram(QStringLiteral("openssl"),
                   {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                    QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"),
                    folder.filePath(QStringLiteral("public.der"))}) == 0) {
        QFile file(folder.filePath(QStringLiteral("public.der")));
        if (file.open(QIODevice::ReadOnly))
            publicBase64 = file.readAll().toBase64();
    }
}

// For version 1.2 the message is "kelvora-release 1.2 " and the 64 hex digits of the archive's
// hash, so a signature doesn't fit the same archive under another version.
QByteArray SigningKey::signRelease(const QString &version, const QByteArray &archive) const
{
    // Written out here rather than taken from the program, so a change to its format shows.
    return signMessage("kelvora-release " + version.toUtf8() + ' ' + sha256Hex(archive).toLatin1());
}

// Signs the 32 raw bytes of the digest, not their hex form.
QByteArray SigningKey::sign(const QByteArray &archive) const
{
    return signMessage(QCryptographicHash::hash(archive, QCryptographicHash::Sha256));
}

QByteArray SigningKey::signMessage(const QByteArray &message) const
{
    const QString path = folder.filePath(QStringLiteral("message"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QByteArray();
    file.write(message);
    file.close();
    QByteArray signature;
    // -rawin makes openssl take the file as the message itself and not as a finished digest. The
    // 64 signature bytes arrive on standard output and become 88 Base64 characters.
    if (runProgram(QStringLiteral("openssl"),
                   {QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-inkey"),
                    privateKeyFile(), QStringLiteral("-rawin"), QStringLiteral("-in"), path},
                   &signature) != 0)
        return QByteArray();
    return signature.toBase64();
}
