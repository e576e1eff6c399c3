// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

#include "ssh/sshsession.h"

class SSHConfig;

// What a terminal needs to start ssh for a destination.
struct SSHLaunch
{
    QString program = QStringLiteral("ssh");
    QStringList arguments;   // without the program name
    QStringList environment; // extra "NAME=value" entries ssh needs (may be empty)
    // What ssh is given once the terminal is gone, when its forwards went to a shared master
    // that may outlive it: they are taken off the master. Empty when there is nothing to do.
    QStringList cancelForwards;
};

// The Preferences' values that stand in where neither the session nor the user's ssh
// configuration sets one (0: ssh's own), and how this one launch differs.
struct SSHLaunchDefaults
{
    QString identityFile;
    int connectTimeout = 0;
    int serverAliveInterval = 0;
    // A further pane of a session already open: its forwards stay with the first pane.
    bool withoutForwards = false;
    // The private folder the session's master connection has its socket in (empty: no
    // sharing), and for how many seconds a master outlives its last pane (0: no sharing).
    QString controlFolder;
    int controlPersist = 0;
    // The remote folder a further pane starts in (empty: the login folder); a session's own
    // startup command wins over it.
    QString remoteFolder;
    // A command run with no one at the keyboard: the startup command gets no terminal (-t).
    bool withoutTerminal = false;
};

// The one place that decides what ssh runs for a saved session or a typed destination.
// A "password" session offers no keys; a "key" session with its own identity file offers only
// that one. An imported session connects through its alias while `userConfig` (the parsed
// client configuration) still names it, else by its address. The defaults' timeouts go on only
// where `userConfig` sets none for the destination, as `ssh -G` resolves it; a startup command
// gets a terminal (-t) unless the configuration says RequestTTY. With a control folder every
// launch of the same destination rides one master connection (ControlMaster=auto, so a dead
// master is replaced by the next launch), unless the configuration sets its own ControlMaster
// or ControlPath for the host. Nothing a session holds ever
// becomes an option of ssh it did not mean.
SSHLaunch sshLaunch(const SSHSession &destination, const SSHLaunchDefaults &defaults,
                    const SSHConfig &userConfig);

// The socket of the destination's master connection in `controlFolder`: one per saved session
// (and per typed destination), named by a short hash since a socket's path holds ~100 bytes.
QString sshControlPath(const SSHSession &destination, const QString &controlFolder);

// Why an imported session can no longer connect through its alias (the alias is gone from
// `userConfig`, or a change cannot be said on top of it), so that it would connect by its
// address; empty when it can, or has no alias.
QString sshAliasProblem(const SSHSession &session, const SSHConfig &userConfig);
