/*
 * Helpers shared by the CLI commands. ReadOnlyTask checks that a path is a regular file of whole
 * blocks with a recognised header before opening it read-only. PrivateFolder makes a unique
 * temporary working folder with a working library and removes it on destruction. RuntimeFolder and
 * SystemLibrary locate the library, RecordCode codes record names, and PrintingSink prints engine
 * status messages as UTF-8 text or JSON lines.
 */
#include "cli/cli_util.h"

#include <cerrno>
#include <cstdlib>

#include "cli/json.h"
#include "storage/codepage.h"
#include "storage/libraries.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/safe_file.h"
#include "storage/text_record.h"

namespace vexlon::cli {

using namespace vexlon::storage;

// The checks run in order, and each failure throws UsageError: the path exists, it is a regular
// file, its size is a nonzero multiple of kBlockSize, and header words 0, 8 and 12 match their
// codes. Only then are the section bases read.
ReadOnlyTask::ReadOnlyTask(const std::string& path) {
    std::error_code ec;
    // The error_code overloads do not throw; an error makes them return false.
    if (!std::filesystem::exists(path, ec)) throw UsageError("no such file: " + path);
    // A FIFO or a device would block the reader or never end.
    if (!std::filesystem::is_regular_file(path, ec)) throw UsageError("not a task file (not a regular file): " + path);
    file.open(path, BlockFile::Mode::ReadOnly);
    long size = file.sizeInBytes();
    if (size == 0 || size % kBlockSize != 0) throw UsageError("not a task file (bad size): " + path);
    Block h = file.readBlockAt(0);
    if (h.word(0) != kInfoCode || h.word(8) != kCodeSS || h.word(12) != kCodeTT)
        throw UsageError("not a task file: " + path);
    bases = SectionBases(h);
}

PrivateFolder::PrivateFolder() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the buffer must be writable and afterwards
    // holds the created folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexlon-cli-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw EngineIoError(errno, "cannot make a working folder in " + std::filesystem::temp_directory_path().string() +
                                       ": " + DescribeSystemError(errno));
    path_ = pattern;
    // The engine expects a working library beside its files. One that cannot
    // be written (a full disk) is only missed: the engine goes on without it,
    // and the files it cannot do without report the failure.
    CreateWorkLibrary(path_ / kWorkLibraryName);
}

// The error_code overload keeps the destructor from throwing when removal fails.
PrivateFolder::~PrivateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path RuntimeFolder() {
    std::error_code ec;
    // /proc/self/exe is read on Linux; when that fails, the current directory is used instead.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path SystemLibrary(const Args& a) {
    std::string given = a.value("--system-library");
    if (!given.empty()) return given;
    return FindFileNoCase(RuntimeFolder(), kSystemLibraryName);
}

int16_t RecordCode(const std::string& name) {
    std::string problem = RecordNameProblem(name);
    // An empty problem text means the name is valid.
    if (!problem.empty()) throw UsageError("invalid record name " + problem);
    return NameFromString(name).code;
}

void PrintingSink::showStatus(const std::string& text, int, bool, int) {
    if (json_)
        out_ << "{\"event\": \"status\", \"text\": " << JsonString(Cp1251ToUtf8(text)) << "}\n";
    else
        out_ << "status: " << Cp1251ToUtf8(text) << "\n";
}

void PrintingSink::showStatusAt(const std::string& text, int x, int y) {
    if (json_)
        out_ << "{\"event\": \"status\", \"text\": " << JsonString(Cp1251ToUtf8(text)) << ", \"x\": " << x
             << ", \"y\": " << y << "}\n";
    else
        out_ << "status: " << Cp1251ToUtf8(text) << " (at " << x << "," << y << ")\n";
}

std::string MarkedLine(const std::string& line) {
    std::string out;
    // Each byte is converted on its own. The raise and lower marker bytes become the ASCII '^' and
    // '_' instead of going through the code page.
    for (char c : line) {
        if (c == kRaiseMarker) out += '^';
        else if (c == kLowerMarker) out += '_';
        else out += Cp1251ToUtf8(std::string(1, c));
    }
    return out;
}

} // namespace vexlon::cli
