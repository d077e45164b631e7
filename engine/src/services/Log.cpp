/*
 * Formats printf-style messages and hands each line to the installed sink or, without one, to
 * stderr. The level threshold and the prefixes apply to stderr only; a sink gets the bare line at
 * every level. Formatting happens before the mutex is taken, which guards the sink and the output.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// The log's state is never destroyed: a worker thread that is still winding down while the
// process's exit handlers run may log, and must not meet a destroyed mutex or sink.
std::mutex& logMutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}

LogSink& currentSink() {
    static auto* const sink = new LogSink;
    return *sink;
}

std::atomic<LogLevel>& threshold() {
    static std::atomic<LogLevel> level{LogLevel::Warning};
    return level;
}

// The first vsnprintf uses up args, so a second pass needs the copy. A result of 1023 characters
// fits the stack buffer with its terminator; 1024 takes the second pass. A formatting error gives
// an empty line.
std::string format(const char* pattern, va_list args) {
    char stackBuffer[1024];
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, pattern, args);
    std::string line;
    if (needed >= 0 && static_cast<size_t>(needed) < sizeof stackBuffer) {
        line.assign(stackBuffer, static_cast<size_t>(needed));
    } else if (needed >= 0) {
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), pattern, copy);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    return line;
}

const char* prefixOf(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "hoofcharge: debug: ";
        case LogLevel::Error:
            return "hoofcharge: error: ";
        case LogLevel::Warning:
            break;
    }
    return "hoofcharge: ";
}

// The sink runs with the mutex held, so it must not log or call setLogSink itself: that would
// deadlock.
void write(LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        currentSink()(line);
    } else if (level >= threshold().load()) {
        std::fprintf(stderr, "%s%s\n", prefixOf(level), line.c_str());
    }
}

}  // namespace

void log(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string line = format(pattern, args);
    va_end(args);
    write(LogLevel::Warning, line);
}

void logDebug(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string line = format(pattern, args);
    va_end(args);
    write(LogLevel::Debug, line);
}

void logError(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string line = format(pattern, args);
    va_end(args);
    write(LogLevel::Error, line);
}

void setLogLevel(LogLevel level) {
    threshold() = level;
}

LogLevel logLevel() {
    return threshold();
}

// Returns the previous sink so that a caller can restore it; an empty sink switches back to
// stderr.
LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

}  // namespace engine
