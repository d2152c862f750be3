/*
 * Checks that a task file can be read and opened the way a run would. LintReadability first
 * validates the whole file image, returning false on damage so the other checks stop. Next,
 * engineOpen opens the problem through the engine's own Open in a temporary folder. Then the S and
 * T catalogs of the image are read, the dialog graph is loaded quietly, and each task-file data
 * vertex has its record read as a picture or text. Empty records, reads that run past the record
 * and read errors become findings.
 */
#include "authoring/lint_open.h"

#include "app/task_adapter.h"
#include "app/test_thread.h"
#include "dialog/graph.h"
#include "dialog/graph_load.h"
#include "storage/catalog_listing.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/picture.h"
#include "storage/safe_file.h"
#include "storage/task_file.h"
#include "storage/task_image.h"
#include "storage/text_record.h"

#include <cstdlib>
#include <map>

namespace vexlon::authoring {

namespace {

// A private working folder for the engine's scratch files, removed at the end.
struct WorkFolder {
    std::filesystem::path path;
    // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the path of the folder it
    // made.
    WorkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlon-lint-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw storage::EngineIoError(errno, "cannot make a working folder: " + storage::DescribeSystemError(errno));
        path = pattern;
    }
    ~WorkFolder() {
        // The error_code form of remove_all keeps the destructor from throwing.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Opens the problem exactly as the window's Open does; the reason when it does not open.
std::string engineOpen(const storage::EngineState& state, const std::filesystem::path& task) {
    WorkFolder work;
    app::TTaskAdapter adapter(work.path);
    // Opening runs on a separate engine state rooted in the work folder; only the library path is
    // taken from the caller's state.
    storage::EngineState run(work.path, &adapter);
    adapter.Attach(run);
    storage::RecordingSink messages;
    run.sink = &messages;
    // The path of an already open library is preferred over the configured one.
    run.SystemLibraryPath = state.LibObjects.isOpen() ? state.LibObjects.path() : state.SystemLibraryPath;
    app::TTestThread runner(run, adapter);
    std::string why;
    try {
        // A successful open is closed again at once; an empty string means the problem opened.
        if (runner.Open(task)) {
            runner.Close();
            return {};
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    // The reason is the exception text, then the sink messages (CP1251), then the console text
    // (CP866), joined with "; ".
    for (const auto& m : messages.messages) why += (why.empty() ? "" : "; ") + storage::Cp1251ToUtf8(m.text);
    std::string console = storage::Cp866ToUtf8(run.console.text());
    if (!console.empty()) why += (why.empty() ? "" : "; ") + console;
    return why.empty() ? "no reason given" : why;
}

std::string recordName(const storage::CatalogEntry& e, bool text) {
    return std::string(text ? "text " : "record ") + e.name;
}

} // namespace

bool LintReadability(storage::EngineState& state, const std::filesystem::path& task, std::vector<LintFinding>& findings) {
    auto image = std::make_shared<std::vector<uint8_t>>(storage::ReadWholeFile(task));
    try {
        storage::CheckTaskImage(image, task);
    } catch (const storage::DamagedFileError& e) {
        findings.push_back({std::string("the task file cannot be read: ") + e.what()});
        return false;
    }
    if (std::string why = engineOpen(state, task); !why.empty())
        findings.push_back({"the problem does not open: " + why});

    storage::BlockFile file;
    file.openImage(image, task);
    storage::TaskBases bases = storage::SectionBases(file.readBlockAt(0));
    std::map<int16_t, storage::CatalogEntry> sRecords, tRecords;
    // Gap entries are skipped and records are keyed by code; a later entry with the same code
    // replaces an earlier one.
    for (const auto& e : storage::ReadCatalog(file, bases.s, false).entries)
        if (!e.gap) sRecords[e.code] = e;
    for (const auto& e : storage::ReadCatalog(file, bases.t, true).entries)
        if (!e.gap) tRecords[e.code] = e;
    auto graphRecord = sRecords.find(storage::kGraphCode);
    // Returning true lets LintTask go on and report the missing graph itself.
    if (graphRecord == sRecords.end()) return true; // reported by the other checks

    dialog::DialogGraph graph;
    storage::RecordingSink quiet;
    storage::MessageSink* oldSink = state.sink;
    // Graph messages are swallowed here because LintTask loads the graph again and reports them.
    state.sink = &quiet;
    try {
        file.seek(graphRecord->second.firstBlock);
        dialog::LoadDialogGraph(state, file, graph);
    } catch (const std::exception&) {
        // The graph's own check reports it.
    }
    state.sink = oldSink;

    // Every record of the task file that the graph names is read as a run reads it.
    for (const auto& vp : graph.vertices()) {
        const dialog::DialogVertex& v = *vp;
        // Library records are skipped; only records in the task file are read here.
        if (v.source == -1 || !dialog::InSet(v.kind, dialog::LetterSet::DataVertices)) continue;
        const bool sSection = dialog::InSet(v.kind, dialog::LetterSet::SSection);
        auto& records = sSection ? sRecords : tRecords;
        auto found = records.find(v.nameCode);
        if (found == records.end()) continue; // a missing record is the other checks' finding
        const storage::CatalogEntry& e = found->second;
        LintFinding at{"", v.x, v.y};
        try {
            if (e.length == 0) {
                at.what = recordName(e, !sSection) + " is empty (no blocks)";
            } else if (v.kind == dialog::kStructure || v.kind == dialog::kPicture) {
                file.seek(e.firstBlock);
                storage::ReadPictureResult picture = storage::ReadPicture(file);
                // If reading ends beyond the record's blocks, the picture ran past its record:
                // with a record at block 40 of length 3, any position above 43 is reported.
                if (file.position() > e.firstBlock + e.length)
                    at.what = recordName(e, false) + " runs past its record";
                else if (v.kind == dialog::kStructure && picture.items.empty())
                    at.what = "structure " + e.name + " is an empty drawing: no answer can match it";
            } else if (v.kind == dialog::kText) {
                storage::ReadTextLines(file, e.firstBlock);
                if (file.position() > e.firstBlock + e.length) at.what = recordName(e, true) + " runs past its record";
            }
        } catch (const std::exception& ex) {
            // Any read failure becomes a finding for this record, and the loop goes on with the
            // next vertex.
            at.what = recordName(e, !sSection) + " cannot be read: " + ex.what();
        }
        if (!at.what.empty()) findings.push_back(at);
    }
    return true;
}

} // namespace vexlon::authoring
