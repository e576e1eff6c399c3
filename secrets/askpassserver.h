// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include "system/connectionguard.h"

class QSocketNotifier;
class QTimer;

// The private socket the askpass helper (kelvora-askpass) asks through. It lives in a folder
// of its own, mode 0700, under $XDG_RUNTIME_DIR when that is private, else in a fresh folder
// under the temporary directory; only processes of this user are heard. A request is the
// tab's token and ssh's prompt; the reply is one of the four below. Built on plain sockets,
// as the program does not link Qt's network module. A few connections per process and a small
// number in all are heard; one that has not said all it has to say within requestTimeoutMs is
// closed (waiting for the user's answer afterwards takes as long as the user does).
class AskpassServer : public QObject
{
    Q_OBJECT
public:
    explicit AskpassServer(QObject *parent = nullptr);
    // Closes every open request and removes the socket and its folder.
    ~AskpassServer() override;

    // Removes the folders of servers that are gone (a crash leaves folder and socket behind):
    // only this user's own private ones, and only where nothing answers on the socket.
    static void removeLeftovers();

    // Creates the folder and the socket once; false (with the reason) when it cannot.
    bool listen(QString *error = nullptr);
    QString socketPath() const { return path; }

    // Replies to request `id`: ssh gets `secret` as the answer.
    void answer(quint64 id, const QByteArray &secret);
    // The helper ends without an answer, as when the user cancels.
    void cancel(quint64 id);
    // The helper asks the user in the terminal itself, as ssh would have.
    void askInTerminal(quint64 id, bool echo);

signals:
    // `peerPid` is the helper's process, as the kernel tells it.
    void requestReceived(quint64 id, const QString &token, const QString &prompt, qint64 peerPid);

public:
    static constexpr int maxConnections = 32;
    static constexpr int maxPerPeer = 4;
    static constexpr int requestTimeoutMs = 5000;

private:
    struct Connection
    {
        int fd = -1;
        qint64 pid = 0;
        QSocketNotifier *notifier = nullptr;
        QTimer *deadline = nullptr;
        QByteArray input;
    };

    void acceptConnections();
    void readFrom(quint64 id);
    void reply(quint64 id, char code, const QByteArray &payload);
    void drop(quint64 id);

    QString folder;
    QString path;
    int listenFd = -1;
    QSocketNotifier *listenNotifier = nullptr;
    QHash<quint64, Connection> connections;
    quint64 nextId = 1;
    ConnectionGuard guard{maxConnections, maxPerPeer};
};
