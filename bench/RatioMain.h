#pragma once
// The main() of every benchmark program: runs its benchmarks with the console reporter,
// keeps each run's results, and prints as the program's very last line the ratios it
// exists to measure, with the two anchors of each ratio, so a reader (or a script) takes
// one line from one run. Also says after the library's context block how this program
// was built, since the library's own "built as DEBUG" warning is about Debian's build of
// the library, not about the code measured (bench/README.md).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

class KeepingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a captured last line is plain text.
    KeepingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    bool ReportContext(const Context& context) override {
        bool ok = ConsoleReporter::ReportContext(context);
#ifdef NDEBUG
        const char* build = "Release (optimised, no asserts)";
#else
        const char* build = "Debug (unoptimised, asserts on): take ratios from the release build";
#endif
        std::fprintf(stdout,
                     "This program: %s. A library DEBUG warning above concerns Debian's build "
                     "of the benchmark library only (bench/README.md).\n",
                     build);
        return ok;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            m_runs[run.benchmark_name()] = run;
        ConsoleReporter::ReportRuns(runs);
    }
    // A counter of a benchmark's run; 0 when the run or the counter is missing.
    double counter(const std::string& benchmark, const std::string& name) const {
        auto run = m_runs.find(benchmark);
        if (run == m_runs.end()) return 0;
        auto found = run->second.counters.find(name);
        return found == run->second.counters.end() ? 0 : found->second.value;
    }

private:
    std::map<std::string, Run> m_runs;
};

// "NAME A/B = R (A x UNIT, B y UNIT)"; "n/a" when an anchor is missing.
inline std::string ratioText(const std::string& name, double mine, double anchor,
                             const char* unit) {
    char text[256];
    if (mine > 0 && anchor > 0)
        std::snprintf(text, sizeof text, "%s = %.3f (%.5g vs %.5g %s)", name.c_str(), mine / anchor,
                      mine, anchor, unit);
    else
        std::snprintf(text, sizeof text, "%s = n/a (not run)", name.c_str());
    return text;
}

inline int runWithRatioLine(int argc, char** argv,
                            const std::function<std::string(const KeepingReporter&)>& line) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    std::printf("ratios: %s\n", line(reporter).c_str());
    return 0;
}

}  // namespace bench
