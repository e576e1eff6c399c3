// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// kelvora-update-install ARCHIVE SHA256 VERSION [SIGNATURE]
//
// Run as root through pkexec. The archive lies in a folder the user owns, where any process
// of the user could change it, so nothing there is trusted or run: the archive is copied
// into a fresh folder only root can write, checked there against the digest and, when this
// program was built with a release key, against the signature over version and digest, then
// unpacked; it is installed from there only when it is that version and newer than this one.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "buildconfig.h"
#include "settings/consoletext.h"
#include "update/releaseverify.h"

namespace {

int fail(const QString &message)
{
    printError("kelvora-update-install", message);
    return 1;
}

// Test builds take their folders and key from the environment. The installed helper has no
// such code at all: it never reads its environment.
#ifdef KELVORA_INSTALL_HELPER_TESTING
QByteArray testSetting(const char *variable, const QByteArray &installed)
{
    return qEnvironmentVariableIsSet(variable) ? qgetenv(variable) : installed;
}
#define HELPER_SETTING(variable, installed) testSetting(variable, installed)
#else
#define HELPER_SETTING(variable, installed) (installed)
#endif

// Copies `source` to `target` and returns its SHA-256 (empty on failure).
QByteArray copyAndHash(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return QByteArray();
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 total = 0;
    while (true) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (total > ReleaseVerify::largestArchive) {
            *error = QStringLiteral("the archive is too large");
            return QByteArray();
        }
        hash.addData(chunk);
        if (out.write(chunk) != chunk.size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
            return QByteArray();
        }
    }
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        *error = QStringLiteral("cannot copy %1").arg(source);
        return QByteArray();
    }
    return hash.result();
}

int install(const QString &work, const QStringList &arguments)
{
    const QString archive = work + QStringLiteral("/release.tar.gz");
    QString error;
    const QByteArray digest = copyAndHash(arguments.at(0), archive, &error);
    if (digest.isEmpty())
        return fail(error);
    if (QString::fromLatin1(digest.toHex()) != arguments.at(1).toLower())
        return fail(QStringLiteral("SHA256 verification failed."));
    const QString version = arguments.at(2);
    const QByteArray key =
        HELPER_SETTING("KELVORA_TEST_UPDATE_PUBLIC_KEY", ReleaseVerify::builtInPublicKey());
    if (!key.isEmpty() && !ReleaseVerify::signatureValid(ReleaseVerify::signedMessage(version, digest),
                                                         arguments.value(3).toLatin1(), key))
        return fail(QStringLiteral("Update verification failed: the release signature is not valid."));
    // This helper is part of the installed release, so its own version is the installed one.
    const QString installed = QString::fromUtf8(
        HELPER_SETTING("KELVORA_TEST_INSTALLED_VERSION", QByteArrayLiteral(KELVORA_VERSION)));
    if (!ReleaseVerify::isVersionNewer(installed, version))
        return fail(
            QStringLiteral("version \"%1\" is not newer than the installed %2").arg(version, installed));

    const QString tree = work + QStringLiteral("/tree");
    if (!QDir().mkdir(tree))
        return fail(QStringLiteral("cannot create %1").arg(tree));
    // A clean environment: nothing of the caller's reaches tar or the installer.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"),
                       QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const QByteArray destination = HELPER_SETTING("KELVORA_TEST_DESTDIR", QByteArray());
    if (!destination.isEmpty())
        environment.insert(QStringLiteral("DESTDIR"), QString::fromLocal8Bit(destination));

    QProcess tar;
    tar.setProcessEnvironment(environment);
    tar.setProcessChannelMode(QProcess::ForwardedChannels);
    tar.setStandardInputFile(QProcess::nullDevice());
    tar.start(QStringLiteral("tar"), ReleaseVerify::tarArguments(archive, tree));
    if (!tar.waitForFinished(-1) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        return fail(QStringLiteral("extraction failed"));
    const QString installer = ReleaseVerify::findInstaller(tree);
    if (installer.isEmpty())
        return fail(QStringLiteral("install.sh not found in the archive"));
    const QString unpacked = ReleaseVerify::releaseVersion(installer);
    if (unpacked != version)
        return fail(QStringLiteral("the archive holds version \"%1\", not %2").arg(unpacked, version));

    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.setStandardInputFile(QProcess::nullDevice());
    run.setWorkingDirectory(QFileInfo(installer).absolutePath());
    run.start(QStringLiteral("/bin/sh"), {installer});
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit)
        return fail(QStringLiteral("the installer did not finish"));
    // 126 and 127 say that pkexec refused; the installer's own failure must not read as that.
    const int status = run.exitCode();
    return status == 126 || status == 127 ? 1 : status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    if (arguments.size() < 3 || arguments.size() > 4)
        return fail(QStringLiteral("usage: kelvora-update-install ARCHIVE SHA256 VERSION [SIGNATURE]"));
#ifndef KELVORA_INSTALL_HELPER_TESTING
    if (geteuid() != 0)
        return fail(QStringLiteral("must be run as root"));
#endif
    umask(022);

    // mkdtemp makes the folder 0700: as root, nobody else can write into it.
    const QByteArray base = HELPER_SETTING("KELVORA_TEST_WORK_DIR", QByteArrayLiteral("/var/tmp"));
    QByteArray name = base + "/kelvora-install-XXXXXX";
    if (!mkdtemp(name.data()))
        return fail(QStringLiteral("cannot create a private folder in %1").arg(QString::fromLocal8Bit(base)));
    const QString work = QFile::decodeName(name);
    const int status = install(work, arguments);
    QDir(work).removeRecursively();
    return status;
}
