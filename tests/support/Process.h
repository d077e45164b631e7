#pragma once
// Runs a program of ours (build/bin/...) from a test and collects its exit status and
// output, or starts one in the background to signal it. Header-only; POSIX.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A program of ours started in the background, its output (standard output and error
// together) going to a file, so that a test can signal it while it runs.
struct RunningProgram {
    pid_t pid = -1;
    std::string outputFile;
};

inline RunningProgram startProgram(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& outputFile) {
    RunningProgram running{-1, outputFile};
    pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::fopen(outputFile.c_str(), "w");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    running.pid = pid;
    return running;
}

// Waits up to `seconds` for the program to end; its exit status, -1 when it was killed
// by a signal, -2 when it still ran (it is then killed).
inline int awaitProgram(const RunningProgram& running, double seconds) {
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        if (waitpid(running.pid, &status, WNOHANG) == running.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(running.pid, SIGKILL);
    waitpid(running.pid, nullptr, 0);
    return -2;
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
