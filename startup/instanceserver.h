// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include <sys/types.h>

#include "startup/instanceprotocol.h"
#include "system/connectionguard.h"

class QSocketNotifier;

// The running Kelvora's end of the instance socket: a local (AF_UNIX) socket that takes one
// request per connection from a process of the same user, hands it to the handler and writes
// the handler's reply back. Peers of another user, malformed or oversized frames, and
// connections that stall are dropped without an answer.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<InstanceReply(const InstanceRequest &)>;

    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    // Listens at `path`, replacing whatever is there: the caller has found that nothing
    // answers on it. False when the socket cannot be made.
    bool listen(const QString &path);
    QString path() const { return socketPath; }
    // Called for every well-formed request of this user; what it returns is the reply.
    void setHandler(Handler handler) { this->handler = std::move(handler); }

    // How long a connection may take to send its request.
    static constexpr int requestTimeoutMs = 5000;
    // Connections served at once, in all and from one process; more are closed at once.
    static constexpr int maxConnections = 8;
    static constexpr int maxPerPeer = 2;

signals:
    // A connection closed without an answer, and why.
    void dropped(const QString &reason);

private:
    struct Connection;

    void acceptConnections();
    void readFrom(Connection *connection);
    void drop(Connection *connection, const QString &reason);
    void finish(Connection *connection);

    int listener = -1;
    QSocketNotifier *notifier = nullptr;
    QString socketPath;
    // The socket file's identity, so a later Kelvora that took the path over keeps its socket.
    dev_t socketDevice = 0;
    ino_t socketInode = 0;
    Handler handler;
    QList<Connection *> connections;
    ConnectionGuard guard{maxConnections, maxPerPeer};
};
