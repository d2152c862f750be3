#pragma once
// The commands of vexlon-cli: each file of this folder contributes a table.
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexlon::cli {

// Exit codes: 0 success, 1 a negative answer, 2 bad input.
constexpr int kExitOk = 0;
constexpr int kExitNegative = 1;
constexpr int kExitBadInput = 2;

// Raised for bad input; main prints the reason on one line and exits 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Args {
    std::vector<std::string> positional;
    std::set<std::string> flags;                    // --json, --force, ...
    std::multimap<std::string, std::string> values; // --system-library PATH, ...
    // Every option in the order given, flags with an empty value.
    std::vector<std::pair<std::string, std::string>> ordered;

    bool has(const std::string& flag) const { return flags.count(flag) > 0; }
    std::string value(const std::string& key, const std::string& fallback = {}) const {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
    const std::string& at(size_t i, const char* what) const {
        if (i >= positional.size()) throw UsageError(std::string("missing ") + what);
        return positional[i];
    }
};

struct Command {
    std::string name;
    std::string usage;   // e.g. "new FILE.str [--force]"
    std::string summary; // one line
    std::set<std::string> flags;       // options without a value
    std::set<std::string> valueKeys;   // options that take a value
    std::function<int(const Args&)> run;
};

std::vector<Command> StorageCommands();
std::vector<Command> StructureCommands();
std::vector<Command> RenderCommands();
std::vector<Command> DialogCommands();
std::vector<Command> AuthoringCommands();
std::vector<Command> ResultsCommands();
std::vector<Command> ReferenceCommands();
std::vector<Command> PartsCommands();
std::vector<Command> FilmCommands();
std::vector<Command> MusicCommands();
std::vector<Command> SpectraCommands();
std::vector<Command> ShiftCommands();

} // namespace vexlon::cli
