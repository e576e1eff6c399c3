// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

// The private folder (0700, ours) where the sockets of the master connections that panes share
// live, made when first asked for. The masters end with this object: each is told to exit and
// the folder goes, so no socket outlives the program.
class SharedConnections
{
public:
    SharedConnections() = default;
    ~SharedConnections();
    SharedConnections(const SharedConnections &) = delete;
    SharedConnections &operator=(const SharedConnections &) = delete;

    // The folder, made anew when it was removed; empty when no private folder short enough for
    // a socket can be had, and sharing is off.
    QString folder();
    // Ends every master in the folder and removes it.
    void closeAll();

private:
    QString path;
};
