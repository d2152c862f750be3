#pragma once
// An engine state with recording windows and the course tables.
#include "library_fixture.h"
#include "storage/codepage.h"
#include "storage/engine_state.h"
#include "storage/engine_views.h"

#include <filesystem>
#include <string>

namespace vexlon::test {

struct RecordingEngine {
    storage::RecordingSink sink;
    storage::RecordingDisplay display;
    storage::RecordingGrid grid;
    storage::RecordingTrace trace;
    storage::EngineState state{std::filesystem::temp_directory_path(), &sink};

    RecordingEngine() {
        state.Display = &display;
        state.AnswerGrid = &grid;
        state.Tracer = &trace;
        LoadCourseTables(state);
    }
    // Whether a status message (given in UTF-8) was shown.
    bool said(const std::string& utf8) const { return sink.contains(storage::Utf8ToCp1251(utf8)); }
    std::vector<std::string> messagesUtf8() const {
        std::vector<std::string> out;
        for (const auto& m : sink.messages) out.push_back(storage::Cp1251ToUtf8(m.text));
        return out;
    }
};

} // namespace vexlon::test
