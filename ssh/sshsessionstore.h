// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

#include "ssh/sshsession.h"

// The groups and sessions read from an exported file.
struct SSHSessionExport
{
    QVector<SSHGroup> groups;
    QVector<SSHSession> sessions;
};

// Something an import does not offer, and why ("already saved as 'alpha'").
struct SSHImportLeftOut
{
    QString name;
    QString reason;
};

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

    // Writes every group and session, in the store's own format, to `path`: atomically and
    // readable by the owner only. False, with `error` set, when it could not be written.
    bool exportTo(const QString &path, QString *error) const;
    // Reads a file written by exportTo() (the store's own file reads too). False, with
    // `error` set, when it is not one.
    static bool readExport(const QString &path, SSHSessionExport *content, QString *error);
    // The exported sessions worth offering: those with a host that the store does not hold yet.
    QVector<SSHSession> importCandidates(const SSHSessionExport &content) const;
    // Adds the chosen exported sessions with their groups, as one change. A stored group of the
    // same name takes a session in; other groups are added as exported, and so are exported
    // groups without sessions. Ids the store already holds are replaced by new ones.
    void importSessions(const SSHSessionExport &content, const QVector<SSHSession> &chosen);

    // Candidates from an OpenSSH client configuration (empty path: ~/.ssh/config): a session
    // for every Host alias, connecting through it, unless a stored session of that name already
    // runs the same thing. What is not offered, and why, goes to `leftOut`.
    QVector<SSHSession> importFromSSHConfig(const QString &path,
                                            QVector<SSHImportLeftOut> *leftOut = nullptr) const;
    // Candidates from Remmina profiles (empty directory: the two usual ones) that the store
    // does not hold yet.
    QVector<SSHSession> importFromRemmina(const QString &directory) const;

signals:
    // The lists changed: after every change, whether or not it reached the file, and after load().
    void sessionsChanged();

private:
    using Change = std::function<void(QVector<SSHGroup> &, QVector<SSHSession> &)>;
    // Applies `change`, after every earlier change that could not be written, to the file's
    // lists (or to the last ones it held when it is unusable), writes them and takes them as
    // our own. A change that is not written is kept for the next one, so it must hold copies
    // of what it uses, never references to the caller's arguments.
    void apply(const Change &change);
    // Leaves out candidates whose host, port and user a stored session already has.
    QVector<SSHSession> withoutStored(const QVector<SSHSession> &candidates) const;

    QString path;
    // The lists as the file last held them, and the changes not written since.
    QVector<SSHGroup> savedGroups;
    QVector<SSHSession> savedSessions;
    QVector<Change> unsaved;
    QVector<SSHGroup> groupList;
    QVector<SSHSession> sessionList;
};
