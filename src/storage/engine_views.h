#pragma once
// What the engine sees of the windows: the trace file, its display (the
// current pane's grid) and the answer grid on which offending atoms flash.
// The window program implements these; tools and tests record them.
#include "storage/picture.h"

#include <string>
#include <vector>

namespace vexlon::storage {

// The task adapter's trace file "GraMol.log".
class TraceLog {
public:
    virtual ~TraceLog() = default;
    virtual void Trace(const std::string& unit, const std::string& procedure, const std::string& data) = 0;
};

// The engine's display: the grid of the current pane. Coordinates are those
// of the engine's field; colours are palette indexes (0..16).
class EngineDisplay {
public:
    virtual ~EngineDisplay() = default;
    // Origin of the visible part of the field; items left of or above it are
    // not drawn.
    virtual int OriginX() const { return 0; }
    virtual int OriginY() const { return 0; }
    // The cell takes the colour and then the grid symbol (0 empties it); the
    // display is repainted at once.
    virtual void SetCell(int x, int y, int gridCode, int colorIndex) = 0;
    // Removes a line between two cells (either direction) if there is one.
    virtual void EraseLine(int x1, int y1, int x2, int y2) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, int colorIndex, int kind) = 0;
    virtual void Clear() = 0;
    // Places a picture without clearing, halving or freeing (the grid's
    // ShowPicture).
    virtual void ShowPicture(const storage::Picture& picture) = 0;
    // The engine's acknowledgement read after a message; nothing to wait
    // for in a window build.
    virtual void AcknowledgementRead() {}
};

// The answer grid as the engine's checks see it.
class EngineGrid {
public:
    virtual ~EngineGrid() = default;
    // Draws the cell in the palette colour and restores its old colour
    // later without redrawing.
    virtual void PostCellColor(int col, int row, int colorIndex) = 0;
};

// Recorders for tools and tests.
class RecordingTrace : public TraceLog {
public:
    std::vector<std::string> lines;
    void Trace(const std::string& unit, const std::string& procedure, const std::string& data) override {
        lines.push_back("Unit: " + unit + " Procedure: " + procedure + " Data: " + data);
    }
};

class RecordingDisplay : public EngineDisplay {
public:
    struct Event {
        enum Kind { Cell, Erase, Line, Cleared, Picture, Acknowledge } kind;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int code = 0;   // grid code of a cell, kind of a line
        int color = 0;
        storage::Picture picture;
    };
    std::vector<Event> events;
    int originX = 0, originY = 0;
    int OriginX() const override { return originX; }
    int OriginY() const override { return originY; }
    void SetCell(int x, int y, int gridCode, int colorIndex) override {
        events.push_back({Event::Cell, x, y, x, y, gridCode, colorIndex, {}});
    }
    void EraseLine(int x1, int y1, int x2, int y2) override { events.push_back({Event::Erase, x1, y1, x2, y2, 0, 0, {}}); }
    void DrawLine(int x1, int y1, int x2, int y2, int colorIndex, int kind) override {
        events.push_back({Event::Line, x1, y1, x2, y2, kind, colorIndex, {}});
    }
    void Clear() override { events.push_back({Event::Cleared, 0, 0, 0, 0, 0, 0, {}}); }
    void ShowPicture(const storage::Picture& picture) override {
        events.push_back({Event::Picture, 0, 0, 0, 0, 0, 0, picture});
    }
    void AcknowledgementRead() override { events.push_back({Event::Acknowledge, 0, 0, 0, 0, 0, 0, {}}); }
    // The cells set, in order, as (x, y, grid code, colour).
    std::vector<Event> cells() const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.kind == Event::Cell) out.push_back(e);
        return out;
    }
};

class RecordingGrid : public EngineGrid {
public:
    struct Flash {
        int col, row, color;
        bool operator==(const Flash& o) const { return col == o.col && row == o.row && color == o.color; }
    };
    std::vector<Flash> flashes;
    void PostCellColor(int col, int row, int colorIndex) override { flashes.push_back({col, row, colorIndex}); }
};

} // namespace vexlon::storage
