// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QCryptographicHash;
class QFile;
class HttpClient;
class HttpFetch;
struct HttpHandlers;
struct HttpResult;
class Settings;

// Asks the update server whether a newer release exists, and downloads, verifies and unpacks
// one the user accepted. Checking is in updatechecker.cpp, downloading in updatedownload.cpp.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    UpdateChecker(Settings *settings, const QString &currentVersion, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // Fetches the manifest (at most 64 KiB of it). An automatic check records its time in
    // "last_update_check" as it starts.
    void checkForUpdates(bool automatic);
    // The automatic check, at most once a day.
    void checkIfDue();
    // Checks started and not finished yet.
    int checksRunning() const { return runningChecks; }
    // Downloads release `version` into a private temporary folder; ends in installReady or
    // downloadFailed. Only a version newer than ours, from an https address, with a positive
    // `expectedSize` (no more is taken) is fetched. `signature` is the manifest's, over the
    // version and the digest, checked when a release key is set.
    void downloadUpdate(const QString &version, const QString &url, const QString &expectedSha256,
                        qint64 expectedSize, const QString &signature = QString());
    // Stops a running download without a signal and removes its folder.
    void cancelDownload();

    // The privileged install of the verified download: the helper and its arguments.
    QStringList installCommand() const;
    // The install ran: its files go on success; otherwise they stay for the manual command
    // shown to the user, and are removed at the next start.
    void installFinished(bool succeeded);
    // True when the Debian package owns the installed tree, so updates come through it.
    bool isPackageManaged() const;

    // True when at least a day has passed since the last automatic check, or when the last
    // one lies more than a day in the future (a clock that was once set ahead).
    bool isCheckDue() const;
    // Dotted decimal comparison; parts that are not numbers count as 0.
    static bool isVersionNewer(const QString &current, const QString &remote);

    // Tests point these elsewhere: the manifest address, the clock (seconds since the epoch)
    // and how long tar may run.
    void setManifestUrl(const QUrl &url);
    void setClock(const std::function<qint64()> &clock);
    void setExtractionTimeout(int milliseconds);
    // ... the release key (base64, empty for none), the install helper and dpkg's info folder.
    void setPublicKey(const QByteArray &key);
    void setInstallHelper(const QString &path);
    void setPackageDatabase(const QString &folder);

signals:
    void updateAvailable(const QString &version, const QString &url, const QString &changelog,
                         const QString &sha256, qlonglong size, const QString &signature);
    void checkFinished(bool hadUpdate);
    void downloadProgress(qlonglong received, qlonglong total);
    // The archive is verified and unpacked; installCommand() installs it.
    void installReady(const QString &installerPath);
    void downloadFailed(const QString &error);
    // The check could not be completed; comes just before that check's checkFinished(false).
    void checkFailed(const QString &reason);

private:
    // GET with our User-Agent; null, with the reason in `error`, when the network module
    // cannot be loaded.
    HttpFetch *get(const QUrl &url, const HttpHandlers &handlers, QString *error);
    void onManifest(const HttpResult &result, const QByteArray &body);
    void onDownloadData(const QByteArray &chunk);
    void onDownloadFinished(const HttpResult &result);
    void failDownload(const QString &message);
    // Empty when tar unpacked the archive, else the message to fail with.
    QString extractArchive();
    void removeTemporaryFolder();
    void removeLeftover();

    std::unique_ptr<HttpClient> http;
    Settings *settings;
    QString currentVersion;
    HttpFetch *download = nullptr;
    int runningChecks = 0;
    QString expectedVersion;
    QString expectedDigest;
    QString expectedSignature;
    qint64 expectedSize = 0;
    qint64 received = 0;
    QFile *archive = nullptr;
    QCryptographicHash *hash = nullptr;
    QString temporaryFolder;
    QString downloadFile;
    QUrl manifestUrl;
    std::function<qint64()> clock;
    int extractionTimeout = 60000;
    QByteArray publicKey;
    QString installHelper;
    QString packageDatabase;
};
