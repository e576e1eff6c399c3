// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include "workspace/workspacestate.h"

// The panes in a near-square grid, in reading order: as many columns as the square root
// rounded up, rows one above the other, each row's panes side by side and of equal width
// (5 panes: a row of 3 over a row of 2). One pane is just that pane; none is an empty layout.
WorkspaceState::Layout paneGrid(const QVector<WorkspaceState::Pane> &panes);
