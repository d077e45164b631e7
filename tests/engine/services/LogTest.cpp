// The log's levels: which lines reach standard error under each threshold, and that a
// sink hears every line whatever the threshold.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

// Standard error of the calls made by `body`, read back from a file.
template <typename Body>
std::string captureStderr(Body body) {
    // Flushed before and after the redirection so that buffered text lands on the side it belongs
    // to.
    std::fflush(stderr);
    // The process id keeps test processes running at the same time out of each other's file.
    std::string path = testing::TempDir() + "log-capture-" + std::to_string(::getpid());
    FILE* file = std::fopen(path.c_str(), "w");
    // A duplicate of the real standard error, needed to put it back after body has run.
    int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file), STDERR_FILENO);
    body();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

void logOneOfEach() {
    engine::logDebug("detail %d", 1);
    engine::log("warning %d", 2);
    engine::logError("error %d", 3);
}

}  // namespace

TEST(LogTest, TheThresholdDecidesWhatReachesStandardError) {
    struct Case {
        engine::LogLevel threshold;
        const char* expected;
    } cases[] = {
        {engine::LogLevel::Debug,
         "hoofcharge: debug: detail 1\nhoofcharge: warning 2\nhoofcharge: error: error 3\n"},
        {engine::LogLevel::Warning, "hoofcharge: warning 2\nhoofcharge: error: error 3\n"},
        {engine::LogLevel::Error, "hoofcharge: error: error 3\n"},
    };
    for (const Case& c : cases) {
        engine::setLogLevel(c.threshold);
        // The whole text is compared, so a line that should have been held back would show up too.
        EXPECT_EQ(captureStderr(logOneOfEach), c.expected);
    }
    // The threshold is global, so Warning is set again for tests that run later.
    engine::setLogLevel(engine::LogLevel::Warning);
}

TEST(LogTest, ASinkHearsEveryLevelWhateverTheThreshold) {
    std::vector<std::string> lines;
    engine::setLogLevel(engine::LogLevel::Error);
    auto old = engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(captureStderr(logOneOfEach), "");
    // The old sink is put back before lines goes out of scope, since the lambda refers to it.
    engine::setLogSink(old);
    engine::setLogLevel(engine::LogLevel::Warning);
    // The sink gets the bare message, without the hoofcharge prefix or the level.
    EXPECT_EQ(lines, (std::vector<std::string>{"detail 1", "warning 2", "error 3"}));
}
