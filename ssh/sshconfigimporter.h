// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QVector>

#include "ssh/sshsession.h"

class SSHSessionStore;

// Something an import does not offer, and why ("already saved as 'alpha'").
struct SSHImportLeftOut
{
    QString name;
    QString reason;
};

// Sessions from the Host aliases of an OpenSSH client configuration, each with what
// `ssh <alias>` would use.
class SSHConfigImporter
{
public:
    // What `store` holds decides what is already saved.
    explicit SSHConfigImporter(const SSHSessionStore &store);

    // Candidates from the configuration at `path` (empty: ~/.ssh/config): a session for every
    // Host alias, connecting through it, unless a stored session of that name already runs the
    // same thing. What is not offered, and why, goes to `leftOut`.
    QVector<SSHSession> candidates(const QString &path, QVector<SSHImportLeftOut> *leftOut = nullptr) const;

private:
    const SSHSessionStore &store;
};
