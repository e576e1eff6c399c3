// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class HttpClient;
class HttpFetch;
struct HttpHandlers;
struct HttpResult;
class Settings;
class UpdateDownload;

// Asks the update server whether a newer release exists. A release the user accepted is
// fetched by download(), through the same client.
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
    // Downloads, verifies and unpacks the release the user accepted.
    UpdateDownload *download() const { return releaseDownload; }

    // True when the Debian package owns the installed tree, so updates come through it.
    bool isPackageManaged() const;

    // True when at least a day has passed since the last automatic check, or when the last
    // one lies more than a day in the future (a clock that was once set ahead).
    bool isCheckDue() const;
    // Dotted decimal comparison; parts that are not numbers count as 0.
    static bool isVersionNewer(const QString &current, const QString &remote);

    // Tests point these elsewhere: the manifest address, the clock (seconds since the epoch)
    // and dpkg's info folder.
    void setManifestUrl(const QUrl &url);
    void setClock(const std::function<qint64()> &clock);
    void setPackageDatabase(const QString &folder);

signals:
    void updateAvailable(const QString &version, const QString &url, const QString &changelog,
                         const QString &sha256, qlonglong size, const QString &signature);
    void checkFinished(bool hadUpdate);
    // The check could not be completed; comes just before that check's checkFinished(false).
    void checkFailed(const QString &reason);

private:
    // GET with our User-Agent; null, with the reason in `error`, when the network module
    // cannot be loaded.
    HttpFetch *get(const QUrl &url, const HttpHandlers &handlers, QString *error);
    void onManifest(const HttpResult &result, const QByteArray &body);

    std::unique_ptr<HttpClient> http;
    Settings *settings;
    QString currentVersion;
    UpdateDownload *releaseDownload = nullptr;
    int runningChecks = 0;
    QUrl manifestUrl;
    std::function<qint64()> clock;
    QString packageDatabase;
};
