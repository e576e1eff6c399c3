// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Download, verification and unpacking of a release archive.
#include "updatechecker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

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

void UpdateChecker::downloadUpdate(const QString &url, const QString &expectedSha256, qint64 size)
{
    expectedDigest = expectedSha256;
    expectedSize = size;
    // A second download replaces a running one.
    if (downloadReply)
        cancelDownload();
    removeTemporaryFolder();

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
        const QString message = QStringLiteral("Failed to write download: %1").arg(reason);
        // Reported after returning, like every other outcome of a download.
        QMetaObject::invokeMethod(
            this, [this, message] { emit downloadFailed(message); }, Qt::QueuedConnection);
        return;
    }

    const QUrl address(url, QUrl::TolerantMode);
    downloadFile = temporaryFolder + QLatin1Char('/') + archiveFileName(address);
    downloadReply = get(address);
    connect(downloadReply, &QNetworkReply::downloadProgress, this, &UpdateChecker::onDownloadProgress);
    connect(downloadReply, &QNetworkReply::finished, this, &UpdateChecker::onDownloadFinished);
}

void UpdateChecker::cancelDownload()
{
    if (downloadReply) {
        QNetworkReply *reply = downloadReply;
        downloadReply = nullptr;
        // Cut loose first: abort() may report the reply finished, and a cancel is no failure.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        requestDone();
    }
    removeTemporaryFolder();
}

void UpdateChecker::onDownloadProgress(qlonglong received, qlonglong total)
{
    if (total <= 0 && expectedSize > 0)
        total = expectedSize;
    emit downloadProgress(received, total);
}

void UpdateChecker::onDownloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != downloadReply)
        return;
    reply->deleteLater();
    downloadReply = nullptr;
    requestDone();

    if (reply->error() != QNetworkReply::NoError) {
        failDownload(QStringLiteral("Download failed: %1").arg(reply->errorString()));
        return;
    }
    const QByteArray body = reply->readAll();

    QFile file(downloadFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failDownload(QStringLiteral("Failed to write download: %1").arg(file.errorString()));
        return;
    }
    // A short write (full disk) would only show up later as a puzzling tar error.
    if (file.write(body) != body.size() || !file.flush()) {
        failDownload(QStringLiteral("Failed to write download: %1").arg(file.errorString()));
        return;
    }
    file.close();

    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    if (expectedDigest.isEmpty() || digest != expectedDigest) {
        failDownload(
            QStringLiteral("SHA256 verification failed.\nExpected: %1\nGot: %2").arg(expectedDigest, digest));
        return;
    }

    const QString extractionError = extractArchive();
    if (!extractionError.isEmpty()) {
        failDownload(extractionError);
        return;
    }

    const QString installer = findInstaller();
    if (installer.isEmpty()) {
        failDownload(QStringLiteral("install.sh not found in the downloaded archive."));
        return;
    }
    QFile::setPermissions(installer, QFile::permissions(installer) | QFileDevice::ExeOwner |
                                         QFileDevice::ExeGroup | QFileDevice::ExeOther);
    emit installReady(installer);
}

QString UpdateChecker::extractArchive()
{
    QProcess tar;
    tar.setWorkingDirectory(temporaryFolder);
    tar.setStandardInputFile(QProcess::nullDevice());
    // This may run as root: files get our ownership, never the archive's, and the archive's "."
    // entry must not open up our private folder (others could then swap the installer).
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("xzf"), downloadFile, QStringLiteral("-C"), temporaryFolder,
               QStringLiteral("--no-same-owner"), QStringLiteral("--no-overwrite-dir")});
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

QString UpdateChecker::findInstaller() const
{
    // Only folders of the archive itself: a link could point anywhere on the system.
    const QStringList folders =
        QDir(temporaryFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &folder : folders) {
        const QString path = temporaryFolder + QLatin1Char('/') + folder + QStringLiteral("/install.sh");
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void UpdateChecker::failDownload(const QString &message)
{
    removeTemporaryFolder();
    emit downloadFailed(message);
}

void UpdateChecker::removeTemporaryFolder()
{
    if (temporaryFolder.isEmpty())
        return;
    QDir(temporaryFolder).removeRecursively();
    temporaryFolder.clear();
}
