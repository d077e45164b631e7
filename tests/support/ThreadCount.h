#pragma once
// The number of threads this process runs now, from /proc/self/status (-1 when it cannot
// be read): how tests see that a worker thread was started, or has ended.

#include <fstream>
#include <string>

inline int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}
