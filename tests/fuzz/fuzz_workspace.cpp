// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// session.json as found at start-up: the tabs it lists are reopened (as real terminals whose
// program does not exist, so nothing runs), and the current tab is always a real one.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzzsupport.h"
#include "settings/settings.h"
#include "ssh/sshsessionstore.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/workspacestore.h"

namespace {
QApplication *app = nullptr;
FuzzHome *home = nullptr;
Settings *settings = nullptr;
SSHSessionStore *store = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QApplication(*argc, *argv);
    home = new FuzzHome;
    settings = new Settings;
    settings->setValue(QStringLiteral("shell"), QStringLiteral("/nonexistent/kelvora-fuzz-shell"));
    store = new SSHSessionStore(home->path() + QStringLiteral("/sessions.json"));
    SSHSession known;
    known.id = QStringLiteral("s-000000000001");
    known.host = QStringLiteral("-oProxyCommand=false");
    store->addSession(known);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = WorkspaceStore::filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    SessionTabManager tabs(settings, nullptr);
    tabs.setSessionStore(store);
    const bool restored = WorkspaceStore().restore(&tabs);
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size))).object();
    const int listed = root.value(QStringLiteral("tabs")).toArray().size();
    if (restored != (listed > 0) || tabs.count() != (restored ? listed : 0))
        __builtin_trap();
    if (tabs.count() > 0 && (tabs.currentIndex() < 0 || tabs.currentIndex() >= tabs.count()))
        __builtin_trap();
    tabs.closeAllTabs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Malformed files are kept aside; keep the folder from filling up over a long run.
    for (const QString &name : QDir(home->configDir()).entryList({QStringLiteral("session.json.bad-*")}))
        QFile::remove(home->configDir() + QLatin1Char('/') + name);
    return 0;
}
