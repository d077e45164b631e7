#pragma once
// Drawing toolkit of the asset generator: an owned cairo image (Picture), colours, path
// helpers and the few composite looks (glossy buttons, panels, captions) that every group of
// pictures shares, so the whole game keeps one cartoon style. Pictures are drawn at
// 1 pixel = 1 design unit with cairo's usual y-down coordinates. A Picture is owned by the
// job that draws it and is encoded to PNG or JPEG bytes when the job hands it over.
// Everything here is deterministic: no clock, no global random state.

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an optional alpha.
Rgb hex(uint32_t rgb, double a = 1.0);
Rgb mix(Rgb x, Rgb y, double t);
Rgb lighter(Rgb c, double t);  // towards white by t (0..1)
Rgb darker(Rgb c, double t);   // towards black by t (0..1)
Rgb withAlpha(Rgb c, double a);

// The outline colour of every cartoon figure and button.
inline Rgb ink() {
    return hex(0x3a2214);
}

class Picture {
public:
    Picture(int width, int height);
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    int width() const { return m_width; }
    int height() const { return m_height; }
    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }

    // Whole-picture encoders. PNG is RGBA (RGB when fully opaque), no time chunk; JPEG is
    // baseline with a fixed quality.
    std::vector<uint8_t> png() const;
    std::vector<uint8_t> jpg(int quality) const;
    bool opaque() const;

    // A copy scaled to fit inside (w x h), for the contact sheet.
    Picture thumbnail(int w, int h) const;

private:
    int m_width = 0;
    int m_height = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};

// Small deterministic random source (xorshift), seeded per picture.
class Rand {
public:
    explicit Rand(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next();
    double uniform(double lo = 0.0, double hi = 1.0);
    int range(int lo, int hi);  // inclusive

private:
    uint64_t m_state;
};
uint64_t seedOf(const std::string& text);

struct Point {
    double x, y;
};

// Path helpers (they only build the path).
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A closed outline through the corners in order, with straight edges.
void polygon(cairo_t* cr, std::initializer_list<Point> corners);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotationDeg = 0);

// Paint the current path: fill (keeping the path), then an outline when width > 0.
void setColor(cairo_t* cr, Rgb c);
// Fills the current path in `c` and clears it; `c` stays the source for what follows.
void fillColor(cairo_t* cr, Rgb c);
// Strokes the current path `width` wide in `c` and clears it.
void strokeColor(cairo_t* cr, Rgb c, double width);
// Strokes the current path twice, `under` `underWidth` wide and `over` on top of it (an
// outlined line), and clears it.
void doubleStroke(cairo_t* cr, Rgb under, double underWidth, Rgb over, double overWidth);
void fillStroke(cairo_t* cr, Rgb fill, Rgb line, double width);
void fillPatternStroke(cairo_t* cr, cairo_pattern_t* fill, Rgb line, double width);
cairo_pattern_t* linear(double x0, double y0, double x1, double y1, std::vector<Rgb> stops);
cairo_pattern_t* radial(double cx, double cy, double r0, double r1, std::vector<Rgb> stops);
void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.28);
// The contact shadow under a figure standing on the road: a soft penumbra round a darker core,
// so objects on the road sit on it instead of floating.
void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry);
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c);

// Text in the CJK font. The text is centred on (cx, cy); size in pixels. An outline is drawn
// under the fill when outlineWidth > 0. Returns the drawn text's width.
double text(cairo_t* cr, const std::string& utf8, double cx, double cy, double size, Rgb fill,
            Rgb outline = {}, double outlineWidth = 0, bool bold = true);
double textWidth(const std::string& utf8, double size, bool bold = true);

// Composite looks shared by many screens.
struct ButtonLook {
    Rgb base;
    std::string caption;  // may be empty
    double captionSize = 26;
    double radius = 16;
};
// A pressable candy button filling the picture; pressed = darker, pushed in, no lift.
void drawButton(Picture& pic, const ButtonLook& look, bool pressed);
// A wooden/cream board with a frame, filling the picture.
void drawPanel(Picture& pic, Rgb frame, Rgb face, double radius = 26);
// A picture holding only a caption with an outline (labels such as "音乐").
Picture captionPicture(const std::string& utf8, double size, Rgb fill, Rgb outline, int padX = 8,
                       int padY = 6);
// A digit atlas: one cell per glyph of `glyphs`, drawn centred in its cell.
Picture digitAtlas(const std::string& glyphs, int cellW, int cellH, Rgb fill, Rgb outline);

// Shapes used across themes.
void drawBone(cairo_t* cr, double cx, double cy, double len, double thick, double angleDeg);
void drawSparkle(cairo_t* cr, double cx, double cy, double r, Rgb c);
void drawCoinStar(cairo_t* cr, double cx, double cy, double r, Rgb fill, bool filled);

}  // namespace assetgen
