// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

#include "startup/instanceclient.h"

class InstanceServer;
class QObject;

// One Kelvora per user and display. A launch first asks the Kelvora already running there to
// take its request; when none answers it becomes that Kelvora itself. A lock held from the
// question until the socket listens keeps two launches at once from both becoming it.
class SingleInstance
{
public:
    // Which display a platform shows on, as a file name: "x11-_0" for DISPLAY=:0.0,
    // "wayland-wayland-0"; empty on platforms without a desktop session (offscreen, minimal).
    static QString displayKey(const QString &platform, const QString &x11Display,
                              const QString &waylandDisplay);
    // The socket of this user and display: <runtime>/kelvora-<key>/socket, where <runtime> is
    // XDG_RUNTIME_DIR, or without one a folder of this user under the temporary directory, or,
    // when another user took that name, "kelvora-run-<machine>" in the user's cache. The
    // folders are made private (0700) and used only when they are this user's own real folders
    // and nobody else's way in; otherwise empty, with `problem` saying why.
    static QString socketPath(const QString &key, QString *problem);

    // Takes the start-up lock beside the socket (waiting a few seconds at most for another
    // launch to finish its start). An empty path turns everything off.
    explicit SingleInstance(const QString &socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    bool isEnabled() const { return !path.isEmpty(); }
    // Gives the request to the running Kelvora; no answer within `timeoutMs` means none runs.
    InstanceClient::Result handOver(const InstanceRequest &request, int timeoutMs = 2000) const;
    // Becomes the running Kelvora: listens on the socket, taking it over from one that no
    // longer answers, and lets the next launch in. Null when disabled or the socket fails.
    InstanceServer *listen(QObject *parent);
    // Lets the next launch in without listening (this one is not going to run after all).
    void release();

private:
    QString path;
    int lockFd = -1;
};
