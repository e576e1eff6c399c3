// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QVector>

#include "ssh/sshconfigimporter.h"
#include "ssh/sshsession.h"

class SSHSessionStore;

// Sessions from the SSH profiles that Remmina keeps as "*.remmina" key files.
class RemminaImporter
{
public:
    // What `store` holds is not offered again.
    explicit RemminaImporter(const SSHSessionStore &store);

    // Candidates from the profiles in `directory` (empty: the two usual ones) that the store
    // does not hold yet. Profiles whose host, user or tunnel cannot go to ssh safely go to
    // `leftOut` with the reason.
    QVector<SSHSession> candidates(const QString &directory,
                                   QVector<SSHImportLeftOut> *leftOut = nullptr) const;

private:
    const SSHSessionStore &store;
};
