// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// session.json as found at start-up. Whatever it holds, reading gives one tab per element of
// "tabs" (each reopens as one tab), a current tab that is one of them or none, only usable
// typed destinations, and a state that is written and read back unchanged.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "workspace/workspacestate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size))).object();
    const WorkspaceState state = WorkspaceState::fromJson(root);
    if (state.tabs.size() != root.value(QStringLiteral("tabs")).toArray().size())
        __builtin_trap();
    if (state.activeIndex < -1 || state.activeIndex >= state.tabs.size())
        __builtin_trap();
    for (const WorkspaceState::Tab &tab : state.tabs) {
        const WorkspaceState::Destination &typed = tab.quickConnect;
        if (typed.host.isEmpty()) {
            if (!(typed == WorkspaceState::Destination()))
                __builtin_trap();
            continue;
        }
        if (!tab.sshSessionId.isEmpty() || typed.host != typed.host.trimmed() || typed.port < 1 ||
            typed.port > 65535)
            __builtin_trap();
    }
    const QByteArray written = QJsonDocument(state.toJson()).toJson();
    if (!(WorkspaceState::fromJson(QJsonDocument::fromJson(written).object()) == state))
        __builtin_trap();
    return 0;
}
