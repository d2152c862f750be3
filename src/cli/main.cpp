// vexlon-cli: make, inspect, check and fill task files on the program's engine.
#include "cli/command.h"
#include "storage/catalog_listing.h"
#include "storage/errors.h"

#include <cstdio>
#include <iostream>

using namespace vexlon::cli;

namespace {
// Tables are concatenated in a fixed order, which is both the help order and the lookup order:
// main runs the first command whose name matches.
std::vector<Command> allCommands() {
    std::vector<Command> all;
    for (auto table : {StorageCommands, StructureCommands, RenderCommands, DialogCommands, AuthoringCommands, ResultsCommands,
                       ReferenceCommands, PartsCommands, FilmCommands, MusicCommands, SpectraCommands, ShiftCommands}) {
        auto cmds = table();
        all.insert(all.end(), cmds.begin(), cmds.end());
    }
    return all;
}

void printHelp(const std::vector<Command>& cmds) {
    std::cout << "vexlon-cli — the VeXlon engine on the command line\n\n"
                 "Usage: vexlon-cli COMMAND [ARGS] [--json]\n\nCommands:\n";
    for (const auto& c : cmds) std::cout << "  " << c.usage << "\n      " << c.summary << "\n";
    std::cout << "\nEvery command takes --help. Exit codes: 0 success, 1 a negative answer (invalid, different, not\n"
                 "found, not saved), 2 bad input or a file that cannot be read or written (the reason on stderr:\n"
                 "disk full, permission denied, not a task file, damaged catalog).\n";
}

Args parse(const Command& cmd, int argc, char** argv) {
    Args args;
    // Arguments start after the command name, which is argv[1].
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // A word is an option when it is --something, or when the command declares it as a flag or
        // value key. A bare "--" or an undeclared -x stays positional.
        bool option = (a.size() > 2 && a.rfind("--", 0) == 0) || cmd.flags.count(a) || cmd.valueKeys.count(a);
        if (option) {
            if (cmd.flags.count(a)) {
                args.flags.insert(a);
                args.ordered.emplace_back(a, "");
            } else if (cmd.valueKeys.count(a)) {
                // A value key takes the next word whatever it looks like, and that word is skipped
                // as an argument. ordered keeps flags and values in command-line order.
                if (i + 1 >= argc) throw UsageError(a + " needs a value");
                args.values.emplace(a, argv[i + 1]);
                args.ordered.emplace_back(a, argv[++i]);
            } else {
                // An undeclared --word is an error rather than a positional, so --json passes only
                // for commands that declare it.
                throw UsageError("unknown option " + a + " for " + cmd.name);
            }
        } else {
            args.positional.push_back(a);
        }
    }
    return args;
}
} // namespace

int main(int argc, char** argv) {
    auto cmds = allCommands();
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h" ||
        std::string(argv[1]) == "help") {
        printHelp(cmds);
        // Running with no command at all counts as bad input, though help is still printed; an
        // explicit help request succeeds.
        return argc < 2 ? kExitBadInput : kExitOk;
    }
    std::string name = argv[1];
    for (const auto& cmd : cmds) {
        if (cmd.name != name) continue;
        // --help anywhere after the name wins before parsing, even where it would be an option's
        // value or where the command would reject the other arguments.
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--help" || a == "-h") {
                std::cout << "Usage: vexlon-cli " << cmd.usage << "\n" << cmd.summary << "\n";
                return kExitOk;
            }
        }
        try {
            // The command's return value becomes the process exit code.
            return cmd.run(parse(cmd, argc, argv));
        } catch (const UsageError& e) {
            std::cerr << "vexlon-cli " << name << ": " << e.what() << "\n";
            return kExitBadInput;
        } catch (const vexlon::storage::EngineIoError& e) {
            std::cerr << "vexlon-cli " << name << ": I/O error: " << e.what() << "\n";
            return kExitBadInput;
        } catch (const vexlon::storage::DamagedFileError& e) {
            std::cerr << "vexlon-cli " << name << ": " << e.what() << "\n";
            return kExitBadInput;
        } catch (const vexlon::storage::EngineRangeError& e) {
            std::cerr << "vexlon-cli " << name << ": range error: " << e.what() << "\n";
            return kExitBadInput;
        } catch (const std::exception& e) {
            std::cerr << "vexlon-cli " << name << ": " << e.what() << "\n";
            return kExitBadInput;
        }
    }
    // Reached only when no command has the given name.
    std::cerr << "vexlon-cli: unknown command " << name << " (see vexlon-cli --help)\n";
    return kExitBadInput;
}
