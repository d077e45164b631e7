/*
 * Turns the command line into an Options value or a reason for refusing it, and builds the usage,
 * help and version texts. One table of rows drives the work: the parser registers its options from
 * it, the help page prints it, and a given option reaches Options through its row's apply.
 * parseOptions() first looks for options that lack their value, then has CLI11 parse and check the
 * texts, then applies the rows, and last tests the combinations. A row's apply ignores the result
 * of its own parsing, so it must run after the check has passed.
 */
#include "frontend/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "BuildVersion.h"
#include "engine/Text.h"
#include "frontend/Screenshot.h"

namespace frontend {
namespace {

using engine::parseNumber;

// One option of the table: its name, its argument (none for a switch), what it does, its
// default and an example. `check` gives the reason a value is refused (empty when it is
// taken); `apply` puts a taken value (or a given switch) into the options.
struct OptionRow {
    // Written with its dashes. It is also the key into the Parser's maps and the text that
    // checkMissingValues() compares arguments with, so it must be unique in the table.
    const char* name;
    // Null marks a switch; add(), options() and checkMissingValues() all branch on this.
    const char* arg;
    const char* what;
    // Words for the help page alone. The value really used when the option is absent is whatever a
    // fresh Options holds, so the two must be changed together.
    const char* fallback;
    const char* example;
    // Left empty for a switch, so it must not be called before arg is known to be set.
    std::function<std::string(const std::string&)> check;
    std::function<void(Options&, const std::string&)> apply;
};

// For example, "--level" with "a level from 1 to 25" and the text 30 gives: --level wants a level
// from 1 to 25, not "30".
std::string refused(const char* name, const char* wants, const std::string& text) {
    return std::string(name) + " wants " + wants + ", not \"" + text + "\"";
}

bool parseFrameSize(const std::string& text, int* w, int* h) {
    // Splits at the first x: "720x1280" gives "720" and "1280". The outputs may be written even
    // when the result is false, so a caller should use them after a true result only.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return parseNumber(text.substr(0, x), w) && parseNumber(text.substr(x + 1), h) && *w > 0 &&
           *h > 0 && *w <= 16384 && *h <= 16384;
}

bool parseScale(const std::string& text, double* scale) {
    // The upper bound is included and zero is not: 8 passes, 0 and 8.5 are refused. The same range
    // is spelled out in the help and refusal texts of the --window-scale row.
    return parseNumber(text, scale) && std::isfinite(*scale) && *scale > 0 && *scale <= 8;
}

bool parseLevel(const std::string& text, int* level) {
    // The limits 1 and 25 are repeated in the texts of the --level row; a change here has to be
    // made there too.
    return parseNumber(text, level) && *level >= 1 && *level <= 25;
}

// A value option with nothing to check beyond being given.
OptionRow textRow(const char* name, const char* arg, const char* what, const char* fallback,
                  const char* example, std::string Options::*field) {
    // The member pointer is captured by value, so one function serves different text fields and
    // the lambda stays valid after this call returns.
    return {name,
            arg,
            what,
            fallback,
            example,
            [](const std::string&) { return std::string(); },
            [field](Options& o, const std::string& v) { o.*field = v; }};
}

OptionRow switchRow(const char* name, const char* what, const char* example, bool Options::*field) {
    // The null arg makes the row a switch, and the null check is never reached because
    // Parser::add() returns before reading it. The text handed to apply is ignored: being called
    // at all means the switch is on.
    return {name, nullptr, what, "off", example, nullptr, [field](Options& o, const std::string&) {
                o.*field = true;
            }};
}

// In these rows the check parses into a local that is thrown away, and apply parses the same text
// once more into the options. Both must use the same parse function, or a text could pass the
// check and then not be stored as read.
std::vector<OptionRow> numberRows() {
    return {
        {"--frame-size", "WxH", "the (virtual) screen in pixels, each side 1-16384", "480x900",
         "--frame-size 720x1280",
         [](const std::string& v) {
             int w = 0, h = 0;
             return parseFrameSize(v, &w, &h)
                        ? std::string()
                        : refused("--frame-size", "WxH in pixels, e.g. 720x1280", v);
         },
         [](Options& o, const std::string& v) {
             parseFrameSize(v, &o.frameWidth, &o.frameHeight);
             // Set here and by --window-scale, so that either option marks the window size as
             // chosen on the command line or in the options file.
             o.windowSizeGiven = true;
         }},
        {"--window-scale", "F", "desktop window = frame size x F, F in (0, 8]",
         "the size the window was left at, else 1", "--window-scale 0.75",
         [](const std::string& v) {
             double scale = 0;
             return parseScale(v, &scale) ? std::string()
                                          : refused("--window-scale", "a number in (0, 8]", v);
         },
         [](Options& o, const std::string& v) {
             parseScale(v, &o.windowScale);
             o.windowSizeGiven = true;
         }},
        {"--seed", "N", "fixes the random generator (a non-negative integer)",
         "a new seed each run", "--seed 7",
         [](const std::string& v) {
             unsigned seed = 0;
             return parseNumber(v, &seed) ? std::string()
                                          : refused("--seed", "a non-negative integer", v);
         },
         [](Options& o, const std::string& v) {
             unsigned seed = 0;
             parseNumber(v, &seed);
             o.seed = seed;
         }},
        {"--frames", "N", "run N frames (after the script, if any), write the outputs, exit 0",
         "until the window closes", "--frames 400",
         [](const std::string& v) {
             long frames = 0;
             return parseNumber(v, &frames) && frames >= 0
                        ? std::string()
                        : refused("--frames", "a non-negative integer", v);
         },
         [](Options& o, const std::string& v) {
             long frames = 0;
             parseNumber(v, &frames);
             o.frames = frames;
         }},
        {"--monkey", "SEED",
         "headless: random taps, swipes, drags and keys over every screen, seeded, for --events "
         "events; never confirms quitting, talks to no server but 127.0.0.1; a crash, a "
         "sanitizer report, a stuck screen or an end of the game exits 1 naming the seed and "
         "the event",
         "off", "--monkey 7 --events 20000",
         [](const std::string& v) {
             unsigned seed = 0;
             return parseNumber(v, &seed)
                        ? std::string()
                        : refused("--monkey", "a seed (a non-negative integer)", v);
         },
         [](Options& o, const std::string& v) {
             unsigned seed = 0;
             parseNumber(v, &seed);
             o.monkeySeed = seed;
             // A monkey run is headless by itself. checkMonkeyAndRecord() relies on this when it
             // refuses --record by looking at headless alone.
             o.headless = true;
         }},
        {"--events", "N", "events of a --monkey run (1 or more)", "10000",
         "--monkey 7 --events 500000",
         [](const std::string& v) {
             long events = 0;
             return parseNumber(v, &events) && events > 0
                        ? std::string()
                        : refused("--events", "a positive integer", v);
         },
         [](Options& o, const std::string& v) {
             long events = 0;
             parseNumber(v, &events);
             o.monkeyEvents = events;
         }},
        {"--level", "N", "start a guest game straight in the run of level N (1-25)",
         "the title page", "--level 6",
         [](const std::string& v) {
             int level = 0;
             return parseLevel(v, &level) ? std::string()
                                          : refused("--level", "a level from 1 to 25", v);
         },
         [](Options& o, const std::string& v) {
             int level = 0;
             parseLevel(v, &level);
             o.level = level;
         }},
    };
}

// Rows whose values are kept as text. Just --server refuses a value here, and only an empty one;
// the .png ending of --screenshot is tested later, in checkCombination().
std::vector<OptionRow> pathRows() {
    std::vector<OptionRow> rows = {
        {"--server", "URL",
         "the game server: http:// or https://, a host, IPv4 or [IPv6], an optional port 1-65535",
         "http://127.0.0.1:8787", "--server http://127.0.0.1:9000",
         [](const std::string& v) {
             return v.empty() ? std::string(
                                    "--server wants a URL such as http://127.0.0.1:8787, "
                                    "not an empty text")
                              : std::string();
         },
         [](Options& o, const std::string& v) { o.serverUrl = v; }},
        textRow("--data-dir", "DIR", "where settings, saves and screenshots are written",
                "$XDG_DATA_HOME/hoofcharge (~/.local/share/hoofcharge)",
                "--data-dir /tmp/hoof-data", &Options::dataDir),
        textRow("--assets", "DIR", "the assets folder",
                "$HOOF_ASSETS, else an installed game's, else the checkout's assets/",
                "--assets ~/hoofcharge/assets", &Options::assetsDir),
        textRow("--config", "FILE",
                "game settings as key = value lines (serverBaseUrl, httpTotalTimeout, ...)",
                "the built-in settings", "--config my.conf", &Options::configFile),
        textRow("--script", "FILE", "run the automation script in FILE", "none",
                "--script tests/e2e/scripts/quit_confirm.script", &Options::scriptFile),
        {"--screenshot", "FILE.png", "at the end, the screen as a PNG picture", "none",
         "--screenshot docs/run.png", [](const std::string&) { return std::string(); },
         [](Options& o, const std::string& v) { o.screenshotFile = v; }},
        textRow("--dump", "FILE.json", "at the end, the scene tree and game state as JSON", "none",
                "--dump state.json", &Options::dumpFile),
        textRow("--record", "FILE",
                "write what the player does in the window as an automation script, with the "
                "seed, that replays the play headless (for bug reports)",
                "none", "--record bug.script", &Options::recordFile),
    };
    return rows;
}

std::vector<OptionRow> switchRows() {
    return {
        switchRow("--headless",
                  "no window: every frame advances 1/60 s; needs --frames or --script",
                  "--headless --frames 60", &Options::headless),
        switchRow("--editor", "open the layout editor instead of the title page", "--editor",
                  &Options::editor),
        switchRow("--verbose", "debug lines too (by default only warnings and errors)", "--verbose",
                  &Options::verbose),
        switchRow("--version", "print the version and git revision, then exit", "--version",
                  &Options::version),
        switchRow("--help", "print this page, then exit (also -h)", "--help", &Options::help),
    };
}

// Every option of `hoofcharge`, in the order of the help page.
const std::vector<OptionRow>& optionTable() {
    // Built once, on the first call, and then shared by the parser, the help page and
    // checkMissingValues(). The order matters twice: it is the order of the help page and the
    // order in which options() applies the rows, whatever the order on the command line.
    static const std::vector<OptionRow> table = [] {
        std::vector<OptionRow> rows = switchRows();
        // numberRows and pathRows have the same signature, so both fit one function pointer type;
        // a further group of rows needs that signature to join this list.
        for (auto* more : {numberRows, pathRows}) {
            std::vector<OptionRow> part = more();
            rows.insert(rows.end(), part.begin(), part.end());
        }
        return rows;
    }();
    return table;
}

constexpr const char* kOptionsFileName = "--options";

// The parser built from the table. Values are taken as text and checked by the row's
// check (the first refusal's whole reason lands in *reason), so every option keeps the
// exact numbers it always accepted; a repeated option takes its last value.
struct Parser {
    // The app keeps references to elements of the two maps, and the validators keep the address of
    // reason. A Parser must therefore stay where it was built and outlive the parse. Map elements
    // do not move when others are added, which a vector would not promise.
    CLI::App app{"", "hoofcharge"};
    std::map<std::string, std::string> values;
    std::map<std::string, bool> switches;
    std::string reason;

    Parser() {
        // Called without a name, this removes the library's own help flag, so --help becomes an
        // ordinary switch from the table and the caller decides what to print.
        app.set_help_flag();
        // Keeps an argument that begins with a slash, such as a path, from being read as an option
        // on Windows.
        app.allow_windows_style_options(false);
        // These defaults are copied into an option when it is added, so they have to be set before
        // the loop below.
        app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        app.set_config(kOptionsFileName, "", "", false);
        // An unknown name in the options file is an error instead of being skipped; describe()
        // puts --options in front of that message.
        app.allow_config_extras(CLI::config_extras_mode::error);
        for (const OptionRow& row : optionTable())
            add(row);
    }

    void add(const OptionRow& row) {
        std::string names = row.name;
        if (names == "--help") names = "-h,--help";
        if (!row.arg) {
            // Indexing the map creates the entry with false, and the flag is bound to that very
            // element. The key stays the row's own name even where "-h" was added to the names.
            app.add_flag(names, switches[row.name]);
            return;
        }
        auto check = row.check;
        std::string* first = &reason;
        CLI::Validator validator(
            [check, first](std::string& value) {
                // An empty answer means accepted, both in the rows and in CLI11, so the row's
                // answer can be passed on as it is. The first reason is also kept apart because
                // the library's exception puts words of its own around it.
                std::string why = check(value);
                if (!why.empty() && first->empty()) *first = why;
                return why;
            },
            "");
        app.add_option(names, values[row.name])->type_name(row.arg)->check(validator);
    }

    // The reason of a refused command line, in the words of the old parser.
    std::string describe(const CLI::Error& error) const {
        // A reason from a row's check is the most exact one, so it goes before the kinds of
        // library error below.
        if (!reason.empty()) return reason;
        std::string what = error.what();
        // The library's message is cut at its first colon to get the option's name, so "--seed:
        // ..." becomes "--seed needs a value". Without a colon the whole message is kept.
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
            return what.substr(0, what.find(':')) + " needs a value";
        if (dynamic_cast<const CLI::FileError*>(&error))
            return std::string(kOptionsFileName) + ": " + what;
        if (dynamic_cast<const CLI::ConfigError*>(&error))
            return std::string(kOptionsFileName) + ": " + what;
        if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
            std::vector<std::string> rest = app.remaining();
            // rfind with position 0 tests whether the text begins with a dash: "--foo" is reported
            // as an unknown option, "foo" as an unexpected argument.
            if (!rest.empty() && rest[0].rfind('-', 0) == 0)
                return "unknown option \"" + rest[0] + "\"";
            if (!rest.empty()) return "unexpected argument \"" + rest[0] + "\"";
        }
        return what;
    }

    // Call this after a successful parse: the checks have passed by then, which the rows' apply
    // functions depend on.
    Options options() const {
        Options options;
        for (const OptionRow& row : optionTable()) {
            // An option that was not given is skipped, so the field keeps its initial value. Names
            // read from the options file count as given too.
            if (app.count(row.name) == 0) continue;
            if (!row.arg && !switches.at(row.name)) continue;  // "headless = false" in a file
            row.apply(options, row.arg ? values.at(row.name) : std::string());
        }
        return options;
    }
};

std::string wrap(const std::string& text, size_t indent, size_t width) {
    std::istringstream words(text);
    std::string out, line, word;
    while (words >> word) {
        // The width includes the indent. With indent 2 and width 7, "aa bb cc" first reaches
        // 2+2+1+2 = 7, which still fits; adding "cc" would make 10, so the lines are "aa bb" and
        // "cc". A single word longer than the width is not split and runs over.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
    return out;
}

}  // namespace

const char* usageText() {
    // Written by hand, not made from the table, so a new option has to be added here as well. The
    // line breaks and indents are part of the text.
    return "usage: hoofcharge [--headless] [--frame-size WxH] [--window-scale F] [--seed N]\n"
           "                  [--server URL] [--data-dir DIR] [--assets DIR] [--config FILE]\n"
           "                  [--script FILE] [--frames N] [--screenshot FILE.png]\n"
           "                  [--dump FILE.json] [--level N] [--editor] [--verbose] [--version]\n"
           "                  [--monkey SEED [--events N]] [--record FILE] [--options FILE]\n"
           "                  [--help]\n";
}

std::string helpText() {
    std::string text = std::string(usageText()) +
                       "\nThe game Hoof Charge in a window, or headless for tests and "
                       "automation.\n\n";
    // Option names are indented by 2 and their descriptions by 6, wrapped at 90 columns. The
    // Default and Example lines are not wrapped.
    for (const OptionRow& row : optionTable()) {
        text += "  " + std::string(row.name) + (row.arg ? std::string(" ") + row.arg : "") + "\n";
        text += wrap(row.what, 6, 90) + "      Default: " + row.fallback +
                "\n      Example: hoofcharge " + row.example + "\n";
    }
    // --options belongs to the parser's configuration and has no row in the table, so its entry is
    // written out here.
    text += "  --options FILE\n" +
            wrap(
                "read options from FILE, one \"name = value\" line each (the name without its "
                "dashes, \"headless = true\" for a switch); the command line wins over the file",
                6, 90) +
            "      Default: none\n      Example: hoofcharge --options run.ini\n";
    text += "\n" + wrap(
                       "A value follows its option or is joined to it (--level=6); a value "
                       "that starts with -- is taken only joined. A refused option, value, "
                       "settings file or script ends the program with status 2 and its reason; "
                       "another game running on the data directory, with status 3.",
                       0, 90);
    return text;
}

namespace {

// True for an argument that is one of the command line's options rather than a value.
bool isOptionName(const std::string& arg) {
    // A bare "--" is not an option name, and neither is a single dash with something after it,
    // apart from -h, so "-5" passes as a value.
    return arg == "-h" || (arg.size() > 2 && arg.compare(0, 2, "--") == 0);
}

// The reason when a value option is followed by another option instead of its value.
// The parser would take the option's name as the value, and "--data-dir --frames 3"
// would quietly make a folder named "--frames". A value that does start with "--" can
// still be given as --name=VALUE.
std::string checkMissingValues(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After a bare "--" the arguments are no longer options, so the search ends there.
        if (arg == "--") break;
        bool takesValue = arg == kOptionsFileName;
        for (const OptionRow& row : optionTable())
            takesValue = takesValue || (row.arg && arg == row.name);
        // An option at the very end of the line is left to the parser, whose ArgumentMismatch
        // describe() turns into "needs a value". The joined form "--level=6" equals no row name
        // and passes here too.
        if (!takesValue || i + 1 >= argc) continue;
        // Steps over the value as well, so that a "--" given as a value does not end the loop. For
        // "--data-dir --frames 3" the next argument is "--frames", and the reason names both.
        const std::string next = argv[++i];
        if (isOptionName(next))
            return arg + " needs a value (the next argument, \"" + next + "\", is an option)";
    }
    return {};
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string* error) {
    // Has to come before the parse, which would already have taken the option's name as a value.
    if (std::string reason = checkMissingValues(argc, argv); !reason.empty()) {
        *error = reason;
        return std::nullopt;
    }
    Parser parser;
    try {
        parser.app.parse(argc, argv);
    } catch (const CLI::ParseError& failure) {
        *error = parser.describe(failure);
        return std::nullopt;
    }
    Options options = parser.options();
    // Returned before the combination rules, so that "--headless --help" still gets its help page
    // instead of a complaint about --frames.
    if (options.help || options.version) return options;
    if (std::string reason = checkCombination(options); !reason.empty()) {
        *error = reason;
        return std::nullopt;
    }
    return options;
}

// The rules of --monkey, --events and --record.
static std::string checkMonkeyAndRecord(const Options& options) {
    if (options.monkeyEvents && !options.monkeySeed)
        return "--events counts the events of a --monkey run; give --monkey SEED too";
    if (options.monkeySeed && !options.scriptFile.empty())
        return "--monkey makes its own input: it takes no --script";
    if (options.monkeySeed && options.seed)
        return "--monkey SEED seeds the run: it takes no --seed";
    // Covers --monkey too, since its row switches headless on.
    if (!options.recordFile.empty() && options.headless)
        return "--record writes what the player does in the window: it takes no --headless or "
               "--monkey";
    return {};
}

std::string checkCombination(const Options& options) {
    // The monkey and record rules go first: "--headless --events 5" is told about the absent
    // --monkey rather than about --frames.
    if (std::string reason = checkMonkeyAndRecord(options); !reason.empty()) return reason;
    // One of a script, a frame count or a monkey run is enough, as each gives the run an end.
    if (options.headless && options.scriptFile.empty() && !options.frames && !options.monkeySeed)
        return "--headless needs --frames N or --script FILE: a headless run has no window "
               "to close, so it would never end";
    // An empty name means that no screenshot was asked for. Testing the ending here reports a
    // wrong name before the game runs, not when the picture is due at the end.
    if (!options.screenshotFile.empty() && !isPngFileName(options.screenshotFile))
        return "--screenshot writes PNG: \"" + options.screenshotFile + "\" does not end in .png";
    return {};
}

std::string versionText() {
    // The line end is included, as in the usage and help texts, so a caller can print it
    // unchanged.
    return std::string("hoofcharge ") + HOOF_VERSION + " (git " + HOOF_GIT_REVISION + ")\n";
}

}  // namespace frontend
