#pragma once
// What the fuzz targets share. Each target defines LLVMFuzzerTestOneInput and is built
// twice: with libFuzzer (the fuzz preset) and with ReplayMain.cpp, which feeds the
// committed corpus to it as a CTest test. A target checks the properties its reader
// promises with FUZZ_CHECK; a broken one aborts, which both drivers report as a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

// Prints "FILE:LINE: check failed: WHAT" and aborts.
[[noreturn]] void fail(const char* file, int line, const char* what);

#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : ::fuzzsupport::fail(__FILE__, __LINE__, #condition))

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The byte that separates the pieces of a target's input (ASCII record separator), so
// that corpus files stay readable text.
inline constexpr char kSeparator = '\x1e';

// The input cut at kSeparator into exactly `count` pieces: missing ones are empty, and the
// last piece keeps the rest (separators included).
std::vector<std::string> pieces(std::string_view input, std::size_t count);

// A directory of this process's own (under /dev/shm when it is there, else $TMPDIR or
// /tmp), made on first use and removed at exit.
const std::string& scratchDir();
// Removes everything inside `dir` (the directory stays).
void clearDirectory(const std::string& dir);

// Sends the engine's log lines nowhere: a target runs millions of inputs, most of them
// refused with a line each (HOOF_FUZZ_LOG set in the environment keeps them, to look at
// what one input does).
void silenceLog();

// Runs `work` with the leak checker (in sanitized builds) ignoring what it allocates. Only
// for a library's state that lives until the process ends but that the checker cannot
// follow, so that it would be reported at every leak check.
void unseenByLeakChecker(void (*work)());

// The game's assets folder of this checkout (resource root of the targets that read
// tables or pictures).
std::string assetsDir();

}  // namespace fuzzsupport
