/*
 * Sends synthetic left-button mouse events straight to the structure grid's viewport at the
 * centres of cells, so the tests drive clicks, drags and double clicks through the grid's own
 * mouse handlers. Each helper builds on mouse(), which delivers the event at once with sendEvent
 * rather than posting it, so the grid has reacted before the helper returns.
 */
#pragma once
// Mouse input on the structure grid, as the window receives it, for the
// window tests (answers to modal dialogs: window_fixture.h).
#include "grid/widgets/gramol_grid.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cstdlib>

namespace vexlon::test {

using grid::TGramolGrid;

inline QWidget* vp(TGramolGrid* g) { return g->viewport(); }
inline QPoint centre(TGramolGrid* g, int c, int r) { return g->CellRect(c, r).center(); }

inline void mouse(TGramolGrid* g, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The event carries both the viewport-local position and its global mapping, and never a
    // keyboard modifier.
    QMouseEvent e(type, QPointF(pos), QPointF(vp(g)->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(vp(g), &e);
}

inline void press(TGramolGrid* g, int c, int r) { mouse(g, QEvent::MouseButtonPress, centre(g, c, r), Qt::LeftButton, Qt::LeftButton); }
inline void release(TGramolGrid* g, int c, int r) { mouse(g, QEvent::MouseButtonRelease, centre(g, c, r), Qt::LeftButton, Qt::NoButton); }
inline void click(TGramolGrid* g, int c, int r) {
    press(g, c, r);
    release(g, c, r);
}

// A drag that passes over every cell on the way.
inline void drag(TGramolGrid* g, int c1, int r1, int c2, int r2) {
    press(g, c1, r1);
    // The step count is the longer side of the move, so each column or row in between gets one
    // move event. From (0,0) to (3,1) there are 3 steps, and truncating division gives cells
    // (1,0), (2,0) and (3,1). Pressing and releasing on the same cell gives 0 steps, so the loop
    // is skipped and nothing is divided by zero.
    const int steps = std::max(std::abs(c2 - c1), std::abs(r2 - r1));
    // Moves report no changing button but the left button held, as Qt does while dragging.
    for (int s = 1; s <= steps; ++s)
        mouse(g, QEvent::MouseMove, centre(g, c1 + (c2 - c1) * s / steps, r1 + (r2 - r1) * s / steps), Qt::NoButton,
              Qt::LeftButton);
    release(g, c2, r2);
}

// Press, release, double-click, release is the order in which Qt delivers a real double click, so
// handlers that count on the first press still see it.
inline void doubleClick(TGramolGrid* g, QPoint pos) {
    mouse(g, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    mouse(g, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    mouse(g, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    mouse(g, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

} // namespace vexlon::test
