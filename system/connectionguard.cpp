// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "system/connectionguard.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

#include "system/peercredentials.h"

ConnectionGuard::Next ConnectionGuard::next(int listener, QSocketNotifier *notifier)
{
    Next result;
    int fd;
    do
        fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // The connection stays queued and the notifier would fire at once again: a core at
        // full load while nothing is served. A moment later a descriptor may be free.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            notifier->setEnabled(false);
            QTimer::singleShot(pauseMs, notifier, [notifier] { notifier->setEnabled(true); });
        }
        return result;
    }
    result.fd = fd;
    if (!PeerCredentials::isSameUser(fd, &result.pid)) {
        ::close(fd);
        result.verdict = Verdict::OtherUser;
        return result;
    }
    int &peerCount = byPeer[result.pid];
    if (open >= total || peerCount >= perPeer) {
        if (peerCount == 0)
            byPeer.remove(result.pid);
        ::close(fd);
        result.verdict = Verdict::TooMany;
        return result;
    }
    ++peerCount;
    ++open;
    result.verdict = Verdict::Admitted;
    return result;
}

void ConnectionGuard::release(pid_t pid)
{
    auto it = byPeer.find(pid);
    if (it == byPeer.end())
        return;
    --open;
    if (--it.value() <= 0)
        byPeer.erase(it);
}
