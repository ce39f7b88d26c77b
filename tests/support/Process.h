// Runs a command line (a shell command) and collects what it printed, for the tests that start
// the zelvora executable as a user would.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace zel::test {

struct ProcessResult {
    int code = -1;       // exit code; -1 when it did not exit normally
    std::string output;  // stdout (and stderr, when the command sends it there)
};

inline ProcessResult RunCommand(const std::string& command) {
    ProcessResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The zelvora executable of this build (test programs live one folder below it).
inline std::filesystem::path ZelvoraExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "zelvora";
}

}  // namespace zel::test
