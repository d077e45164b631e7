// hoofcharge in a browser (and, headless, under node): the desktop's command line, given
// by the page as the module's `arguments`, the front end of the desktop, and what the page
// and its tests call. The JavaScript contract (the page's loader and tests rely on it):
//
//   createHoofCharge(options) -> Promise of the module (the build's hoofcharge.js, made
//       with MODULARIZE; options are emscripten's: `arguments`, `canvas`, `locateFile`,
//       `instantiateWasm`, `print`, `printErr`, `onAbort`, ...).
//   Files beside it: hoofcharge.wasm; hoofcharge.data (the assets but the later chapters'
//       pictures, and the fonts), unpacked before main: `getPreloadedPackage(name, size)`
//       may hand it over already downloaded, else it is fetched through `locateFile`;
//       hoofcharge-late.data (the later chapters' pictures), fetched through `locateFile`
//       once the game runs (before main when the arguments hold --level).
//   Defaults: without --data-dir the game keeps its settings and saves in /data, the
//       browser's persistent storage (IndexedDB), read in before main and written back
//       after every change; without --assets it reads /assets; without --server the game
//       server is the page's own origin (which serves the API); without --frame-size the
//       screen is the canvas's CSS size (its aspect sets the design space as a phone's
//       screen does).
//   The page: a <canvas id="canvas"> sized by CSS (its backing store follows the CSS size
//       x devicePixelRatio); the game adds an <input id="hoof-text-input"> over a focused
//       edit box and pushes one history entry (going back from it is the back key).
//   hoof_dump()         C, exported (Module._hoof_dump): the current dump as UTF-8 JSON,
//                       the format of --dump; valid until the next call.
//   Module.hoofDump()   the same, parsed.
//   Module.hoofSaved()  writes the data folder back now; a Promise settled once it is in
//                       IndexedDB.
//   Module.FS           emscripten's file system (the tests read /data through it).
//
// Under node (run-node.js) the host's file system is under /host and the working
// directory is the host's, so relative paths (--dump out.json, --script s.txt) name host
// files.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "frontend/Dump.h"
#include "frontend/FrontEnd.h"
#include "frontend/Options.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kAssetsDir = "/assets";

// Lives for the page: the browser's frames run after main has handed the thread back.
std::optional<frontend::Options> g_options;

// clang-format off
EM_JS(char*, hoof_page_origin, (), {
    if (typeof location === "undefined" || !/^https?:$/.test(location.protocol)) return 0;
    return allocateUTF8(location.origin);
});
// clang-format on

// The page's origin ("https://host:port"), or "" outside a page.
std::string pageOrigin() {
    char* origin = hoof_page_origin();
    if (!origin) return {};
    std::string text(origin);
    std::free(origin);
    return text;
}

// The canvas's size on the page in CSS pixels, when there is a canvas that has one.
std::optional<std::pair<int, int>> canvasCssSize() {
    double w = 0, h = 0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS)
        return std::nullopt;
    const int width = static_cast<int>(std::lround(w));
    const int height = static_cast<int>(std::lround(h));
    if (width < 1 || height < 1) return std::nullopt;
    return std::make_pair(width, height);
}

// Reads the options; the exit status when the run ends here (help, version, a bad
// option), -1 when the game is to run.
int readOptions(int argc, char** argv) {
    std::string error;
    g_options = frontend::parseOptions(argc, argv, &error);
    if (!g_options) {
        std::fprintf(stderr, "hoofcharge: %s\n%s(hoofcharge --help: every option)\n", error.c_str(),
                     frontend::usageText());
        return 2;
    }
    if (g_options->help) {
        std::fputs(frontend::helpText().c_str(), stdout);
        return 0;
    }
    if (g_options->version) {
        std::fputs(frontend::versionText().c_str(), stdout);
        return 0;
    }
    if (g_options->dataDir.empty()) g_options->dataDir = kDataDir;
    if (g_options->assetsDir.empty()) g_options->assetsDir = kAssetsDir;
    // In a page: the game server is the page's own origin, the screen is the canvas.
    if (g_options->serverUrl.empty()) g_options->serverUrl = pageOrigin();
    if (!g_options->windowSizeGiven && !g_options->headless) {
        if (auto size = canvasCssSize()) {
            g_options->frameWidth = size->first;
            g_options->frameHeight = size->second;
        }
    }
    engine::log(
        "web: no Java side and no TCP link in a browser: the desktop's stand-ins answer "
        "(device id and saves in the data folder, the network is the browser's online state)");
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = readOptions(argc, argv);
    if (status >= 0) return status;
    // Nothing of main's own is alive across this call, so the front end's objects stay
    // where they are while the browser runs the frames.
    return frontend::runFrontEnd(*g_options);
}

// The late package has been unpacked (hoofcharge-pre.js): pictures of it that a screen asked
// for too early are forgotten as missing, so that the next screen that shows them loads
// them (one path a line, relative to the assets folder).
extern "C" EMSCRIPTEN_KEEPALIVE void hoof_files_arrived(const char* paths) {
    auto& textures = engine::TextureCache::getInstance();
    std::istringstream lines(paths ? paths : "");
    std::string path;
    int forgotten = 0;
    while (std::getline(lines, path)) {
        if (!textures.isMissing(path)) continue;
        textures.removeTextureForKey(path);
        ++forgotten;
    }
    if (forgotten > 0)
        engine::log(
            "web: %d pictures arrived after a screen asked for them; shown from the next "
            "screen on",
            forgotten);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* hoof_dump() {
    static std::string text;
    text = frontend::dumpState();
    return text.c_str();
}
