// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QHash>

#include <sys/types.h>

class QSocketNotifier;

// What a listening socket of ours admits, so that no local process can exhaust it: only peers
// of this user, a few connections per peer process and a small number in all. When the
// process (or the system) is out of descriptors, the listener pauses for a moment instead of
// being woken again and again by a connection it cannot take.
class ConnectionGuard
{
public:
    ConnectionGuard(int total, int perPeer) : total(total), perPeer(perPeer) {}

    enum class Verdict {
        None,      // nothing (more) waiting, or the listener pauses
        Admitted,  // `fd` and `pid` are the new connection's; release(pid) when it closes
        OtherUser, // closed: a process of another user
        TooMany,   // closed: the peer, or everyone together, has enough connections open
    };
    struct Next
    {
        Verdict verdict = Verdict::None;
        int fd = -1;
        pid_t pid = 0;
    };
    // The next connection waiting on `listener`, whose `notifier` is turned off for
    // pauseMs when no descriptor is left to accept it with.
    Next next(int listener, QSocketNotifier *notifier);
    // A connection admitted for `pid` has been closed.
    void release(pid_t pid);

    int openConnections() const { return open; }

    static constexpr int pauseMs = 250;

private:
    int total;
    int perPeer;
    int open = 0;
    QHash<pid_t, int> byPeer;
};
