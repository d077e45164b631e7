#pragma once
// Runs a program of ours (build/bin/...) from a test and collects its exit status and
// output. Header-only; POSIX.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;   // -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

inline std::string shellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs `program args...` with the shell, in `workDir` when not empty.
inline ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& workDir = "") {
    std::string command;
    if (!workDir.empty()) command = "cd " + shellQuote(workDir) + " && ";
    command += shellQuote(program);
    for (const std::string& arg : args)
        command += " " + shellQuote(arg);
    command += " 2>&1";
    ProcessResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t count;
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), count);
    int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

inline std::string binDir() {
    const char* dir = std::getenv("HOOF_BIN_DIR");
    return dir ? dir : "build/bin";
}

inline std::string sourceDir() {
    const char* dir = std::getenv("HOOF_SOURCE_DIR");
    return dir ? dir : ".";
}

}  // namespace testsupport
