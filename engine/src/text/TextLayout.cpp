#include "text/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/Image.h"
#include "text/FontLibrary.h"

namespace engine::text {
namespace {

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// The widths of short runs measured so far. Measuring shapes the run (HarfBuzz), which
// costs far more than finding it again, and a screen measures the same few texts every
// time it opens (and a wrapping label each of its line candidates). Fonts stay open for
// the life of the process (FontLibrary), so a font's address names it for good, and a
// font's width for a text never changes. A fixed table, a slot per hash, overwritten on a
// collision: it allocates nothing and holds at most kSlots entries; the key is compared
// whole, so a hit is always the width of that very text.
class RunWidths {
public:
    // The width of `text` in `font`, measured on a miss.
    int widthOf(TTF_Font* font, const std::string& text) {
        if (text.size() > kMaxBytes) return measure(font, text);
        Slot& slot = m_slots[slotOf(font, text)];
        if (slot.font == font && slot.length == text.size() &&
            std::memcmp(slot.text, text.data(), text.size()) == 0)
            return slot.width;
        slot.font = font;
        slot.length = static_cast<std::uint8_t>(text.size());
        std::memcpy(slot.text, text.data(), text.size());
        slot.width = measure(font, text);
        return slot.width;
    }

private:
    static constexpr std::size_t kSlots = 1024;
    static constexpr std::size_t kMaxBytes = 54;
    struct Slot {
        TTF_Font* font = nullptr;
        int width = 0;
        std::uint8_t length = 0;
        char text[kMaxBytes];
    };

    static int measure(TTF_Font* font, const std::string& text) {
        int width = 0;
        int height = 0;
        if (TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) width = 0;
        return width;
    }

    // FNV-1a over the font's address and the text.
    static std::size_t slotOf(TTF_Font* font, const std::string& text) {
        std::uint64_t hash = 14695981039346656037ull;
        auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; };
        const auto address = reinterpret_cast<std::uintptr_t>(font);
        for (std::size_t i = 0; i < sizeof address; ++i)
            mix(static_cast<unsigned char>(address >> (8 * i)));
        for (char c : text)
            mix(static_cast<unsigned char>(c));
        return static_cast<std::size_t>(hash % kSlots);
    }

    std::array<Slot, kSlots> m_slots{};
};

int runWidth(TTF_Font* font, const std::string& text) {
    static RunWidths widths;
    return widths.widthOf(font, text);
}

// The primary font wins whenever it has the glyph. If neither font has it, the primary is used and
// draws its own mark for a missing glyph.
TTF_Font* fontOf(char32_t c, TTF_Font* primary, TTF_Font* fallback) {
    if (hasGlyph(primary, c) || !fallback) return primary;
    return hasGlyph(fallback, c) ? fallback : primary;
}

std::vector<Run> runsOf(const std::u32string& text, TTF_Font* primary, TTF_Font* fallback) {
    std::vector<Run> runs;
    std::u32string current;
    TTF_Font* currentFont = nullptr;
    auto flush = [&] {
        if (current.empty()) return;
        Run run;
        run.font = currentFont;
        run.utf8 = encodeUtf8(current);
        run.width = runWidth(run.font, run.utf8);
        runs.push_back(std::move(run));
        current.clear();
    };
    for (char32_t c : text) {
        // Spaces stay in the run they are in: every font has one.
        TTF_Font* font = isSpace(c) && currentFont ? currentFont : fontOf(c, primary, fallback);
        if (font != currentFont) flush();
        currentFont = font;
        current.push_back(c);
    }
    flush();
    return runs;
}

int widthOf(const std::u32string& text, TTF_Font* primary, TTF_Font* fallback) {
    int width = 0;
    for (const Run& run : runsOf(text, primary, fallback))
        width += run.width;
    return width;
}

// Words, single spaces and single CJK characters.
std::vector<std::u32string> tokens(const std::u32string& paragraph) {
    // "ab 你好" gives "ab", " ", "你" and "好". No token is ever empty, which wrap relies on when it
    // reads token[0].
    std::vector<std::u32string> out;
    std::u32string word;
    for (char32_t c : paragraph) {
        if (isSpace(c) || isCjk(c)) {
            if (!word.empty()) out.push_back(std::exchange(word, {}));
            out.push_back(std::u32string(1, c));
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// Closing punctuation that Chinese typesetting never puts at the start of a line.
bool mayNotStartLine(char32_t c) {
    // These marks all fall within isCjk's ranges, so tokens makes each one a token of its own and
    // wrap can test it by its first character.
    switch (c) {
        case U'\u3001':
        case U'\u3002':
        case U'\uFF0C':
        case U'\uFF0E':
        case U'\uFF1A':
        case U'\uFF1B':
        case U'\uFF1F':
        case U'\uFF01':
        case U'\uFF09':
        case U'\u300D':
        case U'\u300F':
        case U'\u3011':
        case U'\u300B':
            return true;
        default:
            return false;
    }
}

void trimTrailingSpaces(std::u32string& line) {
    while (!line.empty() && isSpace(line.back()))
        line.pop_back();
}

// Fills each line greedily, token by token, and returns at least one line, so an empty paragraph
// still takes up a line's height. A line never begins with a space.
std::vector<std::u32string> wrap(const std::u32string& paragraph, TTF_Font* primary,
                                 TTF_Font* fallback, int maxWidth) {
    if (maxWidth <= 0) return {paragraph};
    std::vector<std::u32string> lines;
    std::u32string line;
    auto fits = [&](const std::u32string& candidate) {
        return widthOf(candidate, primary, fallback) <= maxWidth;
    };
    for (const std::u32string& token : tokens(paragraph)) {
        if (isSpace(token[0])) {
            if (!line.empty()) line += token;  // no spaces at the start of a wrapped line
            continue;
        }
        // The candidate is measured as a whole and not by adding up token widths, since joining
        // text can change its width.
        if (fits(line + token)) {
            line += token;
            continue;
        }
        trimTrailingSpaces(line);
        // If three characters fit and the text is "你好吗。", the mark does not fit after "你好吗", so
        // the lines become "你好" and "吗。". A line of one character is left alone, as carrying it
        // down would leave an empty line behind.
        if (mayNotStartLine(token[0]) && line.size() > 1 && isCjk(line.back())) {
            // The character before the mark goes down with it.
            std::u32string carried(1, line.back());
            line.pop_back();
            trimTrailingSpaces(line);
            lines.push_back(std::exchange(line, carried));
            // If even the carried character and the mark are too wide together, the code below
            // gives the carried character its own line.
            if (fits(line + token)) {
                line += token;
                continue;
            }
        }
        if (!line.empty()) lines.push_back(std::exchange(line, {}));
        if (fits(token)) {
            line = token;
            continue;
        }
        // Wider than a whole line: cut between characters (at least one per line).
        for (char32_t c : token) {
            // The last piece stays in line and is not pushed, so the tokens that follow can
            // continue on the same line.
            std::u32string candidate = line + c;
            if (!line.empty() && !fits(candidate)) {
                lines.push_back(std::exchange(line, {}));
                candidate = std::u32string(1, c);
            }
            line = candidate;
        }
    }
    // Spaces were added without a width check, so those at the end are dropped before they can
    // count towards the line's width.
    trimTrailingSpaces(line);
    lines.push_back(line);
    return lines;
}

}  // namespace

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, punctuation, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms (，？！)
           (c >= 0x20000 && c <= 0x3FFFF);  // extension planes
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char b = *p;
        // The top bits of the lead byte give the number of bytes that follow: 110 means one, 1110
        // two and 11110 three. Anything else from 0x80 up cannot start a character.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // Checked before the following bytes are read. A text that ends in E4 BD gives two
        // replacement marks, one for each byte.
        if (extra < 0 || end - p <= extra) {
            out.push_back(0xFFFD);  // a stray or cut-off byte shows as the replacement mark
            ++p;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so valid text after it survives: E4 41 42 gives a
            // replacement mark, then "A" and "B".
            ++p;
            continue;
        }
        out.push_back(c);
        p += extra + 1;
    }
    return out;
}

std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+4F60 splits into 4, 0x3D and 0x20, which gives the bytes E4 BD A0.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

Layout layoutText(const std::string& text, TTF_Font* primary, TTF_Font* fallback, int maxWidth) {
    Layout layout;
    // SDL_ttf gives the descent as a negative number below the baseline; it is negated here so
    // that heights can be added.
    int ascent = TTF_FontAscent(primary), descent = -TTF_FontDescent(primary);
    int skip = TTF_FontLineSkip(primary);
    if (fallback) {
        ascent = std::max(ascent, TTF_FontAscent(fallback));
        descent = std::max(descent, -TTF_FontDescent(fallback));
    }
    layout.ascent = ascent;
    // All lines share one height that holds both fonts: a skip of 24 with an ascent of 20 and a
    // descent of 5 gives 25.
    layout.lineHeight = std::max(skip, ascent + descent);

    const std::u32string all = decodeUtf8(text);
    std::size_t start = 0;
    // Runs once more after the last newline, so "a\n" gives two lines, the second one empty.
    while (true) {
        std::size_t newline = all.find(U'\n', start);
        std::u32string paragraph = all.substr(
            start, newline == std::u32string::npos ? std::u32string::npos : newline - start);
        // Text with \r\n line ends would otherwise keep the \r as a visible character.
        if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.pop_back();
        for (const std::u32string& text32 : wrap(paragraph, primary, fallback, maxWidth)) {
            Line line;
            line.utf8 = encodeUtf8(text32);
            // The runs are built again from the final line, after trimming and carrying, so the
            // width used for alignment matches what is drawn.
            line.runs = runsOf(text32, primary, fallback);
            for (const Run& run : line.runs)
                line.width += run.width;
            layout.width = std::max(layout.width, line.width);
            layout.lines.push_back(std::move(line));
        }
        if (newline == std::u32string::npos) break;
        start = newline + 1;
    }
    return layout;
}

std::unique_ptr<Image> renderLayout(const Layout& layout, int canvasWidth, int canvasHeight,
                                    TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto image = Image::create(canvasWidth, canvasHeight, {255, 255, 255, 0});
    if (!image) return nullptr;
    SDL_Surface* canvas = image->getSurface();
    int top = 0;
    // A layout taller than the canvas gets a negative top: 130 pixels of text centred on 100 start
    // at -15, and the rows outside are skipped below.
    if (vAlignment == TextVAlignment::Center) top = (canvasHeight - layout.height()) / 2;
    if (vAlignment == TextVAlignment::Bottom) top = canvasHeight - layout.height();
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        int x = 0;
        if (hAlignment == TextHAlignment::Center) x = (canvasWidth - line.width) / 2;
        if (hAlignment == TextHAlignment::Right) x = canvasWidth - line.width;
        const int lineTop = top + int(i) * layout.lineHeight;
        for (const Run& run : line.runs) {
            SDL_Surface* rendered = TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), white);
            // Converted so that each pixel is one 32-bit value with its alpha in the top byte, as
            // the merge below reads it.
            SDL_Surface* glyphs =
                rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0)
                         : nullptr;
            SDL_FreeSurface(rendered);
            if (glyphs) {
                // White on white: the union of coverage is the larger alpha. (Blending onto
                // the transparent canvas would darken the edges; copying would let one run's
                // overhang erase its neighbour's.)
                const int y0 = lineTop + layout.ascent - TTF_FontAscent(run.font);
                for (int gy = 0; gy < glyphs->h; ++gy) {
                    const int cy = y0 + gy;
                    // The pixels are written directly, without SDL's own clipping, so rows and
                    // columns outside the canvas must be skipped here.
                    if (cy < 0 || cy >= canvasHeight) continue;
                    // Rows are stepped by pitch and not by width, since a surface may pad its
                    // rows.
                    const auto* src = reinterpret_cast<const Uint32*>(
                        static_cast<const Uint8*>(glyphs->pixels) + gy * glyphs->pitch);
                    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(canvas->pixels) +
                                                          cy * canvas->pitch);
                    for (int gx = 0; gx < glyphs->w; ++gx) {
                        const int cx = x + gx;
                        if (cx < 0 || cx >= canvasWidth) continue;
                        Uint32 a = std::max(src[gx] >> 24, dst[cx] >> 24);
                        // The colour stays white and only the alpha varies, so the label's colour
                        // can be applied when the texture is drawn.
                        dst[cx] = (a << 24) | 0x00FFFFFFu;
                    }
                }
                SDL_FreeSurface(glyphs);
            }
            // Moves on by the measured width, not the width of the rendered surface, to agree with
            // line.width; a run that failed to render still keeps its space.
            x += run.width;
        }
    }
    // The alpha flag was set at creation (transparent canvas); keep it.
    return image;
}

}  // namespace engine::text
