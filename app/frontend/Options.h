#pragma once
// The command line of `hoofcharge`: what the front end runs (window or headless), where
// it reads and writes, and what an automated run does before it exits.

#include <optional>
#include <string>

namespace frontend {

// Events of a --monkey run without --events.
inline constexpr long kMonkeyEvents = 10000;

struct Options {
    bool headless = false;
    int frameWidth = 480;  // pixels of the (virtual) screen
    int frameHeight = 900;
    double windowScale = 1.0;      // desktop window size = frame size x scale
    bool windowSizeGiven = false;  // --frame-size or --window-scale: not the remembered size
    std::optional<unsigned> seed;
    std::string serverUrl;  // empty: GameConfig's default
    std::string dataDir;    // empty: the XDG data directory
    std::string assetsDir;  // empty: the built-in assets path
    std::string configFile;
    std::string scriptFile;
    std::optional<long> frames;
    std::string screenshotFile;
    std::string dumpFile;
    std::optional<int> level;  // 1-25: start a guest game straight in the run of that level
    bool verbose = false;      // debug lines on standard error
    bool editor = false;       // open the layout editor instead of the title page
    std::optional<unsigned> monkeySeed;  // --monkey: seeded random input, headless
    std::optional<long> monkeyEvents;    // --events: how many (default kMonkeyEvents)
    std::string recordFile;              // --record: the desktop input as a script
    bool help = false;
    bool version = false;
};

// Parses argv (CLI11, from one option table; `--options FILE` reads further options from
// a file, the command line winning). On a bad argument returns nothing and puts a
// one-line reason in *error.
std::optional<Options> parseOptions(int argc, char** argv, std::string* error);

// The short usage block printed after a refused command line.
const char* usageText();
// The help page: every option with its argument, what it does, its default and an example,
// made from the same option table the parser is made from.
std::string helpText();
// "hoofcharge VERSION (git REVISION)" and a line end: the project version and the commit
// the binary was built from.
std::string versionText();
// The rules between options (a headless run must end, screenshots are PNG); an empty
// text when they hold, else the reason.
std::string checkCombination(const Options& options);

}  // namespace frontend
