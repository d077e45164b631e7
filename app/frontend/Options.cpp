#include "frontend/Options.h"

#include <cmath>
#include <cstring>

#include "BuildVersion.h"
#include "engine/Text.h"
#include "frontend/Screenshot.h"

namespace frontend {
namespace {

using engine::parseNumber;

bool parseFrameSize(const std::string& text, int* w, int* h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return parseNumber(text.substr(0, x), w) && parseNumber(text.substr(x + 1), h) && *w > 0 &&
           *h > 0 && *w <= 16384 && *h <= 16384;
}

}  // namespace

const char* usageText() {
    return "usage: hoofcharge [--headless] [--frame-size WxH] [--window-scale F] [--seed N]\n"
           "                  [--server URL] [--data-dir DIR] [--assets DIR] [--config FILE]\n"
           "                  [--script FILE] [--frames N] [--screenshot FILE.png]\n"
           "                  [--dump FILE.json] [--level N] [--editor] [--verbose] [--version]\n"
           "                  [--help]\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string* error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string text;
        if (name == "--frame-size" || name == "--window-scale") options.windowSizeGiven = true;
        if (name == "--headless") {
            options.headless = true;
        } else if (name == "--editor") {
            options.editor = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--verbose") {
            options.verbose = true;
        } else if (name == "--frame-size") {
            if (!value(&text)) return std::nullopt;
            if (!parseFrameSize(text, &options.frameWidth, &options.frameHeight)) {
                *error = "--frame-size wants WxH in pixels, e.g. 720x1280, not \"" + text + "\"";
                return std::nullopt;
            }
        } else if (name == "--window-scale") {
            if (!value(&text)) return std::nullopt;
            if (!parseNumber(text, &options.windowScale) || !std::isfinite(options.windowScale) ||
                options.windowScale <= 0 || options.windowScale > 8) {
                *error = "--window-scale wants a number in (0, 8], not \"" + text + "\"";
                return std::nullopt;
            }
        } else if (name == "--seed") {
            unsigned seed = 0;
            if (!value(&text)) return std::nullopt;
            if (!parseNumber(text, &seed)) {
                *error = "--seed wants a non-negative integer, not \"" + text + "\"";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (name == "--frames") {
            long frames = 0;
            if (!value(&text)) return std::nullopt;
            if (!parseNumber(text, &frames) || frames < 0) {
                *error = "--frames wants a non-negative integer, not \"" + text + "\"";
                return std::nullopt;
            }
            options.frames = frames;
        } else if (name == "--level") {
            int level = 0;
            if (!value(&text)) return std::nullopt;
            if (!parseNumber(text, &level) || level < 1 || level > 25) {
                *error = "--level wants a level from 1 to 25, not \"" + text + "\"";
                return std::nullopt;
            }
            options.level = level;
        } else if (name == "--server") {
            if (!value(&options.serverUrl)) return std::nullopt;
            if (options.serverUrl.empty()) {
                *error = "--server wants a URL such as http://127.0.0.1:8787, not an empty text";
                return std::nullopt;
            }
        } else if (name == "--data-dir") {
            if (!value(&options.dataDir)) return std::nullopt;
        } else if (name == "--assets") {
            if (!value(&options.assetsDir)) return std::nullopt;
        } else if (name == "--config") {
            if (!value(&options.configFile)) return std::nullopt;
        } else if (name == "--script") {
            if (!value(&options.scriptFile)) return std::nullopt;
        } else if (name == "--screenshot") {
            if (!value(&options.screenshotFile)) return std::nullopt;
        } else if (name == "--dump") {
            if (!value(&options.dumpFile)) return std::nullopt;
        } else {
            *error = "unknown option \"" + name + "\"";
            return std::nullopt;
        }
    }
    if (options.help || options.version) return options;
    if (std::string reason = checkCombination(options); !reason.empty()) {
        *error = reason;
        return std::nullopt;
    }
    return options;
}

std::string checkCombination(const Options& options) {
    if (options.headless && options.scriptFile.empty() && !options.frames)
        return "--headless needs --frames N or --script FILE: a headless run has no window "
               "to close, so it would never end";
    if (!options.screenshotFile.empty() && !isPngFileName(options.screenshotFile))
        return "--screenshot writes PNG: \"" + options.screenshotFile + "\" does not end in .png";
    return {};
}

std::string versionText() {
    return std::string("hoofcharge ") + HOOF_VERSION + " (git " + HOOF_GIT_REVISION + ")\n";
}

}  // namespace frontend
