// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include "workspace/workspacestate.h"

class SessionTabManager;

// The open tabs as session.json keeps them, and back: what a tab and each of its panes run,
// how the panes lie, which is focused, and the tab's name.
namespace WorkspaceTabs {

// The open tabs (see WorkspaceState).
WorkspaceState capture(const SessionTabManager &tabs);

// Opens the state's tabs after any open ones and makes its active tab current; a pane of a
// session deleted meanwhile comes back as a local shell in its folder. False (and nothing
// opened) when the state lists no tab.
bool restore(SessionTabManager &tabs, const WorkspaceState &state);

} // namespace WorkspaceTabs
