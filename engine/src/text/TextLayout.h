#pragma once
// Breaking text into lines and rasterising it, for Label. Text is UTF-8; widths are pixels
// of the fonts (= design units). Lines break at spaces, between any two CJK characters,
// inside a word wider than the line, and at "\n". Each line is cut into runs of one font:
// the primary font where it has the glyph, else the CJK fallback. Internal to the text
// module; main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/Label.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {
class Image;
}

namespace engine::text {

struct Run {
    TTF_Font* font = nullptr;
    std::string utf8;
    int width = 0;
};

struct Line {
    std::string utf8;
    std::vector<Run> runs;
    int width = 0;
};

struct Layout {
    std::vector<Line> lines;
    int lineHeight = 0;
    int ascent = 0;  // baseline below the top of a line
    int width = 0;   // widest line
    int height() const { return lineHeight * int(lines.size()); }
};

// maxWidth <= 0: no wrapping. `fallback` may be null.
Layout layoutText(const std::string& text, TTF_Font* primary, TTF_Font* fallback, int maxWidth);

// White text with alpha on a transparent canvas of the given size.
std::unique_ptr<Image> renderLayout(const Layout& layout, int canvasWidth, int canvasHeight,
                                    TextHAlignment hAlignment, TextVAlignment vAlignment);

std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);
bool isCjk(char32_t c);

}  // namespace engine::text
