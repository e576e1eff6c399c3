// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

class SessionTabManager;

// Reads and writes session.json, the open tabs of the last run. Holds no state.
class WorkspaceStore
{
};
