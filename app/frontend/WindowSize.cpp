/*
 * Reads and writes the remembered window size, applying the same range check both ways, so a size
 * that was written is accepted when read back.
 */
#include "frontend/WindowSize.h"

#include <sstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace frontend {
namespace {

constexpr const char* kFileName = "window-size";

std::string filePath() {
    return engine::FileUtils::getInstance().getWritablePath() + kFileName;
}

// The limits themselves are allowed.
bool usable(int w, int h) {
    return w >= kMinWindowWidth && h >= kMinWindowHeight && w <= kMaxWindowSide &&
           h <= kMaxWindowSide;
}

}  // namespace

bool readWindowSize(int* w, int* h) {
    auto text = engine::FileUtils::readFile(filePath());
    if (!text) return false;
    std::istringstream in(*text);
    int width = 0, height = 0;
    std::string rest;
    // Anything after the second number spoils the file: "800 600 x" is refused. The caller's
    // values are set only after every check, so on failure they keep what they held.
    if (!(in >> width >> height) || (in >> rest) || !usable(width, height)) {
        engine::log("desktop: %s is not \"WIDTH HEIGHT\"; the window opens at its usual size",
                    filePath().c_str());
        return false;
    }
    *w = width;
    *h = height;
    return true;
}

bool writeWindowSize(int w, int h) {
    if (!usable(w, h)) return false;
    std::string text = std::to_string(w) + " " + std::to_string(h) + "\n";
    if (engine::FileUtils::writeFileAtomically(filePath(), text)) return true;
    engine::log("desktop: the window size cannot be kept in %s", filePath().c_str());
    return false;
}

}  // namespace frontend
