// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "updatedownload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include "buildconfig.h"
#include "settings/settings.h"
#include "update/httpfetch.h"
#include "update/releaseverify.h"

namespace {

// The archive's name inside the temporary folder: the address's last path segment, unless
// that is empty or names the folder itself or its parent.
QString archiveFileName(const QUrl &url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("Kelvora-update.tar.gz");
    return name;
}

} // namespace

UpdateDownload::UpdateDownload(Settings *settings, const QString &currentVersion, const Get &get,
                               QObject *parent)
    : QObject(parent), settings(settings), currentVersion(currentVersion), get(get),
      publicKey(ReleaseVerify::builtInPublicKey()), installHelper(QStringLiteral(KELVORA_INSTALL_HELPER))
{
    removeLeftover();
}

UpdateDownload::~UpdateDownload()
{
    // A download cut short by closing the window leaves nothing behind.
    if (fetch)
        cancel();
    delete hash;
}

void UpdateDownload::setExtractionTimeout(int milliseconds)
{
    extractionTimeout = milliseconds;
}

void UpdateDownload::setPublicKey(const QByteArray &key)
{
    publicKey = key;
}

void UpdateDownload::setInstallHelper(const QString &path)
{
    installHelper = path;
}

void UpdateDownload::start(const QString &version, const QString &url, const QString &expectedSha256,
                           qint64 size, const QString &signature)
{
    expectedVersion = version;
    expectedDigest = expectedSha256;
    expectedSignature = signature;
    expectedSize = size;
    // A second download replaces a running one.
    if (fetch)
        cancel();
    removeTemporaryFolder();

    // Every outcome of a download is reported after returning.
    auto failLater = [this](const QString &message) {
        removeTemporaryFolder();
        QMetaObject::invokeMethod(
            this, [this, message] { emit downloadFailed(message); }, Qt::QueuedConnection);
    };
    const QUrl address(url, QUrl::TolerantMode);
    if (address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
        failLater(QStringLiteral("Download refused: the update is not offered over https."));
        return;
    }
    // The size bounds what is written to disk; without one a server could fill it.
    if (size <= 0) {
        failLater(QStringLiteral("Download refused: the update does not give its size."));
        return;
    }
    if (size > ReleaseVerify::largestArchive) {
        failLater(QStringLiteral("Download refused: the update is larger than %1 MiB.")
                      .arg(ReleaseVerify::largestArchive >> 20));
        return;
    }
    if (!ReleaseVerify::isVersionNewer(currentVersion, version)) {
        failLater(QStringLiteral("Download refused: version \"%1\" is not newer than this Kelvora (%2).")
                      .arg(version, currentVersion));
        return;
    }

    // A fresh folder that only this user can enter. QDir::tempPath() is empty when TMPDIR names
    // no folder; a template would then land in the root directory.
    const QString base = QDir::tempPath();
    QString reason = QStringLiteral("The temporary directory does not exist.");
    if (!base.isEmpty()) {
        QTemporaryDir folder(base + QStringLiteral("/kelvora-update-XXXXXX"));
        folder.setAutoRemove(false);
        if (folder.isValid())
            temporaryFolder = folder.path();
        else
            reason = folder.errorString();
    }
    if (temporaryFolder.isEmpty()) {
        failLater(QStringLiteral("Failed to write download: %1").arg(reason));
        return;
    }

    downloadFile = temporaryFolder + QLatin1Char('/') + archiveFileName(address);
    // Written as it arrives, so memory holds no more than the network buffer.
    archive = new QFile(downloadFile, this);
    if (!archive->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        failLater(QStringLiteral("Failed to write download: %1").arg(archive->errorString()));
        return;
    }
    hash = new QCryptographicHash(QCryptographicHash::Sha256);
    received = 0;
    HttpHandlers handlers;
    handlers.data = [this](const QByteArray &chunk) { onData(chunk); };
    handlers.progress = [this](qint64 received, qint64 total) {
        if (total <= 0)
            total = expectedSize;
        emit downloadProgress(received, total);
    };
    handlers.finished = [this](const HttpResult &result) { onFinished(result); };
    QString error;
    fetch = get(address, handlers, &error);
    if (!fetch)
        failLater(QStringLiteral("Download failed: the network module could not be loaded: %1").arg(error));
}

void UpdateDownload::cancel()
{
    if (fetch) {
        // A cancel is no failure: nothing is reported.
        HttpFetch *running = fetch;
        fetch = nullptr;
        running->abort();
    }
    removeTemporaryFolder();
}

void UpdateDownload::onData(const QByteArray &chunk)
{
    if (!fetch || !archive)
        return;
    received += chunk.size();
    if (received > expectedSize) {
        cancel();
        emit downloadFailed(QStringLiteral("Download failed: the server sent more than the announced size"));
        return;
    }
    hash->addData(chunk);
    if (archive->write(chunk) != chunk.size()) {
        const QString error = archive->errorString();
        cancel();
        // A short write (full disk) would only show up later as a puzzling tar error.
        emit downloadFailed(QStringLiteral("Failed to write download: %1").arg(error));
    }
}

void UpdateDownload::onFinished(const HttpResult &result)
{
    fetch = nullptr;
    if (!result.ok) {
        fail(QStringLiteral("Download failed: %1").arg(result.error));
        return;
    }
    // A redirect is not followed, and its body is no archive.
    if (result.status < 200 || result.status > 299) {
        fail(QStringLiteral("Download failed: the server answered with status %1.").arg(result.status));
        return;
    }
    if (!archive->flush()) {
        fail(QStringLiteral("Failed to write download: %1").arg(archive->errorString()));
        return;
    }
    archive->close();

    const QByteArray rawDigest = hash->result();
    const QString digest = QString::fromLatin1(rawDigest.toHex());
    // With a release key, the manifest's word is not enough: the key holder must have signed
    // this archive as this version.
    if (!publicKey.isEmpty() &&
        !ReleaseVerify::signatureValid(ReleaseVerify::signedMessage(expectedVersion, rawDigest),
                                       expectedSignature.toLatin1(), publicKey)) {
        fail(QStringLiteral("Update verification failed: the release signature is not valid."));
        return;
    }
    if (expectedDigest.isEmpty() || digest != expectedDigest) {
        fail(
            QStringLiteral("SHA256 verification failed.\nExpected: %1\nGot: %2").arg(expectedDigest, digest));
        return;
    }

    const QString extractionError = extractArchive();
    if (!extractionError.isEmpty()) {
        fail(extractionError);
        return;
    }

    const QString installer = ReleaseVerify::findInstaller(temporaryFolder);
    if (installer.isEmpty()) {
        fail(QStringLiteral("install.sh not found in the downloaded archive."));
        return;
    }
    const QString unpacked = ReleaseVerify::releaseVersion(installer);
    if (unpacked != expectedVersion) {
        fail(QStringLiteral("Update verification failed: the archive holds version \"%1\", not %2.")
                 .arg(unpacked, expectedVersion));
        return;
    }
    QFile::setPermissions(installer, QFile::permissions(installer) | QFileDevice::ExeOwner |
                                         QFileDevice::ExeGroup | QFileDevice::ExeOther);
    emit installReady(installer);
}

QStringList UpdateDownload::installCommand() const
{
    QStringList command{installHelper, downloadFile, expectedDigest, expectedVersion};
    if (!expectedSignature.isEmpty())
        command << expectedSignature;
    return command;
}

void UpdateDownload::installFinished(bool succeeded)
{
    if (temporaryFolder.isEmpty())
        return;
    if (!succeeded) {
        settings->setValue(SettingKeys::updateLeftover, temporaryFolder);
        temporaryFolder.clear();
        return;
    }
    removeTemporaryFolder();
}

void UpdateDownload::removeLeftover()
{
    const QString folder = settings->value(SettingKeys::updateLeftover);
    if (folder.isEmpty())
        return;
    settings->setValue(SettingKeys::updateLeftover, QString());
    // Only what we left: the value sits in a file the user can edit.
    const QFileInfo info(folder);
    if (info.fileName().startsWith(QLatin1String("kelvora-update-")) && info.isDir() && !info.isSymLink() &&
        info.ownerId() == getuid())
        QDir(folder).removeRecursively();
}

QString UpdateDownload::extractArchive()
{
    QProcess tar;
    tar.setWorkingDirectory(temporaryFolder);
    tar.setStandardInputFile(QProcess::nullDevice());
    // This may run as root: files get our ownership, never the archive's, and the archive's "."
    // entry must not open up our private folder (others could then swap the installer).
    tar.start(QStringLiteral("tar"), ReleaseVerify::tarArguments(downloadFile, temporaryFolder));
    if (!tar.waitForFinished(extractionTimeout)) {
        if (tar.error() == QProcess::FailedToStart)
            return QStringLiteral("Extraction failed: %1").arg(tar.errorString());
        // Gone before its folder is removed.
        tar.kill();
        tar.waitForFinished();
        return QStringLiteral("Extraction timed out.");
    }
    if (tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        return QStringLiteral("Extraction failed: %1").arg(QString::fromLatin1(tar.readAllStandardError()));
    return QString();
}

void UpdateDownload::fail(const QString &message)
{
    removeTemporaryFolder();
    emit downloadFailed(message);
}

void UpdateDownload::removeTemporaryFolder()
{
    delete archive;
    archive = nullptr;
    delete hash;
    hash = nullptr;
    if (temporaryFolder.isEmpty())
        return;
    QDir(temporaryFolder).removeRecursively();
    temporaryFolder.clear();
}
