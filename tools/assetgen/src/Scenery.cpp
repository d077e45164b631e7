// The run's scenery: the five chapter backgrounds, the road (its lanes follow the game's lane
// geometry), the wind and blur overlays, the road debris, and the menu backgrounds.

#include <cmath>
#include <string>

#include "ChapterGround.h"
#include "Figures.h"
#include "Registry.h"

namespace assetgen {

namespace {

// Paints every backdrop as a fresh Picture, back to front, since later layers hide the feet and
// edges of earlier ones. Road drawing works in perspective: depthToY turns a depth into a height
// above the window's bottom edge, roadX gives the x of a lane edge at that height, and roadRow
// flips the height into a pixel row. Where a painter needs randomness it seeds its own Rand from a
// fixed text plus a chapter or frame, so no state passes between jobs and a picture comes out the
// same whichever job runs first. titleBackground reuses chapterBackground and roadFrame as its
// lower layers. registerScenery queues the painters, which run only when a job is executed.
constexpr int kRoadH = 720;

// The road's surface is translucent: the chapter's bed under it (mud, sand, basalt, ice)
// tints it, so one shared road sits on every chapter. Curbs and lane marks stay opaque.
// Road rows in a road picture (540 wide, anchored at its bottom centre).
double roadRow(double designY) {
    // Heights count up from the bottom while cairo rows count down, so height 0 is row 720 and
    // height 690 is row 30.
    return kRoadH - designY;
}

// Perspective: screen height of a point at depth z (1 at the window's bottom edge).
constexpr double kZTop = 2.75;
// Height grows with 1 - 1/z, so equal steps in depth shrink towards the horizon: z = 1 gives 0, z
// = 2 gives about 0.79 of kLaneTopY and z = 2.75 gives exactly kLaneTopY. Depths below 1 give
// negative heights, so callers clamp or skip them; depths above kZTop go past the lane tops.
double depthToY(double z) {
    return kLaneTopY * (1 - 1 / z) / (1 - 1 / kZTop);
}

// Fills everything from a wavy ridge down to the picture's bottom, so nearer layers must be
// painted afterwards. The two sine factors range over 0.2..1 and 0.4..1, which keeps the ridge
// between 0.08 and 1 times amp above baseRow.
void hills(cairo_t* cr, double baseRow, double amp, double period, double phase, Rgb fill,
           Rgb line) {
    cairo_move_to(cr, 0, kFullH);
    for (int x = 0; x <= kFullW; x += 6)
        cairo_line_to(cr, x,
                      baseRow - amp * (0.6 + 0.4 * std::sin(x / period + phase)) *
                                    (0.7 + 0.3 * std::sin(x / (period * 0.37) + phase * 2)));
    cairo_line_to(cr, kFullW, kFullH);
    cairo_close_path(cr);
    fillStroke(cr, fill, line, line.a > 0 ? 2 : 0);
}

// Gathers five overlapping circles in one path and fills it once, so a translucent colour doesn't
// turn denser where the puffs overlap.
void cloud(cairo_t* cr, double x, double y, double s, Rgb c) {
    cairo_new_path(cr);
    const double puffs[5][3] = {
        {0, 0, 1}, {-0.9, 0.25, 0.7}, {0.9, 0.2, 0.75}, {-0.4, -0.45, 0.7}, {0.45, -0.4, 0.65}};
    for (const auto& p : puffs) {
        // Without a new sub-path cairo_arc would draw a line from the end of the previous circle
        // to the start of this one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s * 0.8, 0, 2 * M_PI);
    }
    fillColor(cr, c);
}

// Paints sky, sky details, horizon scenery, terrain, road bed and side props in that order. One
// Rand feeds the random details, so adding or removing a draw changes the ones placed after it.
Picture chapterBackground(int chapter) {
    const ChapterLook& look = chapterLook(chapter);
    Picture pic(kFullW, kFullH);
    cairo_t* cr = pic.cr();
    Rand rnd(seedOf("bg") + chapter);
    const double horizon = fullRow(668);
    cairo_rectangle(cr, 0, 0, kFullW, horizon + 40);  // runs under the terrain: no gap
    fillPatternStroke(cr, linear(0, 0, 0, horizon, {look.sky1, look.sky2}), {}, 0);
    // Sky details.
    if (chapter == 4) {
        for (int k = 0; k < 40; ++k) {
            ellipse(cr, rnd.uniform(0, kFullW), rnd.uniform(0, horizon), 2, 2);
            fillColor(cr, hex(0xffb04a, rnd.uniform(0.3, 0.8)));
        }
    } else {
        for (int k = 0; k < 5; ++k)
            cloud(cr, rnd.uniform(20, kFullW - 20), rnd.uniform(60, horizon - 140),
                  rnd.uniform(26, 44),
                  withAlpha(lighter(look.sky2, 0.6), chapter == 2 ? 0.5 : 0.85));
    }
    // The disc goes over its own glow, and both go over the clouds already drawn.
    if (chapter == 3 || chapter == 1 || chapter == 5) {
        glow(cr, 420, 150, 90, hex(0xfff6c0, 0.8));
        ellipse(cr, 420, 150, 34, 34);
        fillColor(cr, hex(0xfff2a8));
    }
    // Far scenery on the horizon.
    Rgb far = mix(look.ground, look.sky2, 0.45);
    // Each case stands its shapes on or near the horizon row; the terrain painted after the switch
    // starts 24 rows lower and hides whatever reaches below that. Chapter 5 is handled by the
    // default case.
    switch (chapter) {
        case 1:
            hills(cr, horizon, 90, 60, 1.0, mix(hex(0x3d8a3a), look.sky2, 0.4), {});
            // The nearer range starts 20 rows lower and is painted second, so it overlaps the foot
            // of the paler one behind it.
            hills(cr, horizon + 20, 60, 40, 2.0, hex(0x3f8f38), {});
            for (int k = 0; k < 14; ++k)
                pine(cr, k * 42 + rnd.uniform(-10, 10), horizon + 30 + rnd.uniform(0, 20),
                     rnd.uniform(70, 120), hex(0x2f7a34), false);
            break;
        case 2:
            hills(cr, horizon, 50, 70, 0.5, far, {});
            for (int k = 0; k < 7; ++k) {  // dead trees
                double x = rnd.uniform(0, kFullW), b = horizon + 20, h = rnd.uniform(90, 150);
                // Trunk and two branches are separate lines in one path, stroked together. For h =
                // 100 the right branch leaves the trunk 60 above the base and ends at 85, the left
                // one leaves at 45 and ends at 70.
                cairo_move_to(cr, x, b);
                cairo_line_to(cr, x + 4, b - h);
                cairo_move_to(cr, x + 2, b - h * 0.6);
                cairo_line_to(cr, x + 26, b - h * 0.85);
                cairo_move_to(cr, x + 3, b - h * 0.45);
                cairo_line_to(cr, x - 22, b - h * 0.7);
                strokeColor(cr, hex(0x3b3424), 6);
            }
            break;
        case 3:
            polygon(cr, {{60, horizon}, {130, horizon - 110}, {200, horizon}});
            // The gradient runs across the triangle, light at x 60 and dark at x 200, so it looks
            // lit from the left.
            fillPatternStroke(cr, linear(60, 0, 200, 0, {hex(0xf0c070), hex(0xc08a40)}), ink(), 2);
            hills(cr, horizon + 10, 40, 80, 0.3, hex(0xf0c27a), {});
            break;
        case 4:
            polygon(cr,
                    {{250, horizon}, {350, horizon - 190}, {400, horizon - 190}, {520, horizon}});
            fillPatternStroke(
                cr, linear(0, horizon - 190, 0, horizon, {hex(0x5a3a34), hex(0x2e1e1c)}), ink(), 2);
            // Centred between the rim corners at x 350 and 400, five rows above the flat top.
            glow(cr, 375, horizon - 195, 60, hex(0xff7a2a, 0.8));
            hills(cr, horizon + 10, 40, 50, 1.3, hex(0x3a2a26), {});
            break;
        default:
            // The first and last corners lie outside the 540 wide picture, so the range runs off
            // both sides instead of ending in view.
            polygon(cr, {{-20, horizon},
                         {110, horizon - 170},
                         {220, horizon - 40},
                         {330, horizon - 200},
                         {560, horizon}});
            fillPatternStroke(cr,
                              linear(0, horizon - 200, 0, horizon, {hex(0xffffff), hex(0xa8c8e0)}),
                              hex(0x5a7a96), 2);
            for (int k = 0; k < 12; ++k)
                pine(cr, k * 48 + rnd.uniform(-8, 8), horizon + 26, rnd.uniform(60, 100),
                     hex(0x2f6a54), true);
            break;
    }
    // Terrain beside the road, down to the bottom.
    cairo_rectangle(cr, 0, horizon + 24, kFullW, kFullH);
    // The rectangle starts 16 rows above the sky's lower end, and its excess height is clipped at
    // the picture's bottom. The gradient starts at the horizon with ground mixed with sky colour
    // and darkens towards the viewer.
    fillPatternStroke(
        cr,
        linear(0, horizon, 0, kFullH,
               {mix(look.ground, look.sky2, 0.25), look.ground, darker(look.ground, 0.2)}),
        {}, 0);
    for (int k = 0; k < 260; ++k) {
        double y = rnd.uniform(horizon + 30, kFullH);
        // Runs from just above 0 at the horizon to 1 at the bottom and sizes the spot: halfway
        // down r is 5.5, giving a flat ellipse with radii 8.8 and 3.3.
        double depth = (y - horizon) / (kFullH - horizon);
        double x = rnd.uniform(0, kFullW), r = 2 + depth * 7;
        // The chance is drawn only in chapter 4, because && stops early elsewhere; the other
        // chapters use one random number fewer per spot.
        Rgb spot = chapter == 4 && rnd.uniform() < 0.25 ? hex(0xff6a1a, 0.8)
                                                        : withAlpha(darker(look.ground, 0.25), 0.5);
        if (chapter == 5) spot = hex(0xcfe3f2, 0.8);
        ellipse(cr, x, y, r * 1.6, r * 0.6);
        fillColor(cr, spot);
    }
    drawRoadBed(cr, chapter, rnd);
    drawSideProps(cr, chapter, rnd);
    return pic;
}

// Draws one of two frames that differ only by a shift of half a period in depth. Showing them in
// turn reads as steady motion, since two half steps bring the pattern back onto itself. The area
// outside the road stays transparent.
Picture roadFrame(int frame) {
    Picture pic(kFullW, kRoadH);
    cairo_t* cr = pic.cr();
    const double topY = 690;  // the road fades into the horizon just above the lane tops
    // Edge numbers run from 0 at the left border to 5 at the right; 1 to 4 are the lane dividers,
    // and fractions fall inside a lane.
    auto edge = [&](double e, double y) { return roadX(e, y); };
    // Curbs then the road surface.
    polygon(cr, {{edge(0, 0) - 26, roadRow(0)},
                 {edge(0, topY) - 6, roadRow(topY)},
                 {edge(5, topY) + 6, roadRow(topY)},
                 {edge(5, 0) + 26, roadRow(0)}});
    setColor(cr, hex(0x2a1a0a, 0.3));  // a soft shoulder that darkens any chapter's ground
    cairo_fill(cr);
    polygon(cr, {{edge(0, 0), roadRow(0)},
                 {edge(0, topY), roadRow(topY)},
                 {edge(5, topY), roadRow(topY)},
                 {edge(5, 0), roadRow(0)}});
    // Opacity rises from 0.4 at the far end to 0.52 at the bottom, so the bed below shows through
    // a little more in the distance.
    fillPatternStroke(cr,
                      linear(0, roadRow(topY), 0, roadRow(0),
                             {hex(0xe4e0d8, 0.4), hex(0xe0dace, 0.46), hex(0xd6cdbc, 0.52)}),
                      {}, 0);
    // Curb blocks alternate light and red; they shift by half a block between the frames.
    const double period = 0.34, shift = frame == 1 ? 0 : period / 2;
    // A block is period / 2 = 0.17 deep, the same as the shift of the second frame, so there each
    // block lands where its neighbour was and red and light swap places.
    for (int side = 0; side < 2; ++side) {
        double e = side == 0 ? 0 : 5;
        double out = side == 0 ? -1 : 1;
        int idx = 0;
        // Starts up to one period in front of the window so that blocks cut by the bottom edge are
        // covered too; the clamps to 1 trim them there.
        for (double z = 1 - period + shift; z < kZTop + 0.4; z += period / 2, ++idx) {
            double z0 = std::max(1.0, z), z1 = std::max(1.0, z + period / 2);
            double y0 = depthToY(z0), y1 = std::min(topY, depthToY(z1));
            // Drops blocks wholly below the window or above topY. The loop header still advances
            // idx, so the colours keep alternating correctly.
            if (y1 <= y0) continue;
            // Width falls with depth like everything else on the road: 26 at the bottom edge, 13
            // at z = 2.
            double w0 = 26 / z0, w1 = 26 / z1;
            polygon(cr, {{edge(e, y0), roadRow(y0)},
                         {edge(e, y0) + out * w0, roadRow(y0)},
                         {edge(e, y1) + out * w1, roadRow(y1)},
                         {edge(e, y1), roadRow(y1)}});
            fillColor(cr, idx % 2 ? hex(0xf4ece0) : hex(0xd8443a));
        }
    }
    // Pebbles, periodic in depth so the two frames read as movement.
    Rand rnd(seedOf("road"));
    // The seed doesn't depend on the frame, so both frames get the same pebbles. One with z = 0.8
    // appears at 1.14, 1.48 and so on in frame 1, and at 1.31, 1.65 and so on in frame 2, its
    // first position of 0.97 being skipped.
    for (int k = 0; k < 70; ++k) {
        double lanePos = rnd.uniform(0.1, 4.9), z = 1 + rnd.uniform(0, period) - period;
        double r = rnd.uniform(3, 7);
        Rgb c = rnd.uniform() < 0.5 ? hex(0x9c8466) : hex(0xe0cba8);
        for (double zz = z + shift; zz < kZTop; zz += period) {
            if (zz < 1) continue;
            double y = depthToY(zz);
            ellipse(cr, edge(lanePos, y), roadRow(y), r / zz * 1.4, r / zz * 0.7);
            fillColor(cr, c);
        }
    }
    // Lane dividers: dashes in perspective.
    for (int e = 1; e <= 4; ++e)
        for (double z = 1 - period + shift; z < kZTop; z += period) {
            // A dash fills 40% of the period, 0.136 deep, followed by a gap of 0.204. The near end
            // is clamped to the window's edge, and a dash that ends before it is skipped.
            double z0 = std::max(1.0, z), z1 = z + period * 0.4;
            if (z1 <= 1) continue;
            double y0 = depthToY(z0), y1 = std::min(kLaneTopY, depthToY(z1));
            if (y1 <= y0) continue;
            // These are half widths, so a divider is 10 wide at the bottom and about 3.6 at kZTop.
            double w0 = 5 / z0, w1 = 5 / z1;
            polygon(cr, {{edge(e, y0) - w0, roadRow(y0)},
                         {edge(e, y1) - w1, roadRow(y1)},
                         {edge(e, y1) + w1, roadRow(y1)},
                         {edge(e, y0) + w0, roadRow(y0)}});
            fillColor(cr, hex(0xfff8e8, 0.9));
        }
    // Haze where the road meets the horizon.
    cairo_rectangle(cr, 0, 0, kFullW, roadRow(600));
    // Fades from 0.35 at row 30 to nothing at row 120; above row 30 cairo's default padding holds
    // the first colour.
    cairo_pattern_t* haze =
        linear(0, roadRow(topY), 0, roadRow(600), {hex(0xffffff, 0.35), hex(0xffffff, 0)});
    cairo_set_source(cr, haze);
    // cairo_set_source took its own reference, so dropping ours here leaves the pattern alive
    // while it is the source, and avoids a leak.
    cairo_pattern_destroy(haze);
    // ATOP colours only what is already painted, so the haze stays on the road and doesn't fill
    // the transparent area beside it.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    return pic;
}

// Speed streaks along the perspective rays (anchor (0.5, 0), 540 x 900).
Picture windFrame(bool impact, int frame) {
    Picture pic(kFullW, 900);
    cairo_t* cr = pic.cr();
    Rand rnd(seedOf(impact ? "impactwind" : "normalwind") + frame);
    // The streaks spread from row 200, which is 700 above the bottom anchor.
    const double vx = kFullW / 2.0, vy = 900 - 700;
    int count = impact ? 46 : 18;
    if (impact) {
        // The orange tint is clear within 200 pixels of its centre and strengthens outwards,
        // leaving the middle of the view readable.
        cairo_pattern_t* v = radial(vx, 560, 200, 620, {hex(0xffb030, 0), hex(0xff8a1a, 0.35)});
        cairo_set_source(cr, v);
        cairo_pattern_destroy(v);
        cairo_paint(cr);
    }
    for (int k = 0; k < count; ++k) {
        double ang = rnd.uniform(0, 2 * M_PI);
        // Rejects angles within about 20 degrees of straight up or down, roughly 23% of them, so
        // count is an upper limit and not the number of streaks drawn.
        if (std::abs(std::cos(ang)) < 0.35) continue;  // keep the road's middle clear
        double r0 = rnd.uniform(180, 380), len = rnd.uniform(80, impact ? 260 : 160);
        // Both ends use the same angle and the same 1.4 vertical stretch, so each streak lies on a
        // ray from (vx, vy). The minus turns the upward angle into cairo's downward rows.
        double x0 = vx + r0 * std::cos(ang), y0 = vy - r0 * std::sin(ang) * 1.4;
        double x1 = vx + (r0 + len) * std::cos(ang), y1 = vy - (r0 + len) * std::sin(ang) * 1.4;
        // The gradient follows the streak itself, from clear at the inner end to its strongest at
        // the outer end.
        cairo_pattern_t* g = linear(
            x0, y0, x1, y1, {hex(0xffffff, 0), impact ? hex(0xfff0c0, 0.85) : hex(0xffffff, 0.6)});
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_source(cr, g);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, rnd.uniform(2, impact ? 6 : 4));
        cairo_stroke(cr);
    }
    return pic;
}

// The blur laid over the road while charging (anchor (0.5, 0)).
Picture blurOverlay(int chapter) {
    Picture pic(kFullW, kRoadH);
    cairo_t* cr = pic.cr();
    Rgb tint = lighter(chapterLook(chapter).accent, 0.5);
    Rand rnd(seedOf("mofu") + chapter);
    // Row 30, the same height at which roadFrame ends the road, so the streaks seem to come from
    // its far end.
    const double vx = kFullW / 2.0, vy = roadRow(690);
    for (int k = 0; k < 60; ++k) {
        // Angles stay between 0 and pi and the sine is added to the row, so every streak points
        // downwards. With a right angle, r0 = 100 and len = 300 it runs from (270, 130) to (270,
        // 430).
        double ang = rnd.uniform(0.1, M_PI - 0.1);
        double r0 = rnd.uniform(60, 200), len = rnd.uniform(200, 600);
        double x0 = vx + r0 * std::cos(ang), y0 = vy + r0 * std::sin(ang);
        double x1 = vx + (r0 + len) * std::cos(ang), y1 = vy + (r0 + len) * std::sin(ang);
        cairo_pattern_t* g = linear(x0, y0, x1, y1, {withAlpha(tint, 0), withAlpha(tint, 0.35)});
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_source(cr, g);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, rnd.uniform(6, 18));
        cairo_stroke(cr);
    }
    return pic;
}

// Chapter and kind are joined into a two-digit key, so chapter 3 kind 2 is case 32, and similar
// items share a branch. This needs kind to stay below 10; a key without a case of its own gets the
// ice shards.
Picture debris(int chapter, int kind) {
    Picture pic(64, 48);
    cairo_t* cr = pic.cr();
    // Painted first, centred on row 40, where most of the shapes below have their foot.
    softShadow(cr, 32, 40, 24, 5, 0.22);
    Rgb g = chapterLook(chapter).ground;
    auto rock = [&](Rgb c) {
        cairo_move_to(cr, 12, 40);
        cairo_curve_to(cr, 10, 22, 24, 12, 34, 14);
        cairo_curve_to(cr, 48, 14, 56, 28, 52, 40);
        cairo_close_path(cr);
        fillPatternStroke(cr, linear(0, 12, 0, 40, {lighter(c, 0.3), darker(c, 0.15)}), ink(), 2);
    };
    switch (chapter * 10 + kind) {
        case 11:
        case 34:
        case 54:
            rock(chapter == 5 ? hex(0xdfefff) : hex(0x9a8f84));
            break;
        case 12:  // mushroom
            roundRect(cr, 27, 24, 10, 18, 4);
            fillStroke(cr, hex(0xfff2dc), ink(), 1.8);
            ellipse(cr, 32, 24, 18, 11);
            fillStroke(cr, hex(0xe8402e), ink(), 2);
            for (int k = -1; k <= 1; ++k) {
                // The double minus lowers the outer dots: the middle one sits at row 21 and the
                // two beside it at row 23, following the curve of the cap.
                ellipse(cr, 32 + k * 8, 21 - std::abs(k) * -2, 2.6, 2.2);
                fillColor(cr, hex(0xffffff));
            }
            break;
        case 13:
        case 23:
        case 43:  // a log / twig
            roundRect(cr, 8, 26, 48, 14, 7);
            fillStroke(cr, chapter == 4 ? hex(0x3a2a22) : hex(0x8a5a30), ink(), 2);
            ellipse(cr, 52, 33, 5, 7);
            fillStroke(cr, chapter == 4 ? hex(0xff7a2a) : hex(0xd9a46a), ink(), 1.5);
            break;
        case 14:
        case 31:  // tuft of grass / dry grass
            for (int k = 0; k < 7; ++k) {
                // Each blade has a base 4 wide, and its tip moves 6 per blade while the base moves
                // 5, so the first leans 6 to the left and the last stands upright. Tip rows cycle
                // through 14, 19 and 24.
                polygon(
                    cr,
                    {{18.0 + k * 5, 40}, {14.0 + k * 6, 14.0 + (k % 3) * 5}, {22.0 + k * 5, 40}});
                fillStroke(cr, chapter == 1 ? hex(0x5dbb3c) : hex(0xc9a45a), ink(), 1.2);
            }
            break;
        case 21:
        case 22:  // puddle with bubbles
            ellipse(cr, 32, 34, 26, 9);
            fillStroke(cr, hex(0x6b7a34), ink(), 2);
            // Kind 1 gets two bubbles and kind 2 four, alternating between rows 30 and 24.
            for (int k = 0; k < (kind == 1 ? 2 : 4); ++k) {
                ellipse(cr, 20 + k * 9, 30 - (k % 2) * 6, 4, 4);
                fillStroke(cr, hex(0xa8c060), ink(), 1.2);
            }
            break;
        case 24:
        case 33:  // bones
            drawBone(cr, 32, 32, 40, 9, -15);
            break;
        case 32:  // cactus
            roundRect(cr, 26, 8, 12, 34, 6);
            fillStroke(cr, hex(0x4caa4a), ink(), 2);
            roundRect(cr, 14, 18, 8, 14, 4);
            fillStroke(cr, hex(0x4caa4a), ink(), 1.8);
            roundRect(cr, 42, 14, 8, 14, 4);
            fillStroke(cr, hex(0x4caa4a), ink(), 1.8);
            break;
        case 41:
        case 42:  // lava rock with glowing cracks
            rock(hex(0x4a3a36));
            cairo_move_to(cr, 22, 36);
            cairo_line_to(cr, 30, 26);
            cairo_line_to(cr, 38, 30);
            cairo_line_to(cr, 44, 22);
            strokeColor(cr, hex(0xff8a2a), kind == 1 ? 2.5 : 3.5);
            break;
        case 44:
            glow(cr, 32, 32, 22, hex(0xff6a1a, 0.8));
            break;
        case 51:
        case 53:  // snow mound / snowball
            // Kind 1 is a wide, low mound with radii 26 and 12; kind 3 is nearly round with 16 and
            // 14.
            ellipse(cr, 32, 32, kind == 1 ? 26 : 16, kind == 1 ? 12 : 14);
            fillPatternStroke(cr, radial(26, 26, 2, 26, {hex(0xffffff), hex(0xcfe3f2)}),
                              hex(0x5a7a96), 2);
            break;
        default:  // 52: ice shard
            polygon(cr, {{20, 42}, {28, 10}, {36, 42}});
            fillPatternStroke(cr, linear(20, 0, 36, 0, {hex(0xe8f8ff), hex(0x8fd0f5)}),
                              hex(0x2f7fb8), 1.8);
            polygon(cr, {{34, 42}, {44, 20}, {50, 42}});
            fillPatternStroke(cr, linear(34, 0, 50, 0, {hex(0xe8f8ff), hex(0x8fd0f5)}),
                              hex(0x2f7fb8), 1.8);
            break;
    }
    (void)g;
    return pic;
}

// The title and login background: a sunny meadow with the road running to the hills.
Picture titleBackground() {
    Picture pic = chapterBackground(1);
    cairo_t* cr = pic.cr();
    // The darkening towards the corners goes on before the road and the pigs, so it tints only the
    // landscape.
    cairo_pattern_t* v =
        radial(kFullW / 2.0, kFullH / 2.0, 300, 700, {hex(0x000000, 0), hex(0x1a3a10, 0.35)});
    cairo_set_source(cr, v);
    cairo_pattern_destroy(v);
    cairo_paint(cr);
    Picture road = roadFrame(1);
    // Places the road's bottom row at design height 0, where the background's own bottom edge
    // lies.
    cairo_set_source_surface(cr, road.surface(), 0, fullRow(0) - kRoadH);
    cairo_paint(cr);
    // A herd of pigs charging down the road, between the title and the buttons.
    const double herd[5][3] = {{1, 600, 0}, {3, 560, 1}, {2, 500, 2}, {0, 440, 3}, {4, 400, 4}};
    // Each row holds lane, height and run phase. The order goes from the farthest pig at 600 to
    // the nearest at 400, so nearer pigs cover those behind.
    for (const auto& h : herd) {
        // Size and lane spacing both grow as the height falls: at 600 the scale is about 0.17 with
        // lanes 45 apart, at 400 about 0.48 with lanes 66 apart. Lane 2 is the middle one.
        double y = h[1], scale = 0.1 + (643 - y) / 643;
        double x = kFullW / 2.0 + (h[0] - 2) * (110 - 70 * y / 643);
        PigPose pose;
        pose.phase = h[2];
        // The phase value plus one also serves as the pig's number, so the five pigs use numbers 1
        // to 5.
        drawPig(cr, static_cast<int>(h[2]) + 1, PigRank::Ordinary, x, fullRow(y), scale * 1.2,
                pose);
    }
    return pic;
}

// A deep blue header across the top, behind the back button and the bones count, so the
// white count reads on it; its lower edge is a row of scallops with a light seam above.
void menuHeader(cairo_t* cr) {
    // The scallop width must divide the picture width, as 540 / 30 = 18 does, or the last curve
    // would run past the left edge. Control points 14 below the line make each scallop hang 10.5
    // rows down.
    constexpr double kBottom = 178, kScallop = 30;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, kFullW, 0);
    cairo_line_to(cr, kFullW, kBottom);
    for (double x = kFullW; x > 0; x -= kScallop)
        cairo_curve_to(cr, x - kScallop * 0.2, kBottom + 14, x - kScallop * 0.8, kBottom + 14,
                       x - kScallop, kBottom);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, 0, 0, kBottom + 14, {hex(0x123f6b), hex(0x1c5688)}),
                      hex(0x0c2d4e), 3);
    cairo_rectangle(cr, 0, kBottom - 10, kFullW, 3);
    fillColor(cr, hex(0x9fd4ff, 0.35));
}

// The menu screens' background: a soft patterned wallpaper with paw prints.
Picture menuBackground() {
    Picture pic(kFullW, kFullH);
    cairo_t* cr = pic.cr();
    cairo_pattern_t* g = linear(0, 0, 0, kFullH, {hex(0x7ecbff), hex(0xbfe8ff), hex(0x9fdc8a)});
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
    cairo_paint(cr);
    for (int row = 0; row < 14; ++row)
        for (int col = 0; col < 7; ++col) {
            // Odd rows move right by half the 84 pixel column step, which staggers the prints;
            // those past the right edge are clipped.
            double x = col * 84 + (row % 2) * 42 + 20, y = row * 80 + 30;
            ellipse(cr, x, y + 8, 10, 8);
            for (int t = -1; t <= 1; ++t) {
                ellipse(cr, x + t * 9, y - 6 - (t == 0 ? 3 : 0), 4, 5);
            }
            // The pad and three toes are one path filled once, so the print has an even faint
            // tone.
            fillColor(cr, hex(0xffffff, 0.18));
        }
    // Painted last so that it covers the prints in the top rows.
    menuHeader(cr);
    return pic;
}

}  // namespace

// The lambdas capture their numbers by value, because the jobs run after these loops have ended.
// File extensions choose the encoding: the overlays, road and debris need PNG to keep their
// transparency, while the chapter and title backgrounds cover the whole picture and go out as
// JPEG.
void registerScenery(std::vector<Job>& jobs) {
    for (int c = 1; c <= 5; ++c) {
        std::string dir = "GameScene/" + std::to_string(c) + "/";
        addPicture(jobs, dir + "Bg.jpg", [c] { return chapterBackground(c); });
        addPicture(jobs, dir + "mofuBg.png", [c] { return blurOverlay(c); });
        for (int k = 1; k <= 4; ++k)
            addPicture(jobs, "RoadDebris/" + std::to_string(c) + "/" + std::to_string(k) + ".png",
                       [c, k] { return debris(c, k); });
    }
    addPicture(jobs, "UiBg1.jpg", titleBackground);
    addPicture(jobs, "UiBg2.png", menuBackground);
    addPicture(jobs, "bigbgres/gamebg.png", menuBackground);
    // Frames count from 1, and roadFrame relies on that: 1 gives the unshifted road and any other
    // number the shifted one.
    for (int f = 1; f <= 2; ++f) {
        addPicture(jobs, "GameScene/RoadRun" + std::to_string(f) + ".png",
                   [f] { return roadFrame(f); });
        addPicture(jobs, "GameScene/NormalWind" + std::to_string(f) + ".png",
                   [f] { return windFrame(false, f); });
        addPicture(jobs, "GameScene/ImpactWind" + std::to_string(f) + ".png",
                   [f] { return windFrame(true, f); });
    }
}

}  // namespace assetgen
