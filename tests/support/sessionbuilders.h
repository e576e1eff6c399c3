// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

#include "ssh/sshsession.h"

class SSHTestServer;

// Records with the fields tests set most; every other field keeps its default.
SSHSession makeSession(const QString &id, const QString &groupId, const QString &host,
                       const QString &user = QString(), int port = 22);
SSHGroup makeGroup(const QString &id, const QString &name, const QString &color = QString(),
                   bool expanded = true);
// A session named `name` whose host is "<name>.example".
SSHSession namedSession(const QString &name, const QString &groupId = QString());
// A typed session (no id) that logs in to the test server with its user key and runs `command`.
SSHSession loginSession(const SSHTestServer &server, const QString &command);
