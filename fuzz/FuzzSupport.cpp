/*
 * Reports broken checks, cuts one input into several, and gives the process a scratch directory.
 * The first scratchDir() call makes that directory and a function-local static holds it, so later
 * calls return the same path. clearDirectory() can empty it between inputs without ending its
 * life.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define FUZZ_LEAK_CHECKER 1
#endif
#endif
#ifdef FUZZ_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace fs = std::filesystem;

namespace fuzzsupport {

void fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

void unseenByLeakChecker(void (*work)()) {
#ifdef FUZZ_LEAK_CHECKER
    __lsan_disable();
    work();
    __lsan_enable();
#else
    work();
#endif
}

std::vector<std::string> pieces(std::string_view input, std::size_t count) {
    std::vector<std::string> out;
    // With count 3, four fields a, b, c, d give "a", "b" and the uncut rest holding c and d.
    // Adding 1 to the size, rather than taking 1 from count, keeps a count of 0 from wrapping
    // round.
    while (out.size() + 1 < count) {
        const std::size_t cut = input.find(kSeparator);
        if (cut == std::string_view::npos) break;
        out.emplace_back(input.substr(0, cut));
        input.remove_prefix(cut + 1);
    }
    out.emplace_back(input);
    out.resize(count);
    return out;
}

namespace {

std::string makeScratchDir() {
    std::error_code error;
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) base = tmp;
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string pattern = base + "/hoof-fuzz-XXXXXX";
    // mkdtemp() replaces the X's in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::perror("fuzz: cannot make a scratch directory");
        std::abort();
    }
    return pattern;
}

struct ScratchDir {
    std::string path = makeScratchDir();
    // Runs at normal exit only: abort() skips it, so a failed check leaves the directory behind.
    ~ScratchDir() {
        std::error_code error;
        fs::remove_all(path, error);
    }
};

}  // namespace

const std::string& scratchDir() {
    static const ScratchDir dir;
    return dir.path;
}

void clearDirectory(const std::string& dir) {
    std::error_code error;
    // With the error code passed, a directory that cannot be opened gives no entries instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(dir, error))
        fs::remove_all(entry.path(), error);
}

void silenceLog() {
    if (std::getenv("HOOF_FUZZ_LOG")) return;
    engine::setLogSink([](const std::string&) {});
}

std::string assetsDir() {
    return HOOF_FUZZ_ASSETS_DIR;
}

}  // namespace fuzzsupport
