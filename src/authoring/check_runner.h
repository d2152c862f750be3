#pragma once
// Walks the solving paths written into a problem's source ([check] blocks)
// through the problem runner, as a student at the window would.
#include "authoring/problem_source.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vexlon::app {
class TTaskAdapter;
}

namespace vexlon::authoring {

// Lets a caller wire its own panes into the run and look at every screen.
struct CheckHooks {
    // Called once the adapter exists, before the problem opens.
    std::function<void(app::TTaskAdapter&)> wire;
    // Called after the problem opened (step line 0) and after every step.
    std::function<void(int line)> shown;
};

struct CheckResult {
    bool opened = false;
    bool finished = false;
    int mark = 0, correct = 0, wrong = 0;
    std::vector<std::string> log; // what happened, step by step (UTF-8)
    std::vector<std::string> missing; // "shows" lines whose text a step did not show
    bool passed(const SourceCheck& c) const {
        return opened && missing.empty() && finished == c.expectFinished && mark == c.expectMark &&
               correct == c.expectCorrect && wrong == c.expectWrong;
    }
};

// `task` was built from `source`; the engine works in a private folder under
// `workFolder` with the given system library.
CheckResult RunCheck(const ProblemSource& source, const SourceCheck& check, const std::filesystem::path& task,
                     const std::filesystem::path& systemLibrary, const std::filesystem::path& workFolder,
                     const CheckHooks& hooks = {});

} // namespace vexlon::authoring
