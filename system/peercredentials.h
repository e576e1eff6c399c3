// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

// Who is at the other end of a connected Unix socket, in the kernel's own words. Free of Qt,
// so kelvora-askpass uses it too.
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace PeerCredentials {

// True when the process at the other end of `fd` runs as this process's user; its pid goes to
// `pid` when asked for.
inline bool isSameUser(int fd, pid_t *pid = nullptr)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid())
        return false;
    if (pid)
        *pid = peer.pid;
    return true;
}

} // namespace PeerCredentials
