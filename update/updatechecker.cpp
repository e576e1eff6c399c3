// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "updatechecker.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "buildconfig.h"
#include "settings/settings.h"
#include "update/httpfetch.h"
#include "update/releaseverify.h"
#include "update/updatedownload.h"
#include "update/updatemanifest.h"

namespace {

// A manifest is a few hundred bytes; a server sending more is not sending one.
const int largestManifest = 64 * 1024;

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

UpdateChecker::UpdateChecker(Settings *settings, const QString &currentVersion, QObject *parent)
    : QObject(parent), settings(settings), currentVersion(currentVersion),
      manifestUrl(QStringLiteral(KELVORA_UPDATE_URL), QUrl::TolerantMode),
      clock([] { return QDateTime::currentSecsSinceEpoch(); }),
      packageDatabase(QStringLiteral("/var/lib/dpkg/info"))
{
    releaseDownload = new UpdateDownload(
        settings, currentVersion,
        [this](const QUrl &url, const HttpHandlers &handlers, QString *error) {
            return get(url, handlers, error);
        },
        this);
    releaseDownload->setObjectName(QStringLiteral("updateDownload"));
}

UpdateChecker::~UpdateChecker()
{
    // The download stops while the client it runs on is still there.
    delete releaseDownload;
    // Running checks stop with the client, and none of their handlers runs.
    http.reset();
}

void UpdateChecker::setManifestUrl(const QUrl &url)
{
    manifestUrl = url;
}

void UpdateChecker::setClock(const std::function<qint64()> &newClock)
{
    clock = newClock;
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
    ++runningChecks;
    // Recorded as it starts: whatever becomes of the check, even should the program end
    // during it, the next start waits a day.
    if (automatic)
        settings->setValue(SettingKeys::lastUpdateCheck, clock());

    // Each check keeps its own body, so overlapping checks do not mix.
    struct Check
    {
        QByteArray body;
        HttpFetch *fetch = nullptr;
    };
    auto check = std::make_shared<Check>();
    // Every outcome of a check is reported after returning, also when it ends early here.
    auto finishLater = [this](const QString &error) {
        HttpResult result;
        result.error = error;
        QMetaObject::invokeMethod(
            this, [this, result] { onManifest(result, QByteArray()); }, Qt::QueuedConnection);
    };
    HttpHandlers handlers;
    handlers.data = [check, finishLater](const QByteArray &chunk) {
        if (check->body.size() + chunk.size() > largestManifest) {
            check->fetch->abort(); // no handler of it runs after this
            finishLater(QStringLiteral("The update server sent more than %1 KiB of update information.")
                            .arg(largestManifest / 1024));
            return;
        }
        check->body.append(chunk);
    };
    handlers.finished = [this, check](const HttpResult &result) { onManifest(result, check->body); };
    QString error;
    check->fetch = get(manifestUrl, handlers, &error);
    if (!check->fetch)
        finishLater(QStringLiteral("The network module could not be loaded: %1").arg(error));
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

bool UpdateChecker::isPackageManaged() const
{
    QFile list(packageDatabase + QStringLiteral("/kelvora.list"));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QByteArray installDir = QByteArrayLiteral(KELVORA_INSTALL_DIR);
    while (!list.atEnd()) {
        if (list.readLine().trimmed() == installDir)
            return true;
    }
    return false;
}

bool UpdateChecker::isVersionNewer(const QString &current, const QString &remote)
{
    return ReleaseVerify::isVersionNewer(current, remote);
}

void UpdateChecker::onManifest(const HttpResult &result, const QByteArray &body)
{
    --runningChecks;
    auto fail = [this](const QString &reason) {
        emit checkFailed(reason);
        emit checkFinished(false);
    };
    if (!result.ok) {
        fail(result.error);
        return;
    }
    // A redirect is not followed, and its body is never the manifest.
    if (!isSuccess(result.status)) {
        fail(QStringLiteral("The update server answered with status %1.").arg(result.status));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        fail(QStringLiteral("The update server sent no valid update information."));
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
