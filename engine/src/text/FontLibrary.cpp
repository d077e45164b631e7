#include "text/FontLibrary.h"

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "text/FontMatch.h"

namespace engine::text {
namespace {

bool looksLikeFontFile(const std::string& name) {
    for (const char* ext : {".ttf", ".otf", ".ttc", ".TTF", ".OTF", ".TTC"}) {
        std::string e(ext);
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
            return true;
    }
    return false;
}

FontFile resolve(const std::string& family) {
    static std::map<std::string, FontFile> resolved;
    auto it = resolved.find(family);
    if (it != resolved.end()) return it->second;
    FontFile file;
    if (looksLikeFontFile(family)) {
        // Only whether it is there: a CJK font file runs to megabytes.
        if (FileUtils::getInstance().isFileExist(family))
            file = {FileUtils::getInstance().fullPathForFilename(family), 0, true};
    }
    if (!file.found && !family.empty()) file = matchFont(family);
    resolved[family] = file;
    return file;
}

// The open fonts, closed (and the libraries shut down) when the process ends.
struct OpenFonts {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    ~OpenFonts() {
        for (auto& entry : fonts)
            if (entry.second) TTF_CloseFont(entry.second);
        if (TTF_WasInit()) TTF_Quit();
        releaseFontMatcher();
    }
};

OpenFonts& openFonts() {
    static OpenFonts open;
    return open;
}

bool ensureTtf() {
    openFonts();  // made first, so it outlives nothing that needs the font library
    static bool ready = TTF_WasInit() || TTF_Init() == 0;
    if (!ready) log("Label: cannot start the font renderer: %s", TTF_GetError());
    return ready;
}

TTF_Font* open(const FontFile& file, int pixelSize) {
    auto& opened = openFonts().fonts;
    // Faces of one collection share a path, so the index is part of the key: face 1 of "a.ttc" is
    // "a.ttc#1".
    const std::string key = file.path + "#" + std::to_string(file.index);
    auto it = opened.find({key, pixelSize});
    if (it != opened.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.index);
    opened[{key, pixelSize}] = font;
    return font;
}

void logOnce(const std::string& what) {
    static std::set<std::string> logged;
    if (logged.insert(what).second) log("%s", what.c_str());
}

}  // namespace

TTF_Font* fontFor(const std::string& family, int pixelSize) {
    if (pixelSize <= 0 || !ensureTtf()) return nullptr;
    // Every label asks on every change: what was found (or not) is kept by family and size,
    // so that asking again builds no path text.
    static std::map<std::string, std::map<int, TTF_Font*>, std::less<>> found;
    auto sizes = found.find(family);
    if (sizes == found.end()) sizes = found.emplace(family, std::map<int, TTF_Font*>()).first;
    auto sized = sizes->second.find(pixelSize);
    if (sized != sizes->second.end()) return sized->second;
    FontFile file = resolve(family);
    TTF_Font* font = file.found ? open(file, pixelSize) : nullptr;
    if (!font)
        logOnce("Label: no usable font for \"" + family + "\"" +
                (file.found ? " (" + file.path + ": " + TTF_GetError() + ")" : std::string()));
    sizes->second.emplace(pixelSize, font);
    return font;
}

TTF_Font* cjkFallback(int pixelSize) {
    if (pixelSize <= 0 || !ensureTtf()) return nullptr;
    static std::map<int, TTF_Font*> bySize;
    if (auto known = bySize.find(pixelSize); known != bySize.end()) return known->second;
    static FontFile file = [] {
        // A font that has the common CJK ideographs (确 U+786E is one of the game's).
        FontFile f = matchFont("sans-serif:lang=zh-cn");
        return f;
    }();
    TTF_Font* font = file.found ? open(file, pixelSize) : nullptr;
    if (font && !hasGlyph(font, U'\u786e')) font = nullptr;
    if (!font) logOnce("Label: no Chinese font found; Chinese text shows as boxes");
    bySize.emplace(pixelSize, font);
    return font;
}

bool hasGlyph(TTF_Font* font, char32_t codePoint) {
    return font && TTF_GlyphIsProvided32(font, Uint32(codePoint)) != 0;
}

}  // namespace engine::text
