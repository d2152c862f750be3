#pragma once
// Runs vexlon-cli (the VEXLON_CLI environment variable) in a shell and keeps
// its output and exit code.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace vexlon::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::vector<std::string> lines() const {
        std::vector<std::string> l;
        std::string cur;
        for (char c : out) {
            if (c == '\n') {
                l.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(c);
            }
        }
        if (!cur.empty()) l.push_back(cur);
        return l;
    }
};

inline std::string CliPath() {
    const char* p = std::getenv("VEXLON_CLI");
    return p ? p : "vexlon-cli";
}

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command line; stdout is captured, stderr joins it when asked.
inline CliResult RunShell(const std::string& command, bool withStderr = false) {
    CliResult r;
    std::string cmd = command + (withStderr ? " 2>&1" : " 2>/dev/null");
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline CliResult RunCli(const std::string& args, bool withStderr = false) {
    return RunShell(Quote(CliPath()) + " " + args, withStderr);
}

} // namespace vexlon::test
