// assetgen: draws and synthesises every asset of the game into one directory tree.
//
//   assetgen --out DIR [--manifest FILE] [--contact-sheet DIR] [--contact-filter PREFIX]
//            [--jobs N]
//
// Every job runs on a pool of worker threads; the outputs are written once all jobs are done,
// then checked against the manifest (every concrete path must have been produced). With
// --contact-sheet, one review sheet per asset folder and the screen mock-ups are written too.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "ContactSheet.h"
#include "Mockup.h"
#include "Registry.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Only out is required. An empty manifest or contactDir turns that step off, and an empty
// contactFilter matches every picture.
struct Options {
    fs::path out;
    fs::path manifest;
    fs::path contactDir;
    std::string contactFilter;
    // hardware_concurrency may return 0 when the count is unknown, and a pool of 0 threads would
    // run no job.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
};

void usage() {
    std::cerr << "usage: assetgen --out DIR [--manifest FILE] [--contact-sheet DIR]\n"
                 "                [--contact-filter PREFIX] [--jobs N]\n";
}

// Returns false for an unknown option or a missing --out, and throws when a value is missing or
// bad. main answers both with the usage text and exit code 2, but only the exception carries a
// message of its own.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value, so the loop does not read it as an option. The next word is
        // taken whatever it looks like, even if it starts with dashes.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error("missing value after " + a);
            return argv[++i];
        };
        if (a == "--out")
            o.out = value();
        else if (a == "--manifest")
            o.manifest = value();
        else if (a == "--contact-sheet")
            o.contactDir = value();
        else if (a == "--contact-filter")
            o.contactFilter = value();
        else if (a == "--jobs") {
            const std::string v = value();
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // end must have reached the terminator, so "8x" is refused. A number too big for long
            // is clamped by strtol and then fails the upper limit.
            if (v.empty() || *end != '\0' || n < 1 || n > 1024)
                throw std::runtime_error("--jobs needs a number from 1 to 1024, not \"" + v + "\"");
            o.jobs = static_cast<unsigned>(n);
        } else
            return false;
    }
    return !o.out.empty();
}

// Concrete paths of the manifest (pattern lines skipped).
std::vector<std::string> readManifest(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read manifest " + file.string());
    std::vector<std::string> paths;
    std::string line;
    // The first line is dropped without being looked at, so a manifest must have a header.
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        // Columns are split at tabs. getline yields nothing after a final tab, so an empty fourth
        // column does not count and the line is rejected as bad.
        while (std::getline(ss, col, '\t'))
            cols.push_back(col);
        if (cols.size() < 4) throw std::runtime_error("bad manifest line: " + line);
        // rfind from position 0 can match only at the start, which makes it a prefix test.
        if (cols[3].rfind("PATTERN (not a file)", 0) == 0) continue;
        paths.push_back(cols[0]);
    }
    return paths;
}

// Contact sheets of the pictures (filtered by path prefix) and the screen mock-ups, all in the
// review directory. Returns the number of problems.
int writeReview(const Options& opt, const std::map<std::string, Output*>& produced) {
    int failures = 0;
    std::vector<const Output*> pictures;
    for (const auto& [path, o] : produced) {
        // Outputs that are not written have a path without a folder, so it is added here to let
        // the prefix filter work on them too.
        const std::string shownPath = o->write ? path : o->folder + "/" + path;
        if (o->shown && shownPath.rfind(opt.contactFilter, 0) == 0) pictures.push_back(o);
    }
    // Contact sheets and menu mock-ups share one try: if the sheets fail, the menu mock-ups are
    // skipped and one problem is counted.
    try {
        std::printf("assetgen: %d contact sheet(s) in %s\n",
                    writeContactSheets(opt.contactDir, pictures, opt.jobs), opt.contactDir.c_str());
        // Mock-ups next to the sheets: the art seen in place.
        writeMenuMockups(opt.out, opt.contactDir / "mockup");
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << "\n";
        ++failures;
    }
    // Each chapter has its own try, so one failed mock-up does not stop the other four.
    for (int c = 1; c <= 5; ++c) {
        try {
            writeRunMockup(opt.out, c,
                           opt.contactDir / ("mockup-run" + std::to_string(c) + ".png"));
        } catch (const std::exception& e) {
            std::cerr << "assetgen: mock-up " << c << ": " << e.what() << "\n";
            ++failures;
        }
    }
    return failures;
}

}  // namespace

// Exit codes: 0 when all went well, 1 when problems were counted, 2 when the command line or the
// manifest could not be used.
int main(int argc, char** argv) {
    Options opt;
    try {
        if (!parse(argc, argv, opt)) {
            usage();
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << "\n";
        usage();
        return 2;
    }
    // A steady clock, so a change of system time during the run cannot distort the duration.
    auto start = std::chrono::steady_clock::now();
    // The manifest is read first, so a wrong path fails before any drawing.
    std::set<std::string> wanted;
    if (!opt.manifest.empty()) {
        try {
            for (auto& p : readManifest(opt.manifest))
                wanted.insert(p);
        } catch (const std::exception& e) {
            std::cerr << "assetgen: " << e.what() << "\n";
            return 2;
        }
    }
    // Fontconfig is initialised on this thread before any worker starts drawing text.
    FcInit();

    std::vector<Job> jobs;
    registerCharacters(jobs);
    registerScenery(jobs);
    registerHazards(jobs);
    registerHud(jobs);
    registerMenus(jobs);
    registerScreens(jobs);
    registerSheets(jobs);
    registerSounds(jobs);
    registerTables(jobs);

    // Biggest jobs are registered first by each group; hand them out in order.
    const bool keepPictures = !opt.contactDir.empty();
    // One slot per job, sized before the threads start. A worker writes only to the slot of the
    // job it took, so no lock is needed, but neither vector may be resized while the pool runs.
    std::vector<std::vector<Output>> results(jobs.size());
    std::vector<std::string> errors(jobs.size());
    std::atomic<size_t> nextJob{0};
    auto worker = [&] {
        // fetch_add hands out each index once. A worker stops when it draws an index past the end,
        // so having more threads than jobs does no harm.
        for (size_t i; (i = nextJob.fetch_add(1)) < jobs.size();) {
            try {
                Sink sink(keepPictures);
                jobs[i].run(sink);
                // Reached only if run returned, so a failed job leaves its slot empty and
                // contributes no partial output.
                results[i] = std::move(sink.outputs());
            } catch (const std::exception& e) {
                errors[i] = jobs[i].name + ": " + e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < opt.jobs; ++t)
        pool.emplace_back(worker);
    // The joins make all slots visible to this thread; results and errors must not be read before
    // them.
    for (auto& t : pool)
        t.join();

    int failures = 0;
    for (const auto& e : errors)
        if (!e.empty()) {
            std::cerr << "assetgen: job failed: " << e << "\n";
            ++failures;
        }

    // Holds pointers into results, which must therefore stay unchanged until the review is done.
    // The map also sorts by path, so files and messages come in the same order on every run.
    std::map<std::string, Output*> produced;
    for (auto& r : results)
        for (auto& o : r) {
            if (produced.count(o.path)) {
                std::cerr << "assetgen: produced twice: " << o.path << "\n";
                ++failures;
            }
            // On a duplicate the later output replaces the earlier one. Later means by
            // registration order, not by which thread finished first.
            produced[o.path] = &o;
        }

    size_t totalBytes = 0;
    for (auto& [path, o] : produced) {
        // Such outputs never reach the disk, but they stay in the map for the review sheets and
        // the manifest check.
        if (!o->write) continue;
        fs::path target = opt.out / path;
        std::error_code ec;
        // A directory that already exists is not an error. The error_code form lets the loop
        // report a failure and go on with the next file.
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            std::cerr << "assetgen: cannot create " << target.parent_path() << ": " << ec.message()
                      << "\n";
            ++failures;
            continue;
        }
        // Binary mode keeps the bytes as they are, with no newline translation on Windows.
        std::ofstream f(target, std::ios::binary);
        f.write(reinterpret_cast<const char*>(o->bytes.data()),
                static_cast<std::streamsize>(o->bytes.size()));
        // A file that could not be opened is caught here too, as the write then fails on the bad
        // stream.
        if (!f) {
            std::cerr << "assetgen: cannot write " << target << "\n";
            ++failures;
        }
        totalBytes += o->bytes.size();
    }

    if (!opt.manifest.empty()) {
        // A missing path counts as a problem, while an extra one is only mentioned and leaves the
        // exit code alone.
        for (const auto& p : wanted)
            if (!produced.count(p)) {
                std::cerr << "assetgen: manifest path not produced: " << p << "\n";
                ++failures;
            }
        for (const auto& [p, o] : produced)
            if (!wanted.count(p)) std::cout << "assetgen: extra (not in manifest): " << p << "\n";
    }

    // Has to follow the writing loop, because the mock-ups are given the output directory and not
    // the pictures in memory.
    if (keepPictures) failures += writeReview(opt, produced);

    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu files, %.1f MB, %.2f s, %d problem(s)\n", produced.size(),
                totalBytes / 1048576.0, secs, failures);
    return failures == 0 ? 0 : 1;
}
