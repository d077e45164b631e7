#pragma once
// Reading sprite-sheet property lists (XML plist): the frames with their geometry and the
// texture file the sheet names. Internal to the sprites module; SpriteFrameCache turns the
// result into SpriteFrames.

#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine::sheets {

struct FrameEntry {
    std::string name;
    Rect rect;  // texture pixels, upright size
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
};

struct Sheet {
    std::vector<FrameEntry> frames;
    std::string textureFileName;  // as written in the metadata; may be empty
};

// Parses the plist text; std::nullopt with *error naming the fault when it is not a sheet.
std::optional<Sheet> parseSheet(const std::string& xml, std::string* error);

// "{{x,y},{w,h}}" / "{x,y}" / "{w,h}" forms; false when the text does not hold exactly
// that many numbers.
bool parseRect(const std::string& text, Rect* rect);
bool parsePair(const std::string& text, float* first, float* second);

}  // namespace engine::sheets
