/*
 * Gives tests a scratch directory, byte-exact file access and a record of log lines. TempDir
 * deletes its tree and LogCapture puts the previous log sink back when they are destroyed, so
 * nested captures must end in reverse order of their creation, as local variables do.
 */
#pragma once
// Helpers shared by the engine service tests: a temporary directory removed at the end of
// the test, and a capture of the platform log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace servicestest {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "hc-services-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern + "/";
    }
    ~TempDir() {
        // With an error code remove_all reports a failed deletion instead of throwing, and an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends with '/'.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    // Parent directories are not created here; they must exist beforehand.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() {
        m_previous =
            engine::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink(m_previous); }
    const std::vector<std::string>& lines() const { return m_lines; }
    std::size_t countContaining(const std::string& text) const {
        std::size_t count = 0;
        // Counts lines, not occurrences: a line with the text twice adds one.
        for (const std::string& line : m_lines)
            count += line.find(text) != std::string::npos;
        return count;
    }

private:
    engine::LogSink m_previous;
    std::vector<std::string> m_lines;
};

}  // namespace servicestest
