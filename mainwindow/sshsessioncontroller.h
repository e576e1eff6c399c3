// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QVector>

#include "ssh/sshsession.h"

class GroupCommandWindow;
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
    // Opens a tab for a typed "[user@]host[:port]"; nothing, and false, when it names no host.
    bool quickConnect(const QString &input);
    // Opens a tab for each of the group's sessions, asking first when there are many.
    void connectSessions(const SSHGroup &group, const QVector<SSHSession> &sessions);
    // Opens the group's sessions as the panes of one tab; above what a tab holds, asks whether
    // to open them in tabs of their own instead.
    void connectSessionsInOneTab(const SSHGroup &group, const QVector<SSHSession> &sessions);
    // Asks for a command and runs it on each of the group's sessions (see runCommandOn).
    void runCommand(const SSHGroup &group, const QVector<SSHSession> &sessions);
    // Runs the command on every session, as many at once and for as long as Preferences say,
    // in a results window of its own; null when there is nothing to run.
    GroupCommandWindow *runCommandOn(const SSHGroup &group, const QVector<SSHSession> &sessions,
                                     const QString &command);
    // Asks for a new session and stores it; connects to it unless only "Save" was chosen.
    void newSession();
    // File > SSH Connect: the short form; the destination connected to, empty when cancelled.
    QString connectForm(const QStringList &recentDestinations);
    void editSession(const SSHSession &session);
    // Offers a copy named "<name> (copy)" in the edit dialog; stored only when accepted.
    void duplicateSession(const SSHSession &session);
    void moveSession(const SSHSession &session, const QString &groupId);
    // The user's own order, as dropped in the sidebar.
    void placeSession(const SSHSession &session, const QString &groupId, const QString &beforeId);
    void placeGroup(const SSHGroup &group, const QString &beforeId);
    void deleteSession(const SSHSession &session);
    void newGroup();
    void editGroup(const SSHGroup &group);
    void deleteGroup(const SSHGroup &group);

signals:
    // The user deleted the session (its password in the keyring goes with it).
    void sessionDeleted(const QString &id);

private:
    SSHSessionStore *store;
    SessionTabManager *tabs;
    QWidget *window;
};
