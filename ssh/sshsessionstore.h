// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

#include "ssh/sshsession.h"

// The saved SSH sessions and their groups, kept in ssh_sessions.json.
//
// Every change re-reads the file under a lock, applies itself to what is on disk and writes
// the result, so two running instances never drop each other's additions; afterwards the
// lists in memory equal the file, plus any change that could not be written yet.
class SSHSessionStore : public QObject
{
    Q_OBJECT
public:
    // An empty path means ssh_sessions.json in the configuration directory.
    explicit SSHSessionStore(const QString &path, QObject *parent = nullptr);

    QString filePath() const { return path; }

    // Replaces both lists with the file's content; a missing or malformed file gives none.
    void load();
    // Writes both lists to the file.
    void save();

    QVector<SSHGroup> groups() const { return groupList; }
    QVector<SSHSession> sessions() const { return sessionList; }
    // The first record with that id, or a default record (empty id) when there is none.
    SSHGroup group(const QString &id) const;
    SSHSession session(const QString &id) const;
    QVector<SSHSession> sessionsInGroup(const QString &groupId) const;
    QVector<SSHSession> ungroupedSessions() const;

    void addGroup(const SSHGroup &group);
    void updateGroup(const SSHGroup &group);
    // Ungroups the group's sessions, then removes the group.
    void removeGroup(const QString &id);
    // Stores the session and returns its id: its own, or a new one when it had none.
    QString addSession(const SSHSession &session);
    // Adds several sessions as one change: one read and one write of the file (imports).
    void addSessions(const QVector<SSHSession> &sessions);
    void updateSession(const SSHSession &session);
    void removeSession(const QString &id);
    // Puts the session into the group (empty: no group); nothing else of it changes.
    void moveSession(const QString &id, const QString &groupId);
    // The order the user gave: puts the session into the group (empty: no group) just before
    // the session `beforeId`, or last when that is empty or not there; the group just before
    // the group `beforeId`, or last. The lists' order is the file's, which older versions keep.
    void placeSession(const QString &id, const QString &groupId, const QString &beforeId);
    void placeGroup(const QString &id, const QString &beforeId);

    // Leaves out candidates whose host, port and user a stored session already has: what an
    // import offers is what the store does not hold yet.
    QVector<SSHSession> withoutStored(const QVector<SSHSession> &candidates) const;

    using Change = std::function<void(QVector<SSHGroup> &, QVector<SSHSession> &)>;
    // Applies `change`, after every earlier change that could not be written, to the file's
    // lists (or to the last ones it held when it is unusable), writes them and takes them as
    // our own. A change that is not written is kept for the next one, so it must hold copies
    // of what it uses, never references to the caller's arguments. For changes that must see
    // the lists as the file has them now (an import merging groups by name).
    void apply(const Change &change);

signals:
    // The lists changed: after every change, whether or not it reached the file, and after load().
    void sessionsChanged();

private:
    QString path;
    // The lists as the file last held them, and the changes not written since.
    QVector<SSHGroup> savedGroups;
    QVector<SSHSession> savedSessions;
    QVector<Change> unsaved;
    QVector<SSHGroup> groupList;
    QVector<SSHSession> sessionList;
};
