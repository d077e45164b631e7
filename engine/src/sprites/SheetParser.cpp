/*
 * Turns the XML text of a sprite-sheet property list into a list of frame entries and a texture
 * name. parseSheet() walks the key and value siblings of the dictionaries, and the brace-form
 * strings go through parseRect() and parsePair(), which share one number scanner. The first fault
 * in a frame rejects the whole sheet with a message in *error, so a caller never gets a partial
 * list.
 */
#include "sprites/SheetParser.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::sheets {
namespace {

// Every number of a brace form, in order; false on anything that is not a finite number,
// brace, comma or space (strtof also reads "nan" and "inf", which no range check catches).
bool numbers(const std::string& text, std::vector<float>* out) {
    // Braces and commas act as plain separators, so "{{2,3},{40,50}}" yields 2, 3, 40, 50; nesting
    // is not checked, and callers test the count.
    const char* p = text.c_str();
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float value = std::strtof(p, &end);
        // end == p means strtof found no number; without this test the loop would not advance.
        if (end == p || !std::isfinite(value)) return false;
        out->push_back(value);
        p = end;
    }
    return true;
}

// The value node following a <key> in a <dict>.
pugi::xml_node valueOf(pugi::xml_node dict, const char* key) {
    // A plist dictionary lists each key followed by its value as siblings. pugixml's default
    // options drop comments and blank text, so the next sibling is the value element.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::strcmp(k.child_value(), key) == 0) return k.next_sibling();
    return {};
}

// The order of keys is the order of preference; the first one present is used even if its text
// turns out malformed.
pugi::xml_node firstValueOf(pugi::xml_node dict, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (pugi::xml_node v = valueOf(dict, key)) return v;
    return {};
}

}  // namespace

bool parseRect(const std::string& text, Rect* rect) {
    std::vector<float> v;
    if (!numbers(text, &v) || v.size() != 4) return false;
    *rect = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

bool parsePair(const std::string& text, float* first, float* second) {
    std::vector<float> v;
    if (!numbers(text, &v) || v.size() != 2) return false;
    *first = v[0];
    *second = v[1];
    return true;
}

std::optional<Sheet> parseSheet(const std::string& xml, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        *error = std::string("not well-formed XML: ") + parsed.description() + " at byte " +
                 std::to_string(parsed.offset);
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    if (!root) {
        *error = "no <plist><dict> at the top";
        return std::nullopt;
    }
    Sheet sheet;
    // Lookups on an empty pugixml node give empty nodes and text, so a missing name leaves the
    // string empty.
    if (pugi::xml_node meta = valueOf(root, "metadata"))
        sheet.textureFileName = valueOf(meta, "textureFileName").child_value();

    pugi::xml_node frames = valueOf(root, "frames");
    if (!frames || std::strcmp(frames.name(), "dict") != 0) {
        *error = "no \"frames\" dictionary";
        return std::nullopt;
    }
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        FrameEntry entry;
        entry.name = key.child_value();
        pugi::xml_node info = key.next_sibling();
        // Captures entry by reference to name the frame in the message; returning its result ends
        // parseSheet().
        auto fault = [&](const char* what) {
            *error = "frame \"" + entry.name + "\": " + what;
            return std::nullopt;
        };
        if (!info || std::strcmp(info.name(), "dict") != 0) return fault("no dictionary");
        pugi::xml_node frame = firstValueOf(info, {"frame", "textureRect"});
        if (!frame || !parseRect(frame.child_value(), &entry.rect))
            return fault("missing or malformed \"frame\" {{x,y},{w,h}}");
        if (entry.rect.size.width <= 0 || entry.rect.size.height <= 0 || entry.rect.origin.x < 0 ||
            entry.rect.origin.y < 0)
            return fault("\"frame\" has a negative position or an empty size");
        // Plist booleans are empty elements named true or false, so the name is compared, not the
        // text.
        if (pugi::xml_node rotated = firstValueOf(info, {"rotated", "textureRotated"}))
            entry.rotated = std::strcmp(rotated.name(), "true") == 0;
        // Without a source size in the sheet, the frame counts as untrimmed and takes its own
        // size.
        entry.sourceSize = entry.rect.size;
        if (pugi::xml_node source = firstValueOf(info, {"sourceSize", "spriteSourceSize"})) {
            if (!parsePair(source.child_value(), &entry.sourceSize.width, &entry.sourceSize.height))
                return fault("malformed \"sourceSize\" {w,h}");
        }
        if (pugi::xml_node offset = firstValueOf(info, {"offset", "spriteOffset"})) {
            if (!parsePair(offset.child_value(), &entry.offset.x, &entry.offset.y))
                return fault("malformed \"offset\" {x,y}");
        }
        sheet.frames.push_back(std::move(entry));
    }
    return sheet;
}

}  // namespace engine::sheets
