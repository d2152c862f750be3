/*
 * RecordingView takes every view role that TTaskAdapter can be given, and wire connects all of
 * them, plus the two panes, to one adapter. Each call appends a line to log or to one of the panel
 * lists, with texts converted from CP1251 to UTF-8 so tests compare readable strings. AskYesNo
 * answers from a queue the test fills beforehand. Tests then compare the exact lines or use has to
 * look for a single one.
 */
#pragma once
// A view of the task adapter for tests: every call becomes one line of a log.
#include "app/task_adapter.h"
#include "app/task_view.h"
#include "storage/codepage.h"

#include <deque>
#include <string>
#include <vector>

namespace vexlon::test {

class RecordingView : public app::StatusBarView,
                      public app::ErrorLogView,
                      public app::MaskGridView,
                      public storage::EngineGrid,
                      public app::UserPrompts,
                      public app::MediaView {
public:
    // A task pane that writes lines starting with its own name, such as "conditions clear text",
    // into its owner's log, so the conditions and errors panes can be told apart.
    class Pane : public app::TaskPane {
    public:
        Pane(RecordingView& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
        void ClearText() override { owner_.log.push_back(name_ + " clear text"); }
        void ClearGrid() override { owner_.log.push_back(name_ + " clear grid"); }
        // Each stored line is converted to UTF-8 and appended after the record name with a single
        // space. The record name also goes to texts, so tests can check the order of shown texts
        // alone.
        void LoadText(const storage::TextLines& lines, const app::ShownRecord& r) override {
            std::string s = name_ + " text " + r.name + ":";
            for (const auto& l : lines) s += " " + storage::Cp1251ToUtf8(l);
            owner_.log.push_back(s);
            owner_.texts.push_back(r.name);
        }
        void ShowPicture(const storage::Picture& p, const app::ShownRecord& r) override {
            owner_.log.push_back(name_ + " picture " + r.name + " at " + std::to_string(r.block) + " items " +
                                 std::to_string(p.size()));
        }

    private:
        RecordingView& owner_;
        std::string name_;
    };

    std::vector<std::string> log;
    std::vector<std::string> texts; // names of the texts shown, in order
    // What was put in status bar panels 0 to 3, one list per panel, latest last.
    std::vector<std::string> panel[4];
    std::deque<bool> answers;       // replies to questions, No when used up

    Pane conditions{*this, "conditions"};
    Pane errors{*this, "errors"};

    // Hands the adapter both panes and this object for each of its six view roles; the conditions
    // pane is the one CurrentPane gives before any selection.
    void wire(app::TTaskAdapter& a) {
        a.SetConditionsPane(&conditions);
        a.SetErrorsPane(&errors);
        a.SetStatusBar(this);
        a.SetErrorLog(this);
        a.SetMaskGrid(this);
        a.SetEngineGrid(this);
        a.SetPrompts(this);
        a.SetMedia(this);
    }

    void SetPanelText(int p, const std::string& text) override { panel[p].push_back(storage::Cp1251ToUtf8(text)); }
    void SetSimpleText(const std::string& text) override { log.push_back("simple text " + text); }
    // A message with a cell ends in " @" and the cell number; without one, the line is just the
    // text.
    void Add(const std::string& text, std::optional<int> cell) override {
        log.push_back("log " + storage::Cp1251ToUtf8(text) + (cell ? " @" + std::to_string(*cell) : ""));
    }
    void Reveal() override { revealed = true; }
    void SetUseMask(bool on) override { log.push_back(std::string("use mask ") + (on ? "on" : "off")); }
    void LoadMask(const std::vector<uint8_t>& s) override { log.push_back("mask of " + std::to_string(s.size()) + " bytes"); }
    void PostCellColor(int c, int r, int colour) override {
        log.push_back("flash " + std::to_string(c) + "," + std::to_string(r) + " colour " + std::to_string(colour));
    }
    // Each question is logged. Answers are used from the front, and once the queue is empty every
    // further question gets false.
    bool AskYesNo(const std::string& q) override {
        log.push_back("ask " + q);
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Inform(const std::string& text) override { log.push_back("inform " + text); }
    void ShowSpectrum(const app::ShownRecord& r) override { log.push_back("spectrum " + r.name); }
    void PlayFilm(const app::ShownRecord& r, long offset) override {
        log.push_back("film " + r.name + " at " + std::to_string(offset));
    }
    void PlayMusic(const app::ShownRecord& r) override { log.push_back("music " + r.name); }

    bool revealed = false;

    // True only when some log line equals line exactly; a partial match does not count.
    bool has(const std::string& line) const {
        for (const auto& l : log)
            if (l == line) return true;
        return false;
    }
};

} // namespace vexlon::test
