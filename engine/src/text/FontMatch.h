#pragma once
// Where the font of a family pattern ("Arial", "sans-serif:lang=zh-cn") is: fontconfig's
// best match on the desktop (FontconfigMatch.cpp), the fonts bundled with the game in the
// browser (web/BundledFonts.cpp). Internal to the text module; main thread only.

#include <string>

namespace engine::text {

struct FontFile {
    std::string path;
    int index = 0;  // the face in a font collection
    bool found = false;
};

FontFile matchFont(const std::string& pattern);
// Lets the matcher free what it holds; once, when the process ends.
void releaseFontMatcher();

}  // namespace engine::text
