#pragma once
// Fonts for labels: families found through fontconfig, opened with SDL_ttf at a pixel size
// and kept open for the life of the process (labels re-render often; opening a CJK font
// costs milliseconds). Also the CJK fallback font used for characters a family lacks.
// Internal to the text module; main thread only.

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine::text {

// The font of the family (or a font file path) at a size in pixels; null when none can be
// opened (logged once per family).
TTF_Font* fontFor(const std::string& family, int pixelSize);
// A font that shows Chinese text at that size; null when the system has none (logged once).
TTF_Font* cjkFallback(int pixelSize);
// True when the font has a glyph for the code point.
bool hasGlyph(TTF_Font* font, char32_t codePoint);

}  // namespace engine::text
