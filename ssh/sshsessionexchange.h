// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QVector>

#include "ssh/sshconfigimporter.h"
#include "ssh/sshsession.h"

class SSHSessionStore;

// The groups and sessions read from an exported file.
struct SSHSessionExport
{
    QVector<SSHGroup> groups;
    QVector<SSHSession> sessions;
};

// A store's sessions written to a file of their own, and such a file's sessions taken in.
class SSHSessionExchange
{
public:
    explicit SSHSessionExchange(SSHSessionStore &store);

    // Writes every group and session of the store, in its own format, to `path`: atomically
    // and readable by the owner only. False, with `error` set, when it could not be written.
    bool exportTo(const QString &path, QString *error) const;
    // Reads a file written by exportTo() (the store's own file reads too). False, with
    // `error` set, when it is not one.
    static bool readExport(const QString &path, SSHSessionExport *content, QString *error);
    // The exported sessions worth offering: those with a host that the store does not hold yet.
    // Sessions whose host, user or route cannot go to ssh safely go to `leftOut` instead.
    QVector<SSHSession> importCandidates(const SSHSessionExport &content,
                                         QVector<SSHImportLeftOut> *leftOut = nullptr) const;
    // Adds the chosen exported sessions with their groups, as one change. A stored group of the
    // same name takes a session in; other groups are added as exported, and so are exported
    // groups without sessions. Ids the store already holds are replaced by new ones.
    void importSessions(const SSHSessionExport &content, const QVector<SSHSession> &chosen);

private:
    SSHSessionStore &store;
};
