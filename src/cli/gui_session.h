#pragma once
// Fonts and painting need a GUI application; without a display it runs
// offscreen. Qt's own notes about the session (no runtime folder and the
// like) are not a command's output and are dropped.
#include <QtGlobal>

#include <memory>

class QGuiApplication;

namespace vexlon::cli {

class GuiSession {
public:
    GuiSession();
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

private:
    int argc_ = 1;
    char name_[11] = "vexlon-cli";
    char* argv_[2] = {name_, nullptr};
    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QGuiApplication> app_;
};

} // namespace vexlon::cli
