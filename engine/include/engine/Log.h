#pragma once
// The platform log: one line per call, on standard error by default. Any thread may log.
// Lines carry a level; standard error shows those at or above the threshold (warnings
// and errors by default, debug lines too once the front end turns on --verbose). Tests
// can redirect the lines to a sink of their own to check what was logged (and that
// secrets never are): a sink hears every line, whatever its level and the threshold.
//
// No line, at any level, carries a device identifier, a password, a key or a stored
// value: log that something happened, not the secret it happened to.

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

// Formats like printf and writes one line (a line end is added). log() is a warning: a
// condition the player or the developer should hear of, which the program survives.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Developer detail, shown only with --verbose.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The program cannot do what it was asked.
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The lowest level written to standard error (default Warning).
void setLogLevel(LogLevel threshold);
LogLevel logLevel();

// Replaces where lines go; an empty function restores standard error. Returns the old sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
