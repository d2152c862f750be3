#pragma once
// A listener that keeps what the grid model asks of its view.
#include "grid/grid_model.h"

#include <string>
#include <vector>

namespace vexlon::test {

class RecordingGridListener : public grid::GridListener {
public:
    std::vector<std::string> messages;
    std::vector<std::string> statuses;
    std::vector<bool> modifiedChanges;
    std::vector<int> colorBoxEntries;
    void GridMessage(const std::string& text) override { messages.push_back(text); }
    void GridStatus(const std::string& text) override { statuses.push_back(text); }
    void GridModifiedChange(bool m) override { modifiedChanges.push_back(m); }
    void GridColorBoxShow(int entry) override { colorBoxEntries.push_back(entry); }
};

// Content pixel at the centre of a cell.
inline grid::PixelPoint CentreOf(const grid::GridModel& g, int col, int row) {
    return g.Geometry().Centre(col, row);
}

// A left click on a cell: mouse down, the base grid's selection, mouse up.
inline void Click(grid::GridModel& g, int col, int row) {
    auto p = CentreOf(g, col, row);
    g.MouseDown(grid::MouseButton::Left, p.x, p.y);
    g.ClickCell(p.x, p.y);
    g.MouseUp(grid::MouseButton::Left);
}

// A left drag from one cell to another.
inline void Drag(grid::GridModel& g, int c1, int r1, int c2, int r2) {
    auto p = CentreOf(g, c1, r1);
    g.MouseDown(grid::MouseButton::Left, p.x, p.y);
    g.ClickCell(p.x, p.y);
    // Pass through every cell on the way, as a real mouse would.
    int steps = std::max(std::abs(c2 - c1), std::abs(r2 - r1));
    for (int s = 1; s <= steps; ++s) {
        auto q = CentreOf(g, c1 + (c2 - c1) * s / steps, r1 + (r2 - r1) * s / steps);
        g.MouseMove(q.x, q.y);
    }
    g.MouseUp(grid::MouseButton::Left);
}

// A double click at a cell: the first click, then the second press that
// the window reports as a double click.
inline grid::ShowRequest DoubleClick(grid::GridModel& g, int x, int y) {
    g.MouseDown(grid::MouseButton::Left, x, y);
    g.ClickCell(x, y);
    g.MouseUp(grid::MouseButton::Left);
    g.MouseDown(grid::MouseButton::Left, x, y);
    auto r = g.DblClick();
    g.MouseUp(grid::MouseButton::Left);
    return r;
}

} // namespace vexlon::test
