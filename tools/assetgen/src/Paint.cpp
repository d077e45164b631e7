/*
 * Wraps cairo, pango, libpng and libjpeg into the drawing kit the pictures are made with. A
 * Picture owns a surface and its context; free functions add shapes to that context's current
 * path, and the fill and stroke helpers then paint and clear it, so a shape call has to come
 * before its paint call. Gradient patterns are created by linear and radial and handed over to the
 * helper that paints with them, which releases them. Finished pictures are read back pixel by
 * pixel, turned from premultiplied to plain colour and encoded as PNG or JPEG in memory. Rand and
 * seedOf supply repeatable randomness from a text.
 */
#include "Paint.h"

#include <jpeglib.h>
#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace assetgen {

namespace {

constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Called by libpng for each piece of output; the io pointer is the vector that png() passed to
// png_set_write_fn.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output goes to memory, so there is nothing to flush.
void pngFlush(png_structp) {}

// Un-premultiplied RGBA of one pixel of a cairo ARGB32 surface.
void pixelRgba(uint32_t argb, uint8_t out[4]) {
    uint8_t a = argb >> 24;
    uint8_t r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    // Alpha 0 is kept out to avoid dividing by zero, and 255 because its colours are already
    // plain.
    if (a != 0 && a != 255) {
        // Adding half of the alpha rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64)
        // / 128 = 128. The limit of 255 catches a channel larger than its alpha.
        r = static_cast<uint8_t>(std::min(255, (r * 255 + a / 2) / a));
        g = static_cast<uint8_t>(std::min(255, (g * 255 + a / 2) / a));
        b = static_cast<uint8_t>(std::min(255, (b * 255 + a / 2) / a));
    }
    if (a == 0) r = g = b = 0;
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

// Shared by drawing and measuring, so both see the same font setup. The caller owns the layout and
// must release it with g_object_unref.
PangoLayout* makeLayout(cairo_t* cr, const std::string& utf8, double size, bool bold) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, kFontFamily);
    pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in device units instead of points, so the text doesn't depend on a
    // screen resolution. Pango counts in steps of 1 / PANGO_SCALE.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    // The layout has taken its own copy of the description.
    pango_font_description_free(desc);
    pango_layout_set_text(layout, utf8.c_str(), -1);
    return layout;
}

}  // namespace

// Takes the colour as 0xRRGGBB and the alpha separately; bits above the lower 24 are ignored.
Rgb hex(uint32_t rgb, double a) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

// Blends all four channels, alpha included. t is not limited, so values outside 0 to 1 go beyond
// the two colours.
Rgb mix(Rgb x, Rgb y, double t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

Rgb lighter(Rgb c, double t) {
    // White gets the alpha of c, so the blend leaves the transparency as it was; darker does the
    // same with black.
    return mix(c, {1, 1, 1, c.a}, t);
}
Rgb darker(Rgb c, double t) {
    return mix(c, {0, 0, 0, c.a}, t);
}
Rgb withAlpha(Rgb c, double a) {
    return {c.r, c.g, c.b, a};
}

Picture::Picture(int width, int height) : m_width(width), m_height(height) {
    // The check comes before any cairo object exists, so throwing here leaves nothing to release.
    if (width <= 0 || height <= 0) throw std::runtime_error("picture size must be positive");
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = cairo_create(m_surface);
    // Round joins and caps become the default for everything drawn on this picture, such as the
    // rounded ends of open strokes.
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
}

Picture::Picture(Picture&& other) noexcept
    : m_width(other.m_width),
      m_height(other.m_height),
      m_surface(other.m_surface),
      m_cr(other.m_cr) {
    // Both handles move to the new object. Clearing them here keeps the destructor of the old one
    // from releasing them a second time.
    other.m_surface = nullptr;
    other.m_cr = nullptr;
}

Picture& Picture::operator=(Picture&& other) noexcept {
    // Without this test, assigning a picture to itself would destroy the very handles it is about
    // to keep.
    if (this != &other) {
        if (m_cr) cairo_destroy(m_cr);
        if (m_surface) cairo_surface_destroy(m_surface);
        m_width = other.m_width;
        m_height = other.m_height;
        m_surface = other.m_surface;
        m_cr = other.m_cr;
        other.m_surface = nullptr;
        other.m_cr = nullptr;
    }
    return *this;
}

Picture::~Picture() {
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

// Stops at the first pixel that isn't fully opaque. png() uses the answer to leave out the alpha
// channel.
bool Picture::opaque() const {
    cairo_surface_flush(m_surface);
    const uint8_t* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < m_width; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

std::vector<uint8_t> Picture::png() const {
    cairo_surface_flush(m_surface);
    const bool rgbOnly = opaque();
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors with a long jump that lands here with a non-zero value. The branch
    // frees the libpng structures and turns the error into an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    // Level 9 trades encoding time for the smallest files.
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, m_width, m_height, 8,
                 rgbOnly ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const uint8_t* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    const int channels = rgbOnly ? 3 : 4;
    std::vector<uint8_t> row(static_cast<size_t>(m_width) * channels);
    for (int y = 0; y < m_height; ++y) {
        auto* src = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < m_width; ++x) {
            uint8_t px[4];
            pixelRgba(src[x], px);
            // The pixel is in R, G, B, A order, so copying three channels simply drops the alpha
            // of an opaque picture.
            std::copy(px, px + channels, row.begin() + x * channels);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// JPEG has no alpha, so it is dropped: fully transparent pixels come out black, and partly
// transparent ones in their plain colour without any background mixed in.
std::vector<uint8_t> Picture::jpg(int quality) const {
    cairo_surface_flush(m_surface);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one itself and enlarges it as needed. It stays ours
    // to free at the end.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = m_width;
    cinfo.image_height = m_height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above and would overwrite later settings,
    // so quality and coding options come after this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    const uint8_t* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    std::vector<uint8_t> row(static_cast<size_t>(m_width) * 3);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* src = reinterpret_cast<const uint32_t*>(data + cinfo.next_scanline * stride);
        for (int x = 0; x < m_width; ++x) {
            uint8_t px[4];
            pixelRgba(src[x], px);
            std::copy(px, px + 3, row.begin() + x * 3);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer's address and size are final once compression has finished, so the copy must not
    // be made earlier.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

Picture Picture::thumbnail(int w, int h) const {
    // The 1.0 in the list stops small pictures from being enlarged. A 540 x 600 picture in a 100 x
    // 100 box gets a scale of 1/6 and becomes 90 x 100.
    double s = std::min({1.0, static_cast<double>(w) / m_width, static_cast<double>(h) / m_height});
    // A very thin picture could round to 0, which the constructor refuses, so each side is at
    // least 1.
    int tw = std::max(1, static_cast<int>(std::lround(m_width * s)));
    int th = std::max(1, static_cast<int>(std::lround(m_height * s)));
    Picture t(tw, th);
    cairo_scale(t.cr(), s, s);
    cairo_set_source_surface(t.cr(), m_surface, 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(t.cr()), CAIRO_FILTER_GOOD);
    cairo_paint(t.cr());
    // Later drawing on the thumbnail uses its own pixels again instead of the scaled units.
    cairo_identity_matrix(t.cr());
    return t;
}

// Each result is the new state, so equal seeds give equal sequences. A state of 0 would stay 0 for
// ever, since shifting and XOR can't make a bit out of nothing.
uint64_t Rand::next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return m_state;
}

double Rand::uniform(double lo, double hi) {
    // Keeps the upper 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd,
    // which gives a fraction from 0 up to but not including 1.
    return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0;
}

int Rand::range(int lo, int hi) {
    // Both ends can come up: range(2, 5) takes the remainder by 4 and adds 0 to 3. hi must not be
    // below lo; with hi = lo - 1 the divisor would be 0.
    return lo + static_cast<int>(next() % (hi - lo + 1));
}

// Hashes the bytes in order, letting the product wrap at 64 bits. Changing either constant would
// change every picture that draws its random numbers from a seed made here.
uint64_t seedOf(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    // Reading the bytes as unsigned keeps those above 127, as in UTF-8 text, from being
    // sign-extended into the hash.
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius beyond half a side would make the corners overlap; an oversized one on a 166 x 40
    // box becomes 20.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // cairo_arc joins each arc to the previous point with a line, and those lines form the
    // straight sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, std::initializer_list<Point> corners) {
    // The first corner is read without a check, so the list needs at least one.
    const Point* corner = corners.begin();
    cairo_move_to(cr, corner->x, corner->y);
    for (++corner; corner != corners.end(); ++corner)
        cairo_line_to(cr, corner->x, corner->y);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The scale applies while the path is built and is undone before anything is stroked, so the
    // outline has the same width all round. Neither half axis may be 0, which would make the
    // matrix singular.
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotationDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // The -90 turns the first tip upwards. Tips and notches alternate in equal steps, 36
        // degrees for a five-pointed star.
        double ang = (rotationDeg - 90 + i * 180.0 / points) * M_PI / 180;
        double r = (i % 2 == 0) ? outer : inner;
        double x = cx + r * std::cos(ang), y = cy + r * std::sin(ang);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, Rgb c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, clamp01(c.a));
}

void fillColor(cairo_t* cr, Rgb c) {
    setColor(cr, c);
    cairo_fill(cr);
}

void strokeColor(cairo_t* cr, Rgb c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void doubleStroke(cairo_t* cr, Rgb under, double underWidth, Rgb over, double overWidth) {
    setColor(cr, under);
    cairo_set_line_width(cr, underWidth);
    // The path is kept for the second, narrower stroke on top. Widths of 6.6 and 3.6 leave a rim
    // of 1.5 on either side.
    cairo_stroke_preserve(cr);
    strokeColor(cr, over, overWidth);
}

namespace {

// Fills the current path with the source already set, then outlines it when width > 0.
void fillThenOutline(cairo_t* cr, Rgb line, double width) {
    // The stroke is centred on the path and painted last, so its inner half covers the edge of the
    // fill.
    if (width > 0) {
        cairo_fill_preserve(cr);
        strokeColor(cr, line, width);
    } else {
        cairo_fill(cr);
    }
}

}  // namespace

void fillStroke(cairo_t* cr, Rgb fill, Rgb line, double width) {
    setColor(cr, fill);
    fillThenOutline(cr, line, width);
}

// Takes over the pattern, so callers can pass a new gradient directly and must not use it again.
void fillPatternStroke(cairo_t* cr, cairo_pattern_t* fill, Rgb line, double width) {
    cairo_set_source(cr, fill);
    cairo_pattern_destroy(fill);
    fillThenOutline(cr, line, width);
}

cairo_pattern_t* linear(double x0, double y0, double x1, double y1, std::vector<Rgb> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (size_t i = 0; i < stops.size(); ++i) {
        // Spreads the stops evenly, so four colours sit at 0, 1/3, 2/3 and 1. The single colour is
        // treated apart because it would divide by zero.
        double t = stops.size() == 1 ? 0 : static_cast<double>(i) / (stops.size() - 1);
        cairo_pattern_add_color_stop_rgba(p, t, stops[i].r, stops[i].g, stops[i].b, stops[i].a);
    }
    return p;
}

cairo_pattern_t* radial(double cx, double cy, double r0, double r1, std::vector<Rgb> stops) {
    // Both circles share one centre, so the shading is even in all directions; r0 is the radius up
    // to which the first colour holds.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    for (size_t i = 0; i < stops.size(); ++i) {
        double t = stops.size() == 1 ? 0 : static_cast<double>(i) / (stops.size() - 1);
        cairo_pattern_add_color_stop_rgba(p, t, stops[i].r, stops[i].g, stops[i].b, stops[i].a);
    }
    return p;
}

namespace {

// Fills the disc of radius r round (cx, cy) with `pattern`, which it takes over.
void fillDisc(cairo_t* cr, cairo_pattern_t* pattern, double cx, double cy, double r) {
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    // The arc would be joined to an existing current point by a line, so the path must be empty at
    // this call.
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
}

// An ellipse of half axes rx, ry round (cx, cy), shaded from its centre outwards through
// `stops`.
void radialShadow(cairo_t* cr, double cx, double cy, double rx, double ry, std::vector<Rgb> stops) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Squashes a circle of radius rx to height ry, gradient included, so the shading follows the
    // ellipse. rx must not be 0.
    cairo_scale(cr, 1, ry / rx);
    fillDisc(cr, radial(0, 0, 0, rx, std::move(stops)), 0, 0, rx);
    cairo_restore(cr);
}

}  // namespace

void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    radialShadow(cr, cx, cy, rx, ry, {hex(0x000000, alpha), hex(0x000000, 0)});
}

void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // Dense out to two thirds of its width, so it still reads on sand and snow where the
    // feet hide its middle; a warm near-black rather than grey.
    radialShadow(cr, cx, cy, rx, ry,
                 {hex(0x1a1008, 0.62), hex(0x1a1008, 0.56), hex(0x1a1008, 0.46),
                  hex(0x1a1008, 0.22), hex(0x1a1008, 0)});
}

void glow(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    // The alpha falls to 45 percent at half the radius and to nothing at the rim, so the disc has
    // no visible edge.
    fillDisc(cr, radial(cx, cy, 0, r, {c, withAlpha(c, c.a * 0.45), withAlpha(c, 0)}), cx, cy, r);
}

double text(cairo_t* cr, const std::string& utf8, double cx, double cy, double size, Rgb fill,
            Rgb outline, double outlineWidth, bool bold) {
    PangoLayout* layout = makeLayout(cr, utf8, size, bold);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Horizontally the text is centred by its advance box, vertically by the inked area, so a
    // caption without descenders doesn't sit too high.
    double x = cx - logical.width / 2.0 - logical.x;
    double y = cy - (ink.y + ink.height / 2.0);
    cairo_save(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    if (outlineWidth > 0) {
        setColor(cr, outline);
        // The stroke is centred on the glyph edge and the fill hides its inner half. Doubling it
        // leaves the requested width visible outside.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    fillColor(cr, fill);
    cairo_restore(cr);
    g_object_unref(layout);
    return logical.width;
}

double textWidth(const std::string& utf8, double size, bool bold) {
    // Measuring needs a context but paints nothing, so a tiny surface will do. The result leaves
    // out any outline.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = makeLayout(cr, utf8, size, bold);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return logical.width;
}

void drawButton(Picture& pic, const ButtonLook& look, bool pressed) {
    cairo_t* cr = pic.cr();
    const double w = pic.width(), h = pic.height();
    // Lift and top add up to 7 in both states, so the face keeps its height and moves down by 4
    // when pressed. On an 80 high picture it spans 1 to 72 raised and 5 to 76 pressed.
    const double lift = pressed ? 2 : 6;
    const double top = pressed ? 5 : 1;
    Rgb base = pressed ? darker(look.base, 0.18) : look.base;
    // Lip under the button: gives it depth; the pressed one sits on it.
    roundRect(cr, 2, top + 2, w - 4, h - top - 4, look.radius);
    fillStroke(cr, darker(look.base, 0.45), ink(), 2.5);
    roundRect(cr, 2, top, w - 4, h - top - lift - 2, look.radius);
    fillPatternStroke(cr,
                      linear(0, top, 0, h - lift, {lighter(base, 0.35), base, darker(base, 0.12)}),
                      ink(), 2.5);
    // Shine on the upper half.
    roundRect(cr, 9, top + 4, w - 18, (h - lift - top) * 0.42, look.radius * 0.7);
    fillColor(cr, hex(0xffffff, pressed ? 0.18 : 0.38));
    if (!look.caption.empty()) {
        double size = look.captionSize;
        // Shrinks the caption until it leaves 12 free on each side, but stops once the size is
        // down to 10, so a very long caption can still be wider.
        while (size > 10 && textWidth(look.caption, size) > w - 24)
            size -= 1;
        text(cr, look.caption, w / 2, top + (h - lift - top) / 2 + 1, size,
             pressed ? hex(0xfff3c4) : hex(0xffffff), darker(look.base, 0.55), 2.4);
    }
}

void drawPanel(Picture& pic, Rgb frame, Rgb face, double radius) {
    cairo_t* cr = pic.cr();
    const double w = pic.width(), h = pic.height();
    roundRect(cr, 3, 5, w - 6, h - 8, radius);
    fillColor(cr, hex(0x000000, 0.25));
    roundRect(cr, 2, 2, w - 4, h - 8, radius);
    fillPatternStroke(cr, linear(0, 0, 0, h, {lighter(frame, 0.25), frame, darker(frame, 0.2)}),
                      ink(), 3);
    roundRect(cr, 14, 14, w - 28, h - 32, radius * 0.6);
    fillPatternStroke(cr, linear(0, 14, 0, h - 18, {lighter(face, 0.3), face}), darker(frame, 0.35),
                      2);
    // A faint dot pattern on the face so large boards do not look empty.
    cairo_save(cr);
    roundRect(cr, 16, 16, w - 32, h - 36, radius * 0.5);
    // Dots at the edge of the face are cut off instead of spilling onto the frame. The restore
    // lifts the clip again, which the rivets in the corners need.
    cairo_clip(cr);
    for (int y = 30, row = 0; y < h - 20; y += 34, ++row)
        for (int x = 30 + (row % 2) * 17; x < w - 20; x += 34) {
            ellipse(cr, x, y, 4, 3.4);
            fillColor(cr, withAlpha(frame, 0.08));
        }
    cairo_restore(cr);
    // Corner rivets.
    for (auto [x, y] : {std::pair{9.0, 9.0}, {w - 9, 9.0}, {9.0, h - 15}, {w - 9, h - 15}}) {
        ellipse(cr, x, y, 3.5, 3.5);
        fillStroke(cr, hex(0xffe08a), darker(frame, 0.5), 1);
    }
}

Picture captionPicture(const std::string& utf8, double size, Rgb fill, Rgb outline, int padX,
                       int padY) {
    // The measured width has no room for the outline, so the padding has to provide it.
    int w = static_cast<int>(std::ceil(textWidth(utf8, size))) + padX * 2;
    int h = static_cast<int>(std::ceil(size * 1.25)) + padY * 2;
    Picture pic(w, h);
    text(pic.cr(), utf8, w / 2.0, h / 2.0, size, fill, outline, std::max(2.0, size / 10));
    return pic;
}

Picture digitAtlas(const std::string& glyphs, int cellW, int cellH, Rgb fill, Rgb outline) {
    // One cell per byte of the string, so the glyphs have to be single-byte characters. An empty
    // string would give a width of 0, which the constructor rejects.
    Picture pic(cellW * static_cast<int>(glyphs.size()), cellH);
    cairo_t* cr = pic.cr();
    double size = cellH * 0.95;
    double ow = std::max(1.5, cellH / 11.0);
    // Fit the widest glyph into a cell (outline included).
    while (size > 6 && textWidth("0", size) + ow * 2 > cellW - 1)
        size -= 0.5;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        double cx = cellW * (i + 0.5);
        cairo_save(cr);
        cairo_rectangle(cr, cellW * i, 0, cellW, cellH);
        // The clip confines each glyph and its outline to its own cell, so neighbouring cells
        // don't pick up stray pixels when cut from the atlas.
        cairo_clip(cr);
        cairo_pattern_t* grad = linear(0, 0, 0, cellH, {lighter(fill, 0.45), fill});
        PangoLayout* layout = makeLayout(cr, std::string(1, glyphs[i]), size, true);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // Centred on the inked area in both directions, so a narrow 1 sits in the middle of its
        // cell just as a 0 does.
        cairo_move_to(cr, cx - ink.width / 2.0 - ink.x, cellH / 2.0 - (ink.y + ink.height / 2.0));
        pango_cairo_layout_path(cr, layout);
        setColor(cr, outline);
        cairo_set_line_width(cr, ow * 2);
        cairo_stroke_preserve(cr);
        cairo_set_source(cr, grad);
        cairo_fill(cr);
        cairo_pattern_destroy(grad);
        g_object_unref(layout);
        cairo_restore(cr);
    }
    return pic;
}

void drawBone(cairo_t* cr, double cx, double cy, double len, double thick, double angleDeg) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angleDeg * M_PI / 180);
    double half = len / 2, r = thick * 0.62;
    // Leftover path pieces would otherwise become part of the bone.
    cairo_new_path(cr);
    cairo_rectangle(cr, -half + r * 0.6, -thick / 2, len - r * 1.2, thick);
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, sx * (half - r * 0.9), sy * r * 0.75, r, 0, 2 * M_PI);
        }
    // The shaft and the four knobs overlap and run in the same direction, so the winding rule
    // fills their union. The even-odd rule would leave holes at the overlaps.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Outline first (thicker stroke), then the fill on top so inner seams vanish.
    setColor(cr, ink());
    cairo_set_line_width(cr, std::max(2.0, thick / 5));
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = linear(0, -thick, 0, thick, {hex(0xffffff), hex(0xf3e6c8), hex(0xd8c29a)});
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawSparkle(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    // The glow has to be finished before the star's path is begun, because its own fill clears the
    // current path.
    glow(cr, cx, cy, r, withAlpha(c, 0.6));
    starPath(cr, cx, cy, r, r * 0.22, 4, 0);
    fillColor(cr, lighter(c, 0.6));
}

void drawCoinStar(cairo_t* cr, double cx, double cy, double r, Rgb fill, bool filled) {
    starPath(cr, cx, cy, r, r * 0.5, 5, 0);
    if (filled) {
        fillPatternStroke(
            cr, linear(0, cy - r, 0, cy + r, {lighter(fill, 0.5), fill, darker(fill, 0.15)}), ink(),
            std::max(1.5, r / 9));
        // A small pale star moved towards the upper left serves as the highlight.
        starPath(cr, cx - r * 0.12, cy - r * 0.12, r * 0.45, r * 0.2, 5, 0);
        fillColor(cr, hex(0xffffff, 0.45));
    } else {
        // The empty star ignores the given fill colour and uses a fixed translucent brown.
        fillStroke(cr, hex(0x7a6a5a, 0.75), hex(0x4a3a2e), std::max(1.5, r / 9));
    }
}

}  // namespace assetgen
