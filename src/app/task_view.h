#pragma once
// What the engine shows goes to these interfaces: the main window implements
// them with its panes, status bar, error log and answer grid; the
// command-line tool and the tests implement them without widgets. Texts are
// in the window code page (CP1251).
#include "dialog/run_view.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexlon::app {

using dialog::MediaView;
using dialog::ShownRecord;
using dialog::TaskPane;

class StatusBarView {
public:
    virtual ~StatusBarView() = default;
    // Panel 0 holds messages, panel 3 the mark.
    virtual void SetPanelText(int panel, const std::string& text) = 0;
    // The text of the bar's single-panel mode (never seen while the panels show).
    virtual void SetSimpleText(const std::string& text) = 0;
};

class ErrorLogView {
public:
    virtual ~ErrorLogView() = default;
    // `cell` is column + row * 256 of the symbol the message concerns.
    virtual void Add(const std::string& text, std::optional<int> cell) = 0;
    // Makes the log's panel visible.
    virtual void Reveal() = 0;
};

// The answer grid as the receiver of structure masks.
class MaskGridView {
public:
    virtual ~MaskGridView() = default;
    virtual void SetUseMask(bool on) = 0;
    virtual void LoadMask(const std::vector<uint8_t>& gridStream) = 0;
};

// Questions and information boxes to the user.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual bool AskYesNo(const std::string& question) = 0;
    virtual void Inform(const std::string& text) = 0;
};

} // namespace vexlon::app
