#pragma once
// The platform log: one line per call, on standard error by default. Any thread may log.
// Tests can redirect the lines to a sink of their own to check what was logged (and that
// secrets never are).

#include <functional>
#include <string>

namespace engine {

// Formats like printf and writes one line (a line end is added).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where lines go; an empty function restores standard error. Returns the old sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
