// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "panegrid.h"

#include <cmath>

namespace {

// Equal sizes: a splitter shares its space by their ratio.
constexpr int equalShare = 100;

WorkspaceState::Layout split(Qt::Orientation orientation, std::vector<WorkspaceState::Layout> parts)
{
    if (parts.size() == 1)
        return parts.front();
    WorkspaceState::Layout layout;
    layout.orientation = orientation;
    layout.sizes = QVector<int>(int(parts.size()), equalShare);
    layout.parts = std::move(parts);
    return layout;
}

} // namespace

WorkspaceState::Layout paneGrid(const QVector<WorkspaceState::Pane> &panes)
{
    const int count = panes.size();
    if (count == 0)
        return WorkspaceState::Layout();
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    std::vector<WorkspaceState::Layout> lines;
    int next = 0;
    for (int row = 0; row < rows; ++row) {
        // The rows differ by one pane at most, the fuller ones first.
        const int inRow = count / rows + (row < count % rows ? 1 : 0);
        std::vector<WorkspaceState::Layout> cells;
        for (int i = 0; i < inRow; ++i) {
            WorkspaceState::Layout cell;
            cell.pane = panes.at(next++);
            cells.push_back(cell);
        }
        lines.push_back(split(Qt::Horizontal, std::move(cells)));
    }
    return split(Qt::Vertical, std::move(lines));
}
