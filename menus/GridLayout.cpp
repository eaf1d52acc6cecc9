/*
 * Measures the whole block from the number of cells, then sets each cell's centre relative to the
 * middle of the object.
 */
#include "menus/GridLayout.hpp"

#include <algorithm>
#include <vector>

namespace game {

void GridLayout::Arrange() {
    std::vector<engine::GameObject*> cells;
    for (auto* child : gameObject().children())
        if (!child->isDestroyed() && (includeInactive || child->activeSelf())) cells.push_back(child);
    if (cells.empty() || columns < 1) return;
    int count = static_cast<int>(cells.size());
    // With fewer cells than columns the width covers just the cells present, so two cells 250 wide
    // and 20 apart sit at x -135 and 135.
    int cols = std::min(columns, count);
    // Rounds up to count a part-filled last row: 9 cells in 4 columns make 3 rows.
    int rows = (count + columns - 1) / columns;
    float width = cols * cellSize.x + (cols - 1) * spacing.x;
    float height = rows * cellSize.y + (rows - 1) * spacing.y;
    for (int i = 0; i < count; ++i) {
        int r = i / columns, c = i % columns;
        cells[static_cast<std::size_t>(i)]->localPosition = {
            -width / 2 + cellSize.x / 2 + c * (cellSize.x + spacing.x),
            height / 2 - cellSize.y / 2 - r * (cellSize.y + spacing.y)};
    }
}

}  // namespace game
