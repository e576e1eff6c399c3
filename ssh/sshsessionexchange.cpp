// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsessionexchange.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/jsonfile.h"
#include "ssh/sshroute.h"
#include "ssh/sshsessionjson.h"
#include "ssh/sshsessionstore.h"

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// `id` itself when it is free, else a new one; either way it is taken afterwards.
QString freeId(QSet<QString> &taken, const QString &id, const QString &prefix)
{
    QString result = id;
    while (result.isEmpty() || taken.contains(result))
        result = generateId(prefix);
    taken.insert(result);
    return result;
}

} // namespace

SSHSessionExchange::SSHSessionExchange(SSHSessionStore &store) : store(store) {}

bool SSHSessionExchange::exportTo(const QString &path, QString *error) const
{
    // The user may pick a name in a folder others can write, such as /tmp, where someone may
    // have put a link to a file of the user's (~/.bashrc) under that name. Nothing is written
    // through a link: one there now is refused, and the file is written beside it and renamed
    // into place, which replaces (or, in a sticky folder, fails on) a link planted meanwhile
    // instead of following it. QSaveFile would follow it, so it is not used here.
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    if (lstat(encoded.constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return fail(error, QStringLiteral("It is a symbolic link. Kelvora does not write through one; "
                                          "choose another name."));

    // Members of the file's root that this version does not know travel along.
    const JsonFile::ReadResult own = JsonFile::read(store.filePath());
    QJsonObject root = own.status == JsonFile::Status::Ok ? own.object : QJsonObject();
    SSHSessionJson::writeLists(root, store.groups(), store.sessions());

    // Made new, readable by the owner only: the file names hosts, users and key files.
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!file.open())
        return fail(error, file.errorString());
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (file.write(data) != data.size() || !file.flush())
        return fail(error, file.errorString());
    if (fsync(file.handle()) != 0 ||
        std::rename(QFile::encodeName(file.fileName()).constData(), encoded.constData()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    return true;
}

bool SSHSessionExchange::readExport(const QString &path, SSHSessionExport *content, QString *error)
{
    const JsonFile::ReadResult file = JsonFile::read(path);
    if (file.status == JsonFile::Status::Missing || file.status == JsonFile::Status::Unreadable)
        return fail(error, QStringLiteral("The file cannot be read."));
    const QJsonObject &root = file.object;
    const QJsonValue groups = root.value(QLatin1String("groups"));
    if (file.status != JsonFile::Status::Ok || !root.value(QLatin1String("version")).isDouble() ||
        !root.value(QLatin1String("sessions")).isArray() || !(groups.isUndefined() || groups.isArray()))
        return fail(error, QStringLiteral("The file is not a Kelvora sessions export."));
    SSHSessionExport result;
    SSHSessionJson::readLists(root, result.groups, result.sessions);
    if (content)
        *content = result;
    return true;
}

QVector<SSHSession> SSHSessionExchange::importCandidates(const SSHSessionExport &content,
                                                         QVector<SSHImportLeftOut> *leftOut) const
{
    QVector<SSHSession> usable;
    for (const SSHSession &session : content.sessions) {
        if (session.host.isEmpty())
            continue;
        const QString problem = SSHRoute::destinationError(session);
        if (problem.isEmpty())
            usable.append(session);
        else if (leftOut)
            leftOut->append({session.displayName(), problem});
    }
    return store.withoutStored(usable);
}

void SSHSessionExchange::importSessions(const SSHSessionExport &content, const QVector<SSHSession> &chosen)
{
    if (chosen.isEmpty())
        return;
    // By value: a change that could not be written is kept and replayed long after this returns.
    store.apply([content, chosen](QVector<SSHGroup> &groups, QVector<SSHSession> &sessions) {
        QSet<QString> groupIds, sessionIds;
        QHash<QString, QString> storedByName;
        for (const SSHGroup &group : groups) {
            groupIds.insert(group.id);
            if (!storedByName.contains(group.name))
                storedByName.insert(group.name, group.id);
        }
        for (const SSHSession &session : sessions)
            sessionIds.insert(session.id);
        QSet<QString> filled, wanted;
        for (const SSHSession &session : content.sessions)
            filled.insert(session.groupId);
        for (const SSHSession &session : chosen)
            wanted.insert(session.groupId);

        // Exported group id -> id in the store. Groups go in the exported order, so new ones
        // line up as they did where they came from.
        QHash<QString, QString> storedId;
        for (const SSHGroup &group : content.groups) {
            const bool empty = group.id.isEmpty() || !filled.contains(group.id);
            if (storedId.contains(group.id) || !(empty || wanted.contains(group.id)))
                continue;
            QString id = storedByName.value(group.name);
            if (id.isEmpty()) {
                SSHGroup added = group;
                added.id = freeId(groupIds, group.id, QStringLiteral("g"));
                groups.append(added);
                id = added.id;
            }
            // An empty id stands for "no group" in sessions, so it never maps to a group.
            if (!group.id.isEmpty())
                storedId.insert(group.id, id);
        }
        for (SSHSession session : chosen) {
            session.groupId = storedId.value(session.groupId);
            session.id = freeId(sessionIds, session.id, QStringLiteral("s"));
            sessions.append(session);
        }
    });
}
