// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsessionstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/jsonfile.h"
#include "settings/settings.h"
#include "ssh/sshsessionjson.h"

using SSHSessionJson::readLists;
using SSHSessionJson::writeLists;

namespace {

// Converts groups and sessions to and from JSON and keeps the store's lists in step with one file.
// Reading goes from the root object through readLists to one record at a time, with defaults where
// a type is wrong; writing goes back through writeLists and toJson. The editing methods wrap their
// work in a Change and pass it to apply(), which runs it on freshly read lists and then announces
// the result. The saved lists mirror the file, `unsaved` queues what it lacks, and the getters
// read the two combined.
QString text(const QJsonObject &object, const char *key)
{
    // A missing key, a null and a number all read as the empty string, so callers cannot tell them
    // apart.
    return object.value(QLatin1String(key)).toString();
}

// A whole number from 0 (ssh's default) to 65535; anything else gives 22.
int port(const QJsonObject &object)
{
    // A port stored as a string is not converted: "2222" in quotes reads as 22, like a missing
    // key.
    const QJsonValue value = object.value(QLatin1String("port"));
    if (!value.isDouble())
        return 22;
    const double number = value.toDouble();
    // 22.5 differs from its floor and 65536 is out of range, so both give 22, while 0 passes. The
    // cast below therefore sees whole numbers that fit an int.
    if (std::floor(number) != number || number < 0 || number > 65535)
        return 22;
    return static_cast<int>(number);
}

// The strings of a JSON array; anything else in it, or a value that is no array, is ignored.
QStringList textList(const QJsonObject &object, const char *key)
{
    QStringList list;
    for (const QJsonValue &value : object.value(QLatin1String(key)).toArray()) {
        if (value.isString())
            list << value.toString();
    }
    return list;
}

// A number of seconds, 1 and up; anything else gives 0, "not set".
int seconds(const QJsonObject &object, const char *key)
{
    const double number = object.value(QLatin1String(key)).toDouble(0);
    // Tested before the cast, because converting a double that int cannot hold is undefined. A
    // missing key arrives as 0 and 1.5 fails the floor test, so both end as 0; 30 stays 30.
    if (std::floor(number) != number || number < 1 || number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(number);
}

bool flag(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toBool(false);
}

// The values that reach ssh, under the same keys in a session record and in its "imported"
// object.
SSHConnectValues connectValuesFromJson(const QJsonObject &object)
{
    SSHConnectValues values;
    values.host = text(object, "host");
    values.port = port(object);
    values.username = text(object, "username");
    values.identityFile = text(object, "identity_file");
    values.startupCommand = text(object, "startup_command");
    values.jumpHosts = textList(object, "jump_hosts");
    values.localForwards = textList(object, "local_forwards");
    values.remoteForwards = textList(object, "remote_forwards");
    values.dynamicForwards = textList(object, "dynamic_forwards");
    values.forwardAgent = flag(object, "forward_agent");
    values.identitiesOnly = flag(object, "identities_only");
    values.connectTimeout = seconds(object, "connect_timeout");
    values.serverAliveInterval = seconds(object, "server_alive_interval");
    return values;
}

// The route and ssh option keys are written only when set, so that older readers see nothing
// new; the texts too in the "imported" object, while a session record always has them.
enum class EmptyTexts { Written, Left };

// Host and port are written whatever `emptyTexts` says; the choice covers just the three texts
// below.
QJsonObject toJson(const SSHConnectValues &values, EmptyTexts emptyTexts)
{
    QJsonObject object{{QStringLiteral("host"), values.host}, {QStringLiteral("port"), values.port}};
    const std::pair<const char *, const QString &> texts[] = {{"username", values.username},
                                                              {"identity_file", values.identityFile},
                                                              {"startup_command", values.startupCommand}};
    for (const auto &entry : texts) {
        if (emptyTexts == EmptyTexts::Written || !entry.second.isEmpty())
            object.insert(QLatin1String(entry.first), entry.second);
    }
    const std::pair<const char *, const QStringList &> lists[] = {
        {"jump_hosts", values.jumpHosts},
        {"local_forwards", values.localForwards},
        {"remote_forwards", values.remoteForwards},
        {"dynamic_forwards", values.dynamicForwards}};
    for (const auto &list : lists) {
        if (!list.second.isEmpty())
            object.insert(QLatin1String(list.first), QJsonArray::fromStringList(list.second));
    }
    // From here on false and 0 are left out. That loses nothing, since flag() and seconds() return
    // those same values for a missing key.
    if (values.forwardAgent)
        object.insert(QStringLiteral("forward_agent"), true);
    if (values.identitiesOnly)
        object.insert(QStringLiteral("identities_only"), true);
    if (values.connectTimeout > 0)
        object.insert(QStringLiteral("connect_timeout"), values.connectTimeout);
    if (values.serverAliveInterval > 0)
        object.insert(QStringLiteral("server_alive_interval"), values.serverAliveInterval);
    return object;
}

SSHGroup groupFromJson(const QJsonObject &object)
{
    SSHGroup group;
    group.id = text(object, "id");
    group.name = text(object, "name");
    group.color = text(object, "color");
    const QJsonValue expanded = object.value(QLatin1String("expanded"));
    // A group without the key starts open; it takes a real JSON false to close it.
    group.expanded = expanded.isBool() ? expanded.toBool() : true;
    return group;
}

SSHSession sessionFromJson(const QJsonObject &object)
{
    SSHSession session;
    // Assigns the connection part of the session in one go, with the same reader the "imported"
    // object uses. The lines below fill in what belongs to the session alone.
    static_cast<SSHConnectValues &>(session) = connectValuesFromJson(object);
    session.id = text(object, "id");
    session.groupId = text(object, "group_id");
    session.name = text(object, "name");
    session.authMethod = text(object, "auth_method");
    session.color = text(object, "color");
    session.terminalTheme = text(object, "terminal_theme");
    // Values this version does not know read as "not set"; the options' lines are kept as
    // they are and checked when ssh starts.
    const QString x11 = text(object, "x11_forwarding");
    // The comparison is case-sensitive, so "Trusted" reads as Off, just as a missing key does.
    session.x11Forwarding = x11 == QLatin1String("trusted")     ? SSHSession::X11Forwarding::Trusted
                            : x11 == QLatin1String("untrusted") ? SSHSession::X11Forwarding::Untrusted
                                                                : SSHSession::X11Forwarding::Off;
    session.addKeysToAgent = text(object, "add_keys_to_agent");
    session.extraOptions = textList(object, "ssh_options");
    session.logOutput = flag(object, "log_output");
    // An alias without the values it was imported with cannot tell what the user changed.
    const QJsonValue imported = object.value(QLatin1String("imported"));
    // An empty object still counts: the alias is kept, and the imported values become empty texts
    // with port 22.
    if (imported.isObject()) {
        session.sshAlias = text(object, "ssh_alias");
        session.imported = connectValuesFromJson(imported.toObject());
    }
    return session;
}

QJsonObject toJson(const SSHGroup &group)
{
    return QJsonObject{{QStringLiteral("id"), group.id},
                       {QStringLiteral("name"), group.name},
                       {QStringLiteral("color"), group.color},
                       {QStringLiteral("expanded"), group.expanded}};
}

QJsonObject toJson(const SSHSession &session)
{
    // Only sessions that use them carry the route, option and alias keys; older readers
    // ignore them.
    QJsonObject object = toJson(session.connectValues(), EmptyTexts::Written);
    object.insert(QStringLiteral("id"), session.id);
    object.insert(QStringLiteral("group_id"), session.groupId);
    object.insert(QStringLiteral("name"), session.name);
    object.insert(QStringLiteral("auth_method"), session.authMethod);
    object.insert(QStringLiteral("color"), session.color);
    // The alias and its imported values are written as a pair, because sessionFromJson() drops an
    // alias that comes without them. With no alias, the imported values are not stored.
    if (!session.sshAlias.isEmpty()) {
        object.insert(QStringLiteral("ssh_alias"), session.sshAlias);
        object.insert(QStringLiteral("imported"), toJson(session.imported, EmptyTexts::Left));
    }
    if (!session.terminalTheme.isEmpty())
        object.insert(QStringLiteral("terminal_theme"), session.terminalTheme);
    if (session.x11Forwarding != SSHSession::X11Forwarding::Off)
        object.insert(QStringLiteral("x11_forwarding"),
                      session.x11Forwarding == SSHSession::X11Forwarding::Trusted
                          ? QStringLiteral("trusted")
                          : QStringLiteral("untrusted"));
    if (!session.addKeysToAgent.isEmpty())
        object.insert(QStringLiteral("add_keys_to_agent"), session.addKeysToAgent);
    if (!session.extraOptions.isEmpty())
        object.insert(QStringLiteral("ssh_options"), QJsonArray::fromStringList(session.extraOptions));
    if (session.logOutput)
        object.insert(QStringLiteral("log_output"), true);
    return object;
}

} // namespace

void SSHSessionJson::readLists(const QJsonObject &root, QVector<SSHGroup> &groups,
                               QVector<SSHSession> &sessions)
{
    const QJsonArray groupArray = root.value(QLatin1String("groups")).toArray();
    // Old content goes even when the key is missing, so the caller's lists never mix two reads.
    groups.clear();
    groups.reserve(groupArray.size());
    // An entry that is no object becomes a default record instead of being skipped, so the list is
    // as long as the array.
    for (const QJsonValue &value : groupArray)
        groups.append(groupFromJson(value.toObject()));

    const QJsonArray sessionArray = root.value(QLatin1String("sessions")).toArray();
    sessions.clear();
    sessions.reserve(sessionArray.size());
    for (const QJsonValue &value : sessionArray)
        sessions.append(sessionFromJson(value.toObject()));
}

void SSHSessionJson::writeLists(QJsonObject &root, const QVector<SSHGroup> &groups,
                                const QVector<SSHSession> &sessions)
{
    QJsonArray groupArray;
    for (const SSHGroup &group : groups)
        groupArray.append(toJson(group));
    QJsonArray sessionArray;
    for (const SSHSession &session : sessions)
        sessionArray.append(toJson(session));
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("groups"), groupArray);
    root.insert(QStringLiteral("sessions"), sessionArray);
}

namespace {

// Works for groups and sessions alike, as it needs nothing but an `id` member. When ids repeat,
// the first record wins; -1 means there is none.
template <typename Record> int indexOfId(const QVector<Record> &records, const QString &id)
{
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

// The sessionsChanged that load() emits from here reaches nobody, since nothing can be connected
// yet. Users must read the lists themselves once after construction.
SSHSessionStore::SSHSessionStore(const QString &path, QObject *parent)
    : QObject(parent),
      path(path.isEmpty() ? Settings::configDir() + QStringLiteral("/ssh_sessions.json") : path)
{
    load();
}

void SSHSessionStore::load()
{
    // Cleared first, so a file that cannot be read leaves empty lists rather than the previous
    // ones.
    savedGroups.clear();
    savedSessions.clear();
    const JsonFile::ReadResult file = JsonFile::read(path);
    if (file.status == JsonFile::Status::Ok)
        readLists(file.object, savedGroups, savedSessions);
    groupList = savedGroups;
    sessionList = savedSessions;
    // Changes still waiting are replayed on the working copies, so a reload does not undo them.
    // They stay queued and the saved lists stay untouched, because nothing was written here.
    for (const Change &change : qAsConst(unsaved))
        change(groupList, sessionList);
    emit sessionsChanged();
}

// Say the file holds A and adding B fails to write: the saved list stays A, `unsaved` holds "add
// B" and the list in memory is A, B. If another instance then adds X, adding C here reads A, X,
// replays B and C, writes A, X, B, C and empties the queue.
void SSHSessionStore::apply(const Change &change)
{
    // Every change no write has reached the file with yet is applied again to what the file
    // holds now, so a failed write loses nothing and the next one that works saves it all.
    unsaved.append(change);
    // Built from the saved lists, not from groupList and sessionList: those already contain the
    // queued changes, and replaying an "add" on them would store the record twice.
    QJsonObject base;
    writeLists(base, savedGroups, savedSessions);
    QVector<SSHGroup> groups;
    QVector<SSHSession> sessions;
    bool written = false;
    JsonFile::modify(
        path, base,
        [&](QJsonObject &root) {
            readLists(root, groups, sessions);
            // Taken before the changes run, so that after a failed write these lists still
            // describe the file and can serve as the next base.
            savedGroups = groups;
            savedSessions = sessions;
            for (const Change &pending : qAsConst(unsaved))
                pending(groups, sessions);
            writeLists(root, groups, sessions);
        },
        &written);
    if (written) {
        unsaved.clear();
        // After a write the file holds the changed lists, so they become the saved ones. These
        // copies must precede the moves below, which empty the sources.
        savedGroups = groups;
        savedSessions = sessions;
    }
    groupList = std::move(groups);
    sessionList = std::move(sessions);
    emit sessionsChanged();
}

void SSHSessionStore::save()
{
    // Our lists replace the file's, but still under the lock and with a malformed file kept aside.
    const QVector<SSHGroup> groups = groupList;
    const QVector<SSHSession> sessions = sessionList;
    // Ignores the lists it is given and replaces them. Changes queued earlier are not lost,
    // because groupList and sessionList already include them.
    apply([groups, sessions](QVector<SSHGroup> &g, QVector<SSHSession> &s) {
        g = groups;
        s = sessions;
    });
}

SSHGroup SSHSessionStore::group(const QString &id) const
{
    const int i = indexOfId(groupList, id);
    return i < 0 ? SSHGroup() : groupList.at(i);
}

SSHSession SSHSessionStore::session(const QString &id) const
{
    const int i = indexOfId(sessionList, id);
    return i < 0 ? SSHSession() : sessionList.at(i);
}

QVector<SSHSession> SSHSessionStore::sessionsInGroup(const QString &groupId) const
{
    QVector<SSHSession> result;
    for (const SSHSession &session : sessionList) {
        if (session.groupId == groupId)
            result.append(session);
    }
    return result;
}

QVector<SSHSession> SSHSessionStore::ungroupedSessions() const
{
    // A null QString compares equal to an empty one, so this finds sessions with an empty group
    // id, but not those whose group no longer exists.
    return sessionsInGroup(QString());
}

void SSHSessionStore::addGroup(const SSHGroup &group)
{
    SSHGroup copy = group;
    // The id is made before the change is queued and is captured with it, so a replay adds the
    // group under the same id.
    if (copy.id.isEmpty())
        copy.id = generateId(QStringLiteral("g"));
    apply([copy](QVector<SSHGroup> &groups, QVector<SSHSession> &) { groups.append(copy); });
}

void SSHSessionStore::updateGroup(const SSHGroup &group)
{
    // An unknown id ends here: nothing is queued or written, and no signal goes out.
    if (indexOfId(groupList, group.id) < 0)
        return;
    apply([group](QVector<SSHGroup> &groups, QVector<SSHSession> &) {
        // Another instance may have removed it meanwhile; then there is nothing to update.
        const int i = indexOfId(groups, group.id);
        // The whole record is replaced, so callers should start from a current copy of the group.
        if (i >= 0)
            groups[i] = group;
    });
}

void SSHSessionStore::removeGroup(const QString &id)
{
    apply([id](QVector<SSHGroup> &groups, QVector<SSHSession> &sessions) {
        // Done in the same change as the removal, so no session is written still pointing at the
        // removed group; the sidebar would not show such a session.
        for (SSHSession &session : sessions) {
            if (session.groupId == id)
                session.groupId.clear();
        }
        // Takes out every group with this id, whereas updateGroup() changes the first one.
        groups.erase(std::remove_if(groups.begin(), groups.end(),
                                    [&id](const SSHGroup &group) { return group.id == id; }),
                     groups.end());
    });
}

QString SSHSessionStore::addSession(const SSHSession &session)
{
    SSHSession copy = session;
    if (copy.id.isEmpty())
        copy.id = generateId(QStringLiteral("s"));
    apply([copy](QVector<SSHGroup> &, QVector<SSHSession> &sessions) { sessions.append(copy); });
    // Returned even if the write failed, since the session is then in memory and its change is
    // queued.
    return copy.id;
}

void SSHSessionStore::addSessions(const QVector<SSHSession> &added)
{
    if (added.isEmpty())
        return;
    QVector<SSHSession> copies = added;
    // The ids go into the copies, so the caller's sessions keep their empty ones.
    for (SSHSession &copy : copies) {
        if (copy.id.isEmpty())
            copy.id = generateId(QStringLiteral("s"));
    }
    apply([copies](QVector<SSHGroup> &, QVector<SSHSession> &sessions) { sessions += copies; });
}

void SSHSessionStore::updateSession(const SSHSession &session)
{
    if (indexOfId(sessionList, session.id) < 0)
        return;
    apply([session](QVector<SSHGroup> &, QVector<SSHSession> &sessions) {
        // Searched for again because these lists come fresh from the file, where the position may
        // differ from that in sessionList or the session may be gone.
        const int i = indexOfId(sessions, session.id);
        if (i >= 0)
            sessions[i] = session;
    });
}

void SSHSessionStore::removeSession(const QString &id)
{
    apply([id](QVector<SSHGroup> &, QVector<SSHSession> &sessions) {
        // Unlike an update there is no check beforehand: an unknown id removes nothing, but the
        // file is still written and the signal sent.
        sessions.erase(std::remove_if(sessions.begin(), sessions.end(),
                                      [&id](const SSHSession &session) { return session.id == id; }),
                       sessions.end());
    });
}

void SSHSessionStore::moveSession(const QString &id, const QString &groupId)
{
    if (indexOfId(sessionList, id) < 0)
        return;
    // By value: a change that could not be written is kept and replayed long after this returns.
    apply([id, groupId](QVector<SSHGroup> &, QVector<SSHSession> &sessions) {
        const int i = indexOfId(sessions, id);
        // The session keeps its position in the list; placeSession() is the one that also
        // reorders.
        if (i >= 0)
            sessions[i].groupId = groupId;
    });
}

namespace {

// Takes the record with `id` out and puts it back before the one with `beforeId`, or last.
template <typename Record>
void placeBefore(QVector<Record> &records, const QString &id, const QString &beforeId,
                 const std::function<void(Record &)> &edit)
{
    const int from = indexOfId(records, id);
    if (from < 0)
        return;
    // Taken out before the target is looked up, so that index fits the shortened list. Moving a
    // before c in a, b, c leaves b, c, finds c at 1 and gives b, a, c.
    Record record = records.takeAt(from);
    // placeGroup() passes no edit, and calling an empty std::function would throw.
    if (edit)
        edit(record);
    // Before itself is where it was.
    const int to = beforeId == id ? from : beforeId.isEmpty() ? -1 : indexOfId(records, beforeId);
    // An empty or unknown `beforeId` arrives as -1 and means last. A record placed before itself
    // needs its old index, as a search would no longer find it.
    records.insert(to < 0 ? records.size() : to, record);
}

} // namespace

void SSHSessionStore::placeSession(const QString &id, const QString &groupId, const QString &beforeId)
{
    if (indexOfId(sessionList, id) < 0)
        return;
    apply([id, groupId, beforeId](QVector<SSHGroup> &, QVector<SSHSession> &sessions) {
        // The record type is spelled out because it cannot be deduced through a lambda passed as a
        // std::function. Capturing `groupId` by reference is fine here, as the edit runs before
        // placeBefore() returns.
        placeBefore<SSHSession>(sessions, id, beforeId, [&groupId](SSHSession &s) { s.groupId = groupId; });
    });
}

void SSHSessionStore::placeGroup(const QString &id, const QString &beforeId)
{
    if (indexOfId(groupList, id) < 0)
        return;
    apply([id, beforeId](QVector<SSHGroup> &groups, QVector<SSHSession> &) {
        placeBefore<SSHGroup>(groups, id, beforeId, nullptr);
    });
}

QVector<SSHSession> SSHSessionStore::withoutStored(const QVector<SSHSession> &candidates) const
{
    // Hashed, so importing thousands of hosts against thousands of sessions stays linear.
    const auto key = [](const SSHSession &session) {
        // The null characters keep the parts apart: without them host "h1" with port 22 and host
        // "h" with port 122 would both begin "h122".
        return session.host + QChar(0) + QString::number(session.port) + QChar(0) + session.username;
    };
    QSet<QString> stored;
    stored.reserve(sessionList.size());
    for (const SSHSession &session : sessionList)
        stored.insert(key(session));
    QVector<SSHSession> result;
    // Candidates are compared with the store, not with one another, so two equal ones both remain,
    // in their original order.
    for (const SSHSession &candidate : candidates) {
        if (!stored.contains(key(candidate)))
            result.append(candidate);
    }
    return result;
}
