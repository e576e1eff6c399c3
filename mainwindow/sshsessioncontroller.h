// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

#include "ssh/sshsession.h"

class SessionTabManager;
class SSHSessionStore;
class QWidget;

// Saved SSH sessions and groups: connecting to them, and creating, editing, copying, moving
// and deleting them through their dialogs.
class SSHSessionController : public QObject
{
    Q_OBJECT
public:
    // Dialogs and questions open over `window`.
    SSHSessionController(SSHSessionStore *store, SessionTabManager *tabs, QWidget *window);

    // Opens a tab running ssh for the session.
    void connectSession(const SSHSession &session);
    // Opens a tab for a typed "[user@]host[:port]"; nothing when it names no host.
    void quickConnect(const QString &input);
    // Asks for a new session and stores it; connects to it unless only "Save" was chosen.
    void newSession();
    void editSession(const SSHSession &session);
    // Offers a copy named "<name> (copy)" in the edit dialog; stored only when accepted.
    void duplicateSession(const SSHSession &session);
    void moveSession(const SSHSession &session, const QString &groupId);
    void deleteSession(const SSHSession &session);
    void newGroup();
    void editGroup(const SSHGroup &group);
    void deleteGroup(const SSHGroup &group);

private:
    SSHSessionStore *store;
    SessionTabManager *tabs;
    QWidget *window;
};
