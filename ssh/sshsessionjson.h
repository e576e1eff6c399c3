// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QJsonObject>
#include <QVector>

#include "ssh/sshsession.h"

// The store's file format, shared by the store and by its export and import, so that an
// exported file carries every field the store keeps.
namespace SSHSessionJson {

// Replaces the lists with the records under "groups" and "sessions"; wrong types read as defaults.
void readLists(const QJsonObject &root, QVector<SSHGroup> &groups, QVector<SSHSession> &sessions);
// Writes "version" and the lists into `root`; other members of the root are left as they are.
void writeLists(QJsonObject &root, const QVector<SSHGroup> &groups, const QVector<SSHSession> &sessions);

} // namespace SSHSessionJson
