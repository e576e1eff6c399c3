// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The manifest check. The download lives in updatedownload.cpp.
#include "updatechecker.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVector>

#include "buildconfig.h"
#include "settings/settings.h"
#include "update/httpfetch.h"
#include "update/releaseverify.h"
#include "update/updatemanifest.h"

namespace {

QVector<qint64> versionParts(const QString &version)
{
    QVector<qint64> parts;
    const QStringList texts = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (const QString &text : texts) {
        bool ok = false;
        const qint64 number = text.toLongLong(&ok, 10);
        parts.append(ok ? number : 0);
    }
    return parts;
}

} // namespace

UpdateChecker::UpdateChecker(Settings *settings, const QString &currentVersion, QObject *parent)
    : QObject(parent), settings(settings), currentVersion(currentVersion),
      manifestUrl(QStringLiteral(KELVORA_UPDATE_URL), QUrl::TolerantMode),
      clock([] { return QDateTime::currentSecsSinceEpoch(); }), publicKey(ReleaseVerify::builtInPublicKey()),
      installHelper(QStringLiteral(KELVORA_INSTALL_HELPER)),
      packageDatabase(QStringLiteral("/var/lib/dpkg/info"))
{
    removeLeftover();
}

UpdateChecker::~UpdateChecker()
{
    // A download cut short by closing the window leaves nothing behind.
    if (download)
        cancelDownload();
    // Running checks stop with the client, and none of their handlers runs.
    http.reset();
    delete hash;
}

void UpdateChecker::setManifestUrl(const QUrl &url)
{
    manifestUrl = url;
}

void UpdateChecker::setClock(const std::function<qint64()> &newClock)
{
    clock = newClock;
}

void UpdateChecker::setExtractionTimeout(int milliseconds)
{
    extractionTimeout = milliseconds;
}

void UpdateChecker::setPublicKey(const QByteArray &key)
{
    publicKey = key;
}

void UpdateChecker::setInstallHelper(const QString &path)
{
    installHelper = path;
}

void UpdateChecker::setPackageDatabase(const QString &folder)
{
    packageDatabase = folder;
}

HttpFetch *UpdateChecker::get(const QUrl &url, const HttpHandlers &handlers, QString *error)
{
    if (!http)
        http = loadHttpClient(this, error);
    if (!http)
        return nullptr;
    return http->get(url, QStringLiteral("Kelvora/%1").arg(currentVersion).toUtf8(), handlers);
}

void UpdateChecker::checkForUpdates(bool automatic)
{
    // Each check keeps its own body and its own kind, so overlapping checks each record (or
    // not) their own time.
    ++runningChecks;
    auto body = std::make_shared<QByteArray>();
    HttpHandlers handlers;
    handlers.data = [body](const QByteArray &chunk) { body->append(chunk); };
    handlers.finished = [this, body, automatic](const HttpResult &result) {
        onManifest(result, *body, automatic);
    };
    QString error;
    if (!get(manifestUrl, handlers, &error)) {
        HttpResult result;
        result.error = QStringLiteral("The network module could not be loaded: %1").arg(error);
        // Reported after returning, like every other outcome of a check.
        QMetaObject::invokeMethod(
            this, [this, result, automatic] { onManifest(result, QByteArray(), automatic); },
            Qt::QueuedConnection);
    }
}

void UpdateChecker::checkIfDue()
{
    if (isCheckDue())
        checkForUpdates(true);
}

bool UpdateChecker::isCheckDue() const
{
    qint64 last = settings->value(SettingKeys::lastUpdateCheck);
    // A value that is no sensible time counts as never checked.
    const qint64 farOff = 1000000000000000;
    if (last <= -farOff || last >= farOff)
        last = 0;
    const qint64 now = clock();
    return now - last > 86399 || last - now > 86400;
}

bool UpdateChecker::isVersionNewer(const QString &current, const QString &remote)
{
    const QVector<qint64> mine = versionParts(current);
    const QVector<qint64> theirs = versionParts(remote);
    const int length = qMax(mine.size(), theirs.size());
    for (int i = 0; i < length; ++i) {
        const qint64 a = i < mine.size() ? mine.at(i) : 0;
        const qint64 b = i < theirs.size() ? theirs.at(i) : 0;
        if (a != b)
            return b > a;
    }
    return false;
}

void UpdateChecker::onManifest(const HttpResult &result, const QByteArray &body, bool automatic)
{
    --runningChecks;
    // Also a failed automatic check waits a day before the next one.
    if (automatic)
        settings->setValue(SettingKeys::lastUpdateCheck, clock());

    auto fail = [this](const QString &reason) {
        emit checkFailed(reason);
        emit checkFinished(false);
    };
    if (!result.ok) {
        fail(result.error);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        fail(result.status != 200
                 ? QStringLiteral("The update server answered with status %1.").arg(result.status)
                 : QStringLiteral("The update server sent no valid update information."));
        return;
    }

    const UpdateManifest manifest = readUpdateManifest(document.object());
    if (isVersionNewer(currentVersion, manifest.version)) {
        emit updateAvailable(manifest.version, manifest.downloadUrl, manifest.changelog, manifest.sha256,
                             manifest.size, manifest.signature);
        emit checkFinished(true);
    } else {
        emit checkFinished(false);
    }
}
