// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "ssh/sshsession.h"

// Reads "ssh://[user@]host[:port][/]", an IPv6 host in brackets, into an unsaved session.
// False, with `error` saying why, for anything else.
bool parseSshAddress(const QString &address, SSHSession *session, QString *error);

// The saved sessions `nameOrId` stands for: the first with that id, else every session shown
// under exactly that text, else every one shown under it ignoring case.
QVector<SSHSession> findSessions(const QVector<SSHSession> &stored, const QString &nameOrId);

// The SSH tabs the command line asks for: saved sessions named with --connect, then ssh://
// addresses. With any name that is unknown or ambiguous, or any bad address, `sessions` is
// empty and `error` says what is wrong with each.
struct SSHLaunchTargets
{
    QVector<SSHSession> sessions;
    QString error;
};
SSHLaunchTargets resolveLaunchTargets(const QVector<SSHSession> &stored, const QStringList &namesOrIds,
                                      const QStringList &addresses);
