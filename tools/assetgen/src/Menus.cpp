// The chapter map and level picker pictures (ChooseLayer/), and the title page's intro and
// start-button glow animations.

#include <cmath>
#include <cstdint>
#include <string>

#include "Figures.h"
#include "Registry.h"

namespace assetgen {

namespace {

std::string num(int n) {
    // Lets the integer loop counters be joined into file names with +.
    return std::to_string(n);
}

constexpr int kChapterW = 220, kChapterH = 170;  // chapter 2 <= 340, chapter 4 <= 400 wide
constexpr int kBandW = 600, kBandH = 700;        // tiles seamlessly, wider than any window
// The band is the picker's only backdrop: centred at 472 it reaches down past the bottom bar's
// edge (124) and up under the top bar (788); its top rows, under the top bar's body, stay clear
// so the bar's face shows whether the picker is drawn over the bars or under them.
constexpr int kBandClearTop = 20;

// Locked look: the picture in greys, a little darker (premultiplied pixels stay valid
// because every channel is scaled by the same grey factor of the alpha-weighted colour).
void greyOut(Picture& pic) {
    // Pending cairo drawing has to reach memory before the pixels are read directly, or the loop
    // could work on stale data.
    cairo_surface_flush(pic.surface());
    uint8_t* data = cairo_image_surface_get_data(pic.surface());
    const int stride = cairo_image_surface_get_stride(pic.surface());
    for (int y = 0; y < pic.height(); ++y) {
        // The stride counts bytes, so it is applied to the byte pointer before the cast to 32-bit
        // pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < pic.width(); ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The weights add up to 256, so the shift by 8 divides by their sum and grey can't
            // exceed the largest channel. Opaque white gives 255 here and 255 * 85 / 100 = 216
            // after darkening, still below its alpha of 255.
            uint32_t grey = (r * 77 + g * 150 + b * 29) >> 8;
            grey = grey * 85 / 100;
            row[x] = (a << 24) | (grey << 16) | (grey << 8) | grey;
        }
    }
    // Tells cairo that the pixels changed behind its back, which it needs to know before the same
    // surface is drawn on again.
    cairo_surface_mark_dirty(pic.surface());
}

// Draws a lock of scale s round (cx, cy). The shackle comes first so that the body covers its open
// ends. At s = 30 the body is 39 wide and 30 high, from cy - 10.5 to cy + 19.5.
void padlock(cairo_t* cr, double cx, double cy, double s) {
    // With y pointing down, the angles from pi to 2 pi run over the top, which gives the upper
    // half circle.
    cairo_arc(cr, cx, cy - s * 0.35, s * 0.42, M_PI, 2 * M_PI);
    doubleStroke(cr, ink(), s * 0.22, hex(0xc8c8d0), s * 0.12);
    roundRect(cr, cx - s * 0.65, cy - s * 0.35, s * 1.3, s * 1.0, s * 0.18);
    fillPatternStroke(
        cr, linear(0, cy - s * 0.35, 0, cy + s * 0.65, {hex(0xffe07a), hex(0xd8901a)}), ink(), 2.4);
    ellipse(cr, cx, cy + s * 0.1, s * 0.12, s * 0.16);
    fillColor(cr, ink());
}

// An island of the chapter's terrain with its name on a wooden bar.
Picture chapterIsland(int chapter, bool locked) {
    const ChapterLook& look = chapterLook(chapter);
    Picture pic(kChapterW, kChapterH);
    cairo_t* cr = pic.cr();
    const double cx = kChapterW / 2.0;
    // The island fills the lower part: the chapter's stars are laid over its rim (h/7).
    cairo_save(cr);
    // Moves the scenery down by 20 until the matching restore; the name bar and padlock further
    // down use plain picture coordinates. The lower rim then ends at 104 + 44 + 20 = 168, which
    // leaves 2 of the 170 rows for the outline.
    cairo_translate(cr, 0, 20);
    // The brown ellipse sits 16 lower than the ground ellipse drawn over it, so what remains
    // visible looks like the thickness of the island.
    ellipse(cr, cx, 104, 100, 44);
    fillPatternStroke(cr, linear(0, 80, 0, 150, {hex(0xb0805a), hex(0x6a4a30)}), ink(), 2.6);
    ellipse(cr, cx, 88, 100, 40);
    fillPatternStroke(cr, radial(cx - 30, 70, 4, 110, {lighter(look.ground, 0.3), look.ground}),
                      ink(), 2.6);
    Rand rnd(seedOf("island") + chapter);
    switch (chapter) {
        case 1:
            for (int k = 0; k < 5; ++k) {
                // The remainders vary the row without random numbers: feet alternate between 84
                // and 92, and heights run 46, 56, 66, 46, 56.
                double x = 40 + k * 34, b = 84 + (k % 2) * 8, h = 46 + (k % 3) * 10;
                roundRect(cr, x - 3, b - h * 0.3, 6, h * 0.3, 2);
                fillStroke(cr, hex(0x6a4426), ink(), 1.2);
                // The crown's base lies at a quarter of the height while the trunk reaches up to
                // 0.3 of it, so the crown hides the trunk's top end.
                polygon(cr, {{x, b - h}, {x + 14, b - h * 0.25}, {x - 14, b - h * 0.25}});
                fillStroke(cr, hex(0x2f8a3a), ink(), 1.6);
            }
            break;
        case 2:
            ellipse(cr, cx + 10, 92, 54, 18);
            fillStroke(cr, hex(0x7a8a3a), ink(), 2);
            for (int k = 0; k < 4; ++k) {
                ellipse(cr, cx - 20 + k * 16, 88 - (k % 2) * 6, 5, 5);
                fillStroke(cr, hex(0xb0c070), ink(), 1.2);
            }
            // Trunk and side branch are two sub-paths of one path, so the single stroke below
            // draws both.
            cairo_move_to(cr, 40, 90);
            cairo_line_to(cr, 44, 36);
            cairo_line_to(cr, 60, 20);
            cairo_move_to(cr, 44, 50);
            cairo_line_to(cr, 26, 34);
            strokeColor(cr, hex(0x3b3424), 6);
            break;
        case 3:
            polygon(cr, {{cx - 40, 94}, {cx + 10, 30}, {cx + 60, 94}});
            fillPatternStroke(cr, linear(cx - 40, 0, cx + 60, 0, {hex(0xf8d080), hex(0xc08a40)}),
                              ink(), 2.2);
            roundRect(cr, 44, 52, 12, 40, 6);
            fillStroke(cr, hex(0x4caa4a), ink(), 1.8);
            break;
        case 4:
            polygon(cr, {{cx - 60, 96}, {cx - 16, 26}, {cx + 16, 26}, {cx + 60, 96}});
            fillPatternStroke(cr, linear(0, 26, 0, 96, {hex(0x6a4a3e), hex(0x3a2a24)}), ink(), 2.4);
            // The glow goes over the flat top of the mountain and under the lava stream, so the
            // stream stays crisp.
            glow(cr, cx, 24, 30, hex(0xff7a2a, 0.9));
            cairo_move_to(cr, cx - 6, 30);
            cairo_curve_to(cr, cx - 14, 60, cx + 4, 70, cx - 10, 94);
            strokeColor(cr, hex(0xff8a1a), 5);
            break;
        // Chapter 5 lands here, as would a number without a case of its own.
        default:
            polygon(cr,
                    {{cx - 70, 94}, {cx - 20, 28}, {cx + 10, 60}, {cx + 36, 36}, {cx + 76, 94}});
            fillPatternStroke(cr, linear(0, 28, 0, 94, {hex(0xffffff), hex(0xb0d0e8)}),
                              hex(0x4a6a86), 2.2);
            break;
    }
    (void)rnd;
    // Drops the shift of 20, so the bar below is placed from the picture's real top edge.
    cairo_restore(cr);
    // Name bar on top, with the chapter's number in a badge.
    roundRect(cr, cx - 78, 4, 156, 36, 12);
    fillPatternStroke(cr, linear(0, 4, 0, 40, {hex(0xe8a860), hex(0xa86a30)}), ink(), 2.4);
    // The name is centred 12 right of the middle because the badge takes up the bar's left end,
    // from cx - 75 to cx - 45.
    text(cr, look.name, cx + 12, 22, 21, hex(0xffffff), hex(0x6a3410), 2);
    ellipse(cr, cx - 60, 22, 15, 15);
    fillStroke(cr, look.accent, ink(), 2.2);
    text(cr, std::to_string(chapter), cx - 60, 22, 20, hex(0xffffff), ink(), 2);
    // Greying covers the name bar and badge too. The padlock must follow it to stay golden.
    if (locked) {
        greyOut(pic);
        padlock(cr, cx, 96, 30);
    }
    return pic;
}

// A level picture and where the picker lays its pig preview on it: centred at 0.45 of the
// height from the top, at half the size of the pig's own picture. Each picture is tall
// enough that the preview (a boss's crown included) stays below the caption banner.
struct LevelFrame {
    // Size of the whole picture in pixels, banner and stage included.
    int w, h;
    double previewHalf;  // half the preview's height
};
// Variants other than 3 and 5 get the ordinary frame. For variant 3 the preview's centre is at 140
// * 0.45 = 63, so its top edge is at 63 - 30 = 33, below the banner, which ends at 30.
LevelFrame levelFrame(int variant) {
    if (variant == 5) return {150, 216, 67.5};  // big boss, 280 x 270 at 0.5
    if (variant == 3) return {124, 140, 30};    // small boss, 120 x 120 at 0.5
    return {112, 122, 22.5};                    // ordinary pig, 90 x 90 at 0.5
}

enum class LevelLook { Normal, Disabled, Selected };

constexpr double kBannerTop = 2, kBannerH = 28;

// Draws the round platform under the preview and derives its position from the frame, so that it
// follows the pig's size. The feet are taken to be 0.8 of the half height below the preview's
// centre: for an ordinary pig 122 * 0.45 + 22.5 * 0.8 = 72.9.
void levelStage(cairo_t* cr, const LevelFrame& f, const ChapterLook& look) {
    const double c = f.w / 2.0, feet = f.h * 0.45 + f.previewHalf * 0.8;
    const double rx = f.w * 0.44, ry = f.w * 0.25;
    // The earth goes a quarter of ry lower than the ground surface, which is drawn second and
    // leaves just its lower edge showing.
    ellipse(cr, c, feet + ry * 0.25, rx, ry);
    fillPatternStroke(cr, linear(0, feet - ry, 0, feet + ry * 1.3, {hex(0xb0805a), hex(0x6a4a30)}),
                      ink(), 2.4);
    ellipse(cr, c, feet, rx, ry * 0.9);
    fillPatternStroke(cr,
                      radial(c - f.w * 0.15, feet - ry * 0.4, 2, f.w * 0.5,
                             {lighter(look.ground, 0.35), look.ground}),
                      ink(), 2.4);
}

void levelBanner(cairo_t* cr, const LevelFrame& f, int variant, const ChapterLook& look) {
    const std::string caption = variant == 5 ? "BOSS关卡" : "关卡";
    const Rgb banner = variant == 5 ? hex(0xd83a2a) : variant == 3 ? hex(0xff9a1e) : look.accent;
    // The bar is the caption plus 15 on each side, but at most the picture's width less 8, which
    // keeps 4 pixels free at either edge. The cap narrows the bar alone; the caption keeps its
    // size.
    const double c = f.w / 2.0, bw = std::min(f.w - 8.0, textWidth(caption, 18) + 30);
    roundRect(cr, c - bw / 2, kBannerTop, bw, kBannerH, 10);
    fillPatternStroke(
        cr, linear(0, kBannerTop, 0, kBannerTop + kBannerH, {lighter(banner, 0.3), banner}), ink(),
        2.2);
    text(cr, caption, c, kBannerTop + kBannerH / 2, 18, hex(0xffffff), darker(banner, 0.5), 2);
}

// Normal and Disabled share the stage and banner, and Disabled is then greyed and locked. Selected
// leaves both out and returns a ring on a transparent ground.
Picture levelPicture(int chapter, int variant, LevelLook mode) {
    const LevelFrame f = levelFrame(variant);
    Picture pic(f.w, f.h);
    cairo_t* cr = pic.cr();
    const ChapterLook& look = chapterLook(chapter);
    // The ring's centre lies between the preview's centre and its feet, so that it surrounds pig
    // and platform together.
    const double c = f.w / 2.0, mid = f.h * 0.45 + f.previewHalf * 0.3;
    if (mode == LevelLook::Selected) {  // a ring round the stage and the pig on it
        glow(cr, c, mid, c, hex(0xfff27a, 0.9));
        // The cap at 0.4 of the height keeps the ring inside the picture. None of the three frames
        // reaches it: the big boss needs 67.5 * 1.1 + 10 = 84.25 and may have 86.4. The sparkles
        // below use the uncapped height, so they sit on the ring as long as that holds.
        ellipse(cr, c, mid, f.w * 0.44, std::min(f.h * 0.4, f.previewHalf * 1.1 + 10));
        strokeColor(cr, hex(0xffffff), 5);
        for (int k = 0; k < 4; ++k)
            drawSparkle(cr, c + f.w * 0.44 * std::cos(k * M_PI / 2 + 0.6),
                        mid + (f.previewHalf * 1.1 + 10) * std::sin(k * M_PI / 2 + 0.6), 8,
                        hex(0xffffff));
        return pic;
    }
    levelStage(cr, f, look);
    levelBanner(cr, f, variant, look);
    if (mode == LevelLook::Disabled) {
        greyOut(pic);
        padlock(cr, c, f.h * 0.45 + f.previewHalf * 0.5, f.w * 0.16);
    }
    return pic;
}

// A faint paw print: a pad and four toes.
void pawPrint(cairo_t* cr, double x, double y, double r, double angle, Rgb c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // The pad and the toes are collected in one path and filled once. Separate fills in a
    // translucent colour would darken wherever two shapes overlap.
    ellipse(cr, 0, r * 0.35, r * 0.6, r * 0.5);
    for (int k = 0; k < 4; ++k) {
        cairo_new_sub_path(cr);
        // The toes are spread evenly about the middle at -0.63, -0.21, 0.21 and 0.63 of r, and the
        // two inner ones are raised by a further 0.18 r to form an arch.
        ellipse(cr, (k - 1.5) * r * 0.42, -r * (0.35 + (k == 1 || k == 2 ? 0.18 : 0)), r * 0.2,
                r * 0.24);
    }
    fillColor(cr, c);
    cairo_restore(cr);
}

Picture levelBand() {
    // Two copies drift side by side: every cloud and paw print is drawn again one width over
    // so the band wraps without a seam.
    Picture pic(kBandW, kBandH);
    cairo_t* cr = pic.cr();
    // The rows above the rectangle are left unpainted, so the sky begins below the clear strip.
    cairo_rectangle(cr, 0, kBandClearTop, kBandW, kBandH - kBandClearTop);
    fillPatternStroke(cr,
                      linear(0, kBandClearTop, 0, kBandH,
                             {hex(0x7ccaf6), hex(0xb4e4fc), hex(0xdaf2fc), hex(0xeef8e4)}),
                      {}, 0);
    // The seed is fixed by the text, so each run places the same paws and clouds. Adding or
    // reordering random calls moves whatever is drawn after them.
    Rand rnd(seedOf("band"));
    // A shape at x = 595 runs off the right edge, and its copy at -5 supplies the missing part at
    // the left edge. The wrap is horizontal; nothing is repeated vertically.
    const double offs[3] = {-static_cast<double>(kBandW), 0.0, static_cast<double>(kBandW)};
    for (int k = 0; k < 22; ++k) {
        // The random values are taken once per shape, outside the loop over the offsets. Taken
        // inside it, the three copies would differ and the seam would show.
        const double x = rnd.uniform(0, kBandW), y = rnd.uniform(60, kBandH - 20),
                     r = rnd.uniform(11, 16), a = rnd.uniform(-0.5, 0.5);
        for (double off : offs)
            pawPrint(cr, x + off, y, r, a, hex(0x5aa8dc, 0.16));
    }
    for (int k = 0; k < 16; ++k) {
        double x = rnd.uniform(0, kBandW), y = rnd.uniform(70, kBandH - 40),
               r = rnd.uniform(30, 60);
        for (double off : offs) {
            // Each puff is an x offset, a y offset and a size, all in units of the cloud's r. The
            // four circles are filled as one path, so no overlaps show through the translucent
            // white.
            const double puffs[4][3] = {
                {0, 0, 1}, {-0.9, 0.2, 0.7}, {0.9, 0.15, 0.75}, {0.1, -0.5, 0.7}};
            for (const auto& p : puffs) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + off + p[0] * r, y + p[1] * r, p[2] * r * 0.85, 0, 2 * M_PI);
            }
            fillColor(cr, hex(0xffffff, 0.8));
        }
    }
    return pic;
}

Picture mapBackground() {
    Picture pic(540, 700);
    cairo_t* cr = pic.cr();
    // The first and last colours are the same, so the top and bottom rows of the background match
    // in tone.
    cairo_pattern_t* g = linear(0, 0, 0, 700, {hex(0x6ec6ff), hex(0xa8e0ff), hex(0x6ec6ff)});
    cairo_set_source(cr, g);
    // The context holds its own reference to the pattern, so ours can be dropped before painting.
    cairo_pattern_destroy(g);
    cairo_paint(cr);
    Rand rnd(seedOf("mapbg"));
    for (int k = 0; k < 30; ++k) {
        double x = rnd.uniform(0, 540), y = rnd.uniform(0, 700);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 8, y - 4, x + 16, y + 4, x + 24, y);
        strokeColor(cr, hex(0xffffff, 0.5), 2.5);
    }
    return pic;
}

// Draws the picker's upper or lower bar. The straight body stops 14 rows short of the picture's
// inner side, and the scallops bulge into that strip.
Picture frameBar(int h, bool top) {
    Picture pic(540, h);
    cairo_t* cr = pic.cr();
    double y0 = top ? 0 : 14, y1 = top ? h - 14 : h;
    cairo_rectangle(cr, 0, y0, 540, y1 - y0);
    fillPatternStroke(cr, linear(0, y0, 0, y1, {hex(0xe8a860), hex(0xb06a30), hex(0x8a4a20)}), {},
                      0);
    for (int x = 0; x < 540; x += 54) {
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y1);
        strokeColor(cr, hex(0x6a3a18, 0.35), 2);
    }
    // Scalloped edge towards the screen's middle.
    double edge = top ? y1 : y0;
    for (int x = 0; x <= 540; x += 36) {
        cairo_new_sub_path(cr);
        // With y pointing down, 0 to pi is the lower half circle, for the top bar, and pi to 2 pi
        // the upper half, for the bottom bar. The new sub-path keeps neighbouring arcs from being
        // joined by a line.
        cairo_arc(cr, x + 18, edge, 18, top ? 0 : M_PI, top ? M_PI : 2 * M_PI);
    }
    fillStroke(cr, hex(0xb06a30), ink(), 2.4);
    // The arcs are left open, so they have no outline along the edge itself; this pale line covers
    // the join between them and the body.
    cairo_move_to(cr, 0, edge);
    cairo_line_to(cr, 540, edge);
    strokeColor(cr, hex(0xffd090, 0.6), 3);
    return pic;
}

Picture labelBar() {
    Picture pic(170, 44);
    cairo_t* cr = pic.cr();
    // A radius of 20 is half the height of 40, so the ends become full half circles.
    roundRect(cr, 2, 2, 166, 40, 20);
    fillPatternStroke(cr, linear(0, 0, 0, 44, {hex(0x3a2a1e, 0.85), hex(0x5a4030, 0.85)}),
                      hex(0xffd090), 2.5);
    return pic;
}

// Glyph 0 selects the arrow and any other value the plus. Either branch just builds a path, and
// the stroke after them draws it.
Picture smallRoundButton(Rgb base, int glyph) {
    Picture pic(38, 38);
    cairo_t* cr = pic.cr();
    ellipse(cr, 19, 19, 16, 16);
    fillPatternStroke(cr, linear(0, 0, 0, 38, {lighter(base, 0.35), base}), ink(), 2.2);
    if (glyph == 0) {  // arrow
        cairo_move_to(cr, 14, 11);
        cairo_line_to(cr, 25, 19);
        cairo_line_to(cr, 14, 27);
    } else {  // plus
        cairo_move_to(cr, 19, 11);
        cairo_line_to(cr, 19, 27);
        cairo_move_to(cr, 11, 19);
        cairo_line_to(cr, 27, 19);
    }
    strokeColor(cr, hex(0xffffff), 4);
    return pic;
}

Picture closeButton() {
    Picture pic(64, 64);
    cairo_t* cr = pic.cr();
    // The shadow is the button's own disc moved down by 2, so a thin dark crescent shows below it.
    ellipse(cr, 32, 34, 28, 28);
    fillColor(cr, hex(0x000000, 0.25));
    ellipse(cr, 32, 32, 28, 28);
    fillPatternStroke(cr, linear(0, 0, 0, 64, {hex(0xff8a7a), hex(0xd8342a)}), ink(), 2.6);
    // The two passes mirror the line vertically: k = 1 runs from (21, 21) to (43, 43), k = -1 from
    // (21, 43) to (43, 21). One stroke then draws the cross.
    for (int k = -1; k <= 1; k += 2) {
        cairo_move_to(cr, 32 - 11, 32 - 11 * k);
        cairo_line_to(cr, 32 + 11, 32 + 11 * k);
    }
    strokeColor(cr, hex(0xffffff), 6);
    return pic;
}

// Intro: the dog dashes up from the bottom and sends three pigs flying (540 x 600, anchored
// at its bottom centre).
Picture introFrame(int frame) {
    Picture pic(540, 600);
    cairo_t* cr = pic.cr();
    // Maps frames 1 to 17 onto 0 to 1, so a change in the number of registered frames has to be
    // matched by this divisor.
    double t = (frame - 1) / 16.0;
    for (int k = 0; k < 3; ++k) {
        // The hit times are about 0.57, 0.62 and 0.67. Frame 11 has t = 0.625, so it is the first
        // to show pigs in flight, two at once; the third follows in frame 12.
        double hitT = (340 + 30.0 * k) / 600;  // when the dog reaches this pig
        double px = 150 + k * 120, py = 260 - k * 30;
        PigPose pose;
        pose.phase = frame * 1.3 + k;
        if (t < hitT) {
            drawPig(cr, k + 1, PigRank::Ordinary, px, py + t * 80, 1.1, pose);
        } else {
            // Progress of the flight since the hit, not limited to 1. The first pig reaches 1.3 in
            // the last frame, where its scale is down to 1.1 * 0.48.
            double f = (t - hitT) * 3;
            pose.knockedOut = true;
            cairo_save(cr);
            // The factor k - 1 sends the pigs to the left, straight up and to the right. Moving
            // the origin before rotating makes each one spin about its own position.
            cairo_translate(cr, px + (k - 1) * 300 * f, py - 420 * f);
            cairo_rotate(cr, f * 6);
            drawPig(cr, k + 1, PigRank::Ordinary, 0, 0, 1.1 * (1 - f * 0.4), pose);
            cairo_restore(cr);
            if (f < 0.4) drawSparkle(cr, px, py, 40 * (1 - f), hex(0xffe14a));
        }
    }
    // Starts at 640, below the 600 rows of the picture, and ends at 120. The dog is drawn after
    // the pigs and therefore covers them.
    double dogY = 640 - t * 520;
    glow(cr, 270, dogY, 60, hex(0xffe07a, 0.6));
    DogPose pose;
    pose.phase = frame * M_PI / 2;
    pose.charging = true;
    drawDogBack(cr, 270, dogY, 1.4, pose);
    return pic;
}

// Frame 1 is small and bright, any other frame larger and fainter, so the two together read as a
// burst that fades.
Picture introFlash(int frame) {
    Picture pic(540, 600);
    cairo_t* cr = pic.cr();
    glow(cr, 270, 300, frame == 1 ? 260 : 320, hex(0xffffff, frame == 1 ? 0.95 : 0.5));
    // Twelve points are 30 degrees apart, so turning by 15 degrees per frame puts the second
    // star's points where the first had its gaps.
    starPath(cr, 270, 300, frame == 1 ? 180 : 240, 60, 12, frame * 15);
    fillColor(cr, hex(0xfff6c0, frame == 1 ? 0.8 : 0.35));
    return pic;
}

Picture buttonGlow(int frame) {
    // Sparkles travel round the start button (the effect sits 10 left and 28 above it).
    Picture pic(280, 170);
    cairo_t* cr = pic.cr();
    const double x0 = 30, y0 = 71, w = 240, h = 84;  // the button's outline in this picture
    const double perim = 2 * (w + h);
    for (int k = 0; k < 3; ++k) {
        // Distance along the outline, clockwise from the top left corner. The perimeter is 648, so
        // the three sparkles stay 216 apart. Frame 23 would be back at frame 1, which lets the 22
        // frames loop without a repeated picture.
        double d = std::fmod((frame - 1) / 22.0 * perim + k * perim / 3, perim);
        double x, y;
        if (d < w) {
            x = x0 + d;
            y = y0;
        } else if (d < w + h) {
            x = x0 + w;
            y = y0 + d - w;
        } else if (d < 2 * w + h) {
            // The bottom edge is walked from right to left. In frame 1 the third sparkle has d =
            // 432, which gives x = 270 - 108 = 162.
            x = x0 + w - (d - w - h);
            y = y0 + h;
        } else {
            x = x0;
            y = y0 + h - (d - 2 * w - h);
        }
        drawSparkle(cr, x, y, 14, hex(0xfff6a0));
    }
    // One full wave over the 22 frames, in step with the sparkles' lap; the outline's alpha swings
    // between 0.25 and 0.6.
    double pulse = 0.5 + 0.5 * std::sin(frame * 2 * M_PI / 22);
    roundRect(cr, x0 - 4, y0 - 4, w + 8, h + 8, 22);
    strokeColor(cr, hex(0xfff6a0, 0.25 + 0.35 * pulse), 5);
    return pic;
}

}  // namespace

// Adds one job per picture, pairing an output name with a function that draws it. The loop
// variables are captured by value, so each function keeps its own numbers after the loop has moved
// on.
void registerMenus(std::vector<Job>& jobs) {
    // The frame counts here and the divisors in introFrame and buttonGlow belong together: 17
    // frames go with 16 steps, and 22 frames with a lap of 22.
    for (int f = 1; f <= 17; ++f)
        addPicture(jobs, "FirstPage/Effect/" + num(f) + ".png", [f] { return introFrame(f); });
    for (int f = 1; f <= 2; ++f)
        addPicture(jobs, "FirstPage/Effect/Other" + num(f) + ".png", [f] { return introFlash(f); });
    for (int f = 1; f <= 22; ++f)
        addPicture(jobs, "FirstPage/BtnEffect/" + num(f) + ".png", [f] { return buttonGlow(f); });
    for (int c = 1; c <= 5; ++c) {
        addPicture(jobs, "ChooseLayer/BigPoints" + num(c) + "_1.png",
                   [c] { return chapterIsland(c, false); });
        addPicture(jobs, "ChooseLayer/BigPoints" + num(c) + "_2.png",
                   [c] { return chapterIsland(c, true); });
        for (int v : {1, 3, 5}) {
            // The name ends in chapter and variant, so chapter 3 with variant 5 gives
            // Normal3_5.png, Disable3_5.png and Select3_5.png.
            std::string tail = num(c) + "_" + num(v) + ".png";
            addPicture(jobs, "ChooseLayer/Normal" + tail,
                       [c, v] { return levelPicture(c, v, LevelLook::Normal); });
            addPicture(jobs, "ChooseLayer/Disable" + tail,
                       [c, v] { return levelPicture(c, v, LevelLook::Disabled); });
            addPicture(jobs, "ChooseLayer/Select" + tail,
                       [c, v] { return levelPicture(c, v, LevelLook::Selected); });
        }
    }
    addPicture(jobs, "ChooseLayer/SmallPointsBg.png", levelBand);
    addPicture(jobs, "ChooseLayer/MoveLayerBg.png", mapBackground);
    addPicture(jobs, "ChooseLayer/BgUp.png", [] { return frameBar(112, true); });
    addPicture(jobs, "ChooseLayer/BgDown.png", [] { return frameBar(124, false); });
    addPicture(jobs, "ChooseLayer/LabelBg.png", labelBar);
    addPicture(jobs, "ChooseLayer/GoldPic.png", [] {
        Picture p(46, 36);
        drawBone(p.cr(), 23, 18, 40, 13, -20);
        return p;
    });
    addPicture(jobs, "ChooseLayer/RankBtnBg1.png",
               [] { return smallRoundButton(hex(0x3a9ae8), 0); });
    addPicture(jobs, "ChooseLayer/GoldBtnBg1.png",
               [] { return smallRoundButton(hex(0x4cc23a), 1); });
    addPicture(jobs, "ChooseLayer/Cha.png", closeButton);
    addPicture(jobs, "ChooseLayer/Star1.png", [] {
        Picture p(40, 38);
        drawCoinStar(p.cr(), 20, 20, 18, hex(0xffd21e), true);
        return p;
    });
    addPicture(jobs, "ChooseLayer/Star2.png", [] {
        Picture p(40, 38);
        drawCoinStar(p.cr(), 20, 20, 18, hex(0xffd21e), false);
        return p;
    });
    // State 1 is the raised button and state 2 the pressed one, both of the same size.
    for (int state = 1; state <= 2; ++state)
        addPicture(jobs, "ChooseLayer/StartGameBtn" + num(state) + ".png", [state] {
            Picture pic(150, 80);
            drawButton(pic, {hex(0x4cc23a), "开始", 32, 20}, state == 2);
            return pic;
        });
}

}  // namespace assetgen
