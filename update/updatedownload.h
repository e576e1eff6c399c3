// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QCryptographicHash;
class QFile;
class QUrl;
class HttpFetch;
struct HttpHandlers;
struct HttpResult;
class Settings;

// Downloads a release the user accepted into a private temporary folder, takes no more than
// its announced size, verifies its digest and signature, unpacks it and checks what it holds.
class UpdateDownload : public QObject
{
    Q_OBJECT
public:
    // Starts a GET on the updater's client; null, with the reason in `error`, when the network
    // module cannot be loaded.
    using Get = std::function<HttpFetch *(const QUrl &url, const HttpHandlers &handlers, QString *error)>;

    // Removes the folder an earlier failed install left for the user ("update_leftover").
    UpdateDownload(Settings *settings, const QString &currentVersion, const Get &get,
                   QObject *parent = nullptr);
    ~UpdateDownload() override;

    // Downloads release `version` into a private temporary folder; ends in installReady or
    // downloadFailed. Only a version newer than ours, from an https address, with a positive
    // `expectedSize` (no more is taken) is fetched. `signature` is the manifest's, over the
    // version and the digest, checked when a release key is set.
    void start(const QString &version, const QString &url, const QString &expectedSha256, qint64 expectedSize,
               const QString &signature = QString());
    // Stops a running download without a signal and removes its folder.
    void cancel();

    // The privileged install of the verified download: the helper and its arguments.
    QStringList installCommand() const;
    // The install ran: its files go on success; otherwise they stay for the manual command
    // shown to the user, and are removed at the next start.
    void installFinished(bool succeeded);

    // Tests point these elsewhere: how long tar may run, the release key (base64, empty for
    // none) and the install helper.
    void setExtractionTimeout(int milliseconds);
    void setPublicKey(const QByteArray &key);
    void setInstallHelper(const QString &path);

signals:
    void downloadProgress(qlonglong received, qlonglong total);
    // The archive is verified and unpacked; installCommand() installs it.
    void installReady(const QString &installerPath);
    void downloadFailed(const QString &error);

private:
    void onData(const QByteArray &chunk);
    void onFinished(const HttpResult &result);
    void fail(const QString &message);
    // Empty when tar unpacked the archive, else the message to fail with.
    QString extractArchive();
    void removeTemporaryFolder();
    void removeLeftover();

    Settings *settings;
    QString currentVersion;
    Get get;
    HttpFetch *fetch = nullptr;
    QString expectedVersion;
    QString expectedDigest;
    QString expectedSignature;
    qint64 expectedSize = 0;
    qint64 received = 0;
    QFile *archive = nullptr;
    QCryptographicHash *hash = nullptr;
    QString temporaryFolder;
    QString downloadFile;
    int extractionTimeout = 60000;
    QByteArray publicKey;
    QString installHelper;
};
