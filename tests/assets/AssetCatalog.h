/*
 * Gives asset tests the pixels of one picture, the contents of one plist, and a Catalog that keeps
 * its answers for the whole process. Catalog reads the manifest in its constructor and notes which
 * sheet holds each frame; its size lookup then asks that sheet or, for other names, the picture
 * file. A picture that cannot be loaded gives an empty result, while a malformed manifest or plist
 * throws. Paths come from environment variables and cached answers are not refreshed, so the
 * variables must be set before the first lookup.
 */
#pragma once
// Shared reading side of the asset check: the manifest (tools/assetgen/manifest.tsv), the
// assets root ($HOOF_ASSETS), picture sizes (decoded once with SDL_image and cached) and the
// sprite sheets (plists parsed with pugixml). One catalog is built lazily per test process.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace assets_check {

namespace fs = std::filesystem;

struct ManifestLine {
    std::string path, kind, usedBy, notes;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    bool pattern() const { return notes.rfind("PATTERN (not a file)", 0) == 0; }
    // For kind "frame": the sheet named in the notes ("frame of sheet X.plist").
    std::string sheet() const {
        // The name cannot run past a semicolon: "frame of sheet Pig/a.plist; tinted" gives
        // "Pig/a.plist". Notes without the phrase give an empty string.
        static const std::regex re("frame of sheet ([^;]+\\.plist)");
        std::smatch m;
        return std::regex_search(notes, m, re) ? m[1].str() : std::string();
    }
};

struct Size {
    int w = 0, h = 0;
};

struct Frame {
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = true;
    std::string offset, sourceSize, sourceColorRect;
};

struct Sheet {
    std::string textureFileName;
    int format = 0;
    Size size;
    std::map<std::string, Frame> frames;
};

// A variable that is set but empty counts as unset and gives the fallback.
inline std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

inline fs::path assetsRoot() {
    return envOr("HOOF_ASSETS", "assets");
}
inline fs::path manifestFile() {
    return fs::path(envOr("HOOF_SOURCE_DIR", HOOF_CHECK_DEFAULT_SOURCE)) /
           "tools/assetgen/manifest.tsv";
}

inline std::vector<ManifestLine> readManifest() {
    std::ifstream in(manifestFile());
    if (!in) throw std::runtime_error("cannot read " + manifestFile().string());
    std::vector<ManifestLine> lines;
    std::string line;
    // The first line is read and dropped as the column header, so an entry placed there would be
    // lost.
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, '\t');)
            cols.push_back(c);
        // Splitting yields no column after a trailing tab, so "a\tb\tc\t" counts as three and is
        // refused; the notes column must hold some text.
        if (cols.size() != 4) throw std::runtime_error("bad manifest line: " + line);
        lines.push_back({cols[0], cols[1], cols[2], cols[3]});
    }
    return lines;
}

// A decoded picture's pixels, RGBA 8 bits each, rows from the top.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Four bytes per pixel: with w = 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. There
    // is no range check, so callers keep x and y inside the picture.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

// Empty (w = 0) when the file is missing or does not decode.
inline Pixels loadPixels(const std::string& name) {
    Pixels px;
    SDL_Surface* loaded = IMG_Load((assetsRoot() / name).c_str());
    if (!loaded) return px;
    // RGBA32 names the byte order in memory, so byte 3 is alpha on any machine, as alpha()
    // expects.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return px;
    px.w = s->w;
    px.h = s->h;
    px.rgba.resize(static_cast<size_t>(px.w) * px.h * 4);
    // Rows are copied one at a time because the surface's pitch may be wider than w * 4, while the
    // vector holds its rows without gaps.
    for (int y = 0; y < px.h; ++y)
        std::memcpy(&px.rgba[static_cast<size_t>(y) * px.w * 4],
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch, px.w * 4);
    SDL_FreeSurface(s);
    return px;
}

// "{{x,y},{w,h}}" or "{w,h}" into numbers; false when the text has another shape.
inline bool parseNumbers(const std::string& text, std::vector<int>& out) {
    out.clear();
    static const std::regex num("-?[0-9]+");
    // Only the integers are collected and the braces are ignored: "{{2,3},{40,50}}" gives 2, 3,
    // 40, 50. Callers check the count to tell a rectangle from a size.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), num);
         it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi(it->str()));
    return !out.empty();
}

// Reads a plist sheet; throws with a reason when the structure is not the expected one.
inline Sheet readSheet(const fs::path& file) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str()))
        throw std::runtime_error("plist does not parse: " + file.string());
    pugi::xml_node top = doc.child("plist").child("dict");
    auto valueOf = [](pugi::xml_node dict, const std::string& key) {
        // In a plist dict each value follows its key as a sibling element. A key that is not found
        // gives a null node, whose name and text read as empty, so the checks below also catch
        // missing entries.
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
            if (k.text().as_string() == key) return k.next_sibling();
        return pugi::xml_node();
    };
    Sheet sheet;
    pugi::xml_node frames = valueOf(top, "frames"), meta = valueOf(top, "metadata");
    if (std::string(frames.name()) != "dict" || std::string(meta.name()) != "dict")
        throw std::runtime_error("plist lacks frames/metadata dicts: " + file.string());
    sheet.format = valueOf(meta, "format").text().as_int();
    sheet.textureFileName = valueOf(meta, "textureFileName").text().as_string();
    std::vector<int> n;
    if (!parseNumbers(valueOf(meta, "size").text().as_string(), n) || n.size() != 2)
        throw std::runtime_error("bad metadata size in " + file.string());
    sheet.size = {n[0], n[1]};
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling();
        Frame f;
        if (!parseNumbers(valueOf(d, "frame").text().as_string(), n) || n.size() != 4)
            throw std::runtime_error("bad frame rectangle of " + std::string(k.text().as_string()));
        f.x = n[0];
        f.y = n[1];
        f.w = n[2];
        f.h = n[3];
        // The value is an element name, not text. Anything but a false element counts as rotated,
        // a missing key included.
        f.rotated = std::string(valueOf(d, "rotated").name()) != "false";
        f.offset = valueOf(d, "offset").text().as_string();
        f.sourceSize = valueOf(d, "sourceSize").text().as_string();
        f.sourceColorRect = valueOf(d, "sourceColorRect").text().as_string();
        sheet.frames[k.text().as_string()] = f;
    }
    return sheet;
}

class Catalog {
public:
    static Catalog& get() {
        // Built on the first call. If reading the manifest throws, the static stays unbuilt and
        // the next call tries again.
        static Catalog catalog;
        return catalog;
    }
    const std::vector<ManifestLine>& manifest() const { return m_manifest; }

    // Size of a picture file, or of a sheet frame named without a folder.
    std::optional<Size> size(const std::string& name) {
        // A stored empty optional is an answer too: a picture that failed to load is not tried
        // again.
        auto it = m_sizes.find(name);
        if (it != m_sizes.end()) return it->second;
        std::optional<Size> result;
        if (auto f = m_frameSheet.find(name); f != m_frameSheet.end()) {
            // The width and height are taken as the plist writes them, with no swap for a rotated
            // frame. A frame that the manifest lists but its sheet lacks makes at() throw.
            const Frame& fr = sheet(f->second).frames.at(name);
            result = Size{fr.w, fr.h};
        } else if (SDL_Surface* s = IMG_Load((assetsRoot() / name).c_str())) {
            result = Size{s->w, s->h};
            SDL_FreeSurface(s);
        }
        m_sizes[name] = result;
        return result;
    }

    // A std::map does not move its elements on insertion, so the returned reference stays valid
    // while other sheets are loaded. When readSheet throws, nothing is stored.
    Sheet& sheet(const std::string& plist) {
        auto it = m_sheets.find(plist);
        if (it == m_sheets.end())
            it = m_sheets.emplace(plist, readSheet(assetsRoot() / plist)).first;
        return it->second;
    }

private:
    Catalog() : m_manifest(readManifest()) {
        for (const auto& l : m_manifest)
            if (l.kind == "frame") m_frameSheet[l.path] = l.sheet();
    }
    std::vector<ManifestLine> m_manifest;
    std::map<std::string, std::string> m_frameSheet;
    std::map<std::string, std::optional<Size>> m_sizes;
    std::map<std::string, Sheet> m_sheets;
};

}  // namespace assets_check
