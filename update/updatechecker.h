// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class Settings;

// Asks the update server whether a newer release exists, and downloads, verifies and unpacks
// one the user accepted. Checking is in updatechecker.cpp, downloading in updatedownload.cpp.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    UpdateChecker(Settings *settings, const QString &currentVersion, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // Fetches the manifest. An automatic check records its time in "last_update_check".
    void checkForUpdates(bool automatic);
    // The automatic check, at most once a day.
    void checkIfDue();
    // Downloads the archive into a private temporary folder; ends in installReady or downloadFailed.
    void downloadUpdate(const QString &url, const QString &expectedSha256, qint64 expectedSize);
    // Stops a running download without a signal and removes its folder.
    void cancelDownload();

    // True when at least a day has passed since the last automatic check.
    bool isCheckDue() const;
    // Dotted decimal comparison; parts that are not numbers count as 0.
    static bool isVersionNewer(const QString &current, const QString &remote);

    // Tests point these elsewhere: the manifest address, the clock (seconds since the epoch)
    // and how long tar may run.
    void setManifestUrl(const QUrl &url);
    void setClock(const std::function<qint64()> &clock);
    void setExtractionTimeout(int milliseconds);

signals:
    void updateAvailable(const QString &version, const QString &url, const QString &changelog,
                         const QString &sha256, qlonglong size);
    void checkFinished(bool hadUpdate);
    void downloadProgress(qlonglong received, qlonglong total);
    void installReady(const QString &installerPath);
    void downloadFailed(const QString &error);
    // The check could not be completed; comes just before that check's checkFinished(false).
    void checkFailed(const QString &reason);

private slots:
    void onReplyFinished();
    void onDownloadProgress(qlonglong received, qlonglong total);
    void onDownloadFinished();

private:
    // GET with our User-Agent. The network manager exists only while requests run: an idle
    // one keeps Qt's network-state polling awake every few seconds.
    QNetworkReply *get(const QUrl &url);
    void requestDone();
    void failDownload(const QString &message);
    // Empty when tar unpacked the archive, else the message to fail with.
    QString extractArchive();
    QString findInstaller() const;
    void removeTemporaryFolder();

    QNetworkAccessManager *network = nullptr;
    int requestsRunning = 0;
    Settings *settings;
    QString currentVersion;
    QNetworkReply *downloadReply = nullptr;
    QString expectedDigest;
    qint64 expectedSize = 0;
    QString temporaryFolder;
    QString downloadFile;
    QUrl manifestUrl;
    std::function<qint64()> clock;
    int extractionTimeout = 60000;
};
