// Everything else that crosses or comes down the road: the chapter creatures and what they
// leave behind, the bosses' weapons, pickups, obstacles and their effects.

#include <cmath>
#include <string>

#include "Figures.h"
#include "Registry.h"

namespace assetgen {

namespace {

// Gives the number in plain decimal without padding, so frame 1 of the spider becomes
// Spider/1.png.
std::string num(int n) {
    return std::to_string(n);
}

// Draws a pair of eyes mirrored about cx, gap away on either side. look shifts both pupils the
// same way (negative is left). A pupil is half as wide as the white, so it stays inside while look
// is within r / 2: with r 8 and look 2 it reaches 6 of 8.
void eyes(cairo_t* cr, double cx, double cy, double gap, double r, double look) {
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, cx + side * gap, cy, r, r * 1.15);
        fillStroke(cr, hex(0xffffff), ink(), 1.5);
        ellipse(cr, cx + side * gap + look, cy + r * 0.2, r * 0.5, r * 0.6);
        fillColor(cr, hex(0x1a100c));
    }
}

// One frame of a four-frame walk. The legs are drawn before the body, so the body ellipse hides
// the points where they join it.
Picture spider(int frame) {
    Picture pic(100, 80);
    cairo_t* cr = pic.cr();
    softShadow(cr, 50, 72, 34, 5);
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 4; ++k) {
            // A frame is a quarter turn of the sine, so frame 4 leads smoothly back into frame 1.
            // The 1.3 per leg staggers the legs of one side, and the added half turn makes the
            // right side move opposite to the left.
            double swing = std::sin(frame * M_PI / 2 + k * 1.3 + (side > 0 ? M_PI : 0)) * 5;
            double ax = 50 + side * 12, ay = 38 + k * 4;
            double kx = 50 + side * (30 + k * 2), ky = 22 + k * 6 + swing;
            // The foot moves against the knee by half as much: when swing is 5 the knee drops 5
            // and the foot rises 2.5, which bends the leg instead of sliding it.
            double fx = 50 + side * (42 + k * 1.5), fy = 60 + k * 3 - swing * 0.5;
            cairo_move_to(cr, ax, ay);
            cairo_line_to(cr, kx, ky);
            cairo_line_to(cr, fx, fy);
            doubleStroke(cr, ink(), 5, hex(0x4a3a6a), 3);
        }
    ellipse(cr, 50, 44, 24, 20);
    fillPatternStroke(cr, radial(44, 36, 2, 28, {hex(0x7a62a8), hex(0x3a2a5a)}), ink(), 2.4);
    polygon(cr, {{44, 50}, {50, 44}, {56, 50}, {50, 56}});
    fillColor(cr, hex(0xe83a3a));
    eyes(cr, 50, 34, 8, 6, -1.5);
    return pic;
}

// Collects ten spokes, 36 degrees apart, and four rings into one path that is stroked at the end.
// The outer ring has radius 46, so the spokes, 52 long sideways, stick out past it.
Picture cobweb() {
    Picture pic(110, 100);
    cairo_t* cr = pic.cr();
    const double cx = 55, cy = 50;
    for (int k = 0; k < 10; ++k) {
        double a = k * M_PI / 5;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + 52 * std::cos(a), cy + 46 * std::sin(a));
    }
    for (int ring = 1; ring <= 4; ++ring) {
        double r = ring * 11.5;
        // Runs to 10 inclusive: point 10 lies a full turn from point 0, which closes the ring.
        for (int k = 0; k <= 10; ++k) {
            double a = k * M_PI / 5;
            double x = cx + r * std::cos(a), y = cy + r * 0.9 * std::sin(a);
            if (k == 0)
                cairo_move_to(cr, x, y);
            else {
                double am = (k - 0.5) * M_PI / 5;
                // Both control points sit halfway between two spokes at 0.8 of the radius, so the
                // thread sags towards the centre.
                cairo_curve_to(cr, cx + r * 0.8 * std::cos(am), cy + r * 0.72 * std::sin(am),
                               cx + r * 0.8 * std::cos(am), cy + r * 0.72 * std::sin(am), x, y);
            }
        }
    }
    // Nothing is painted before this, so spokes and rings are stroked together and the translucent
    // colour does not build up where threads cross.
    doubleStroke(cr, hex(0x5a5a7a, 0.8), 3.5, hex(0xffffff, 0.95), 1.8);
    return pic;
}

// Shared body of the mud and sand monsters: sand swaps the drips and leaf for speckles. Eyes,
// mouth and arms are placed in picture coordinates after the squash is undone, so they keep their
// shape in both frames.
Picture blobMonster(Rgb body, int frame, bool sand) {
    Picture pic(110, 100);
    cairo_t* cr = pic.cr();
    softShadow(cr, 55, 92, 40, 6);
    double squash = frame == 1 ? 1.0 : 0.92;
    cairo_save(cr);
    cairo_translate(cr, 55, 90);
    // The origin was moved to the middle of the base, so the body squashes against the ground
    // instead of shrinking towards its centre. Frame 2 is 1.08 wide and 0.92 high, which roughly
    // keeps its bulk.
    cairo_scale(cr, 2 - squash, squash);
    cairo_move_to(cr, -40, 0);
    cairo_curve_to(cr, -46, -50, -24, -78, 0, -78);
    cairo_curve_to(cr, 24, -78, 46, -50, 40, 0);
    // Walks back along the base from right to left to make a wavy hem. For negative odd k the
    // remainder is -1, which still counts as true, so both halves get the same notches.
    for (int k = 3; k >= -3; --k)
        cairo_line_to(cr, k * 12, (k % 2 ? -6 : 0));
    cairo_close_path(cr);
    fillPatternStroke(cr, radial(-12, -56, 4, 70, {lighter(body, 0.35), body, darker(body, 0.25)}),
                      ink(), 2.6);
    // Must come after the body is painted, as its path and gradient are given relative to the
    // moved origin, and before the details below, which are not.
    cairo_restore(cr);
    if (!sand) {  // mud drips off its chin and a swamp leaf sticks to its head
        for (int k = 0; k < 3; ++k) {
            // The length cycles through 6, 10 and 14 with the frame: the drips measure 10, 14, 6
            // in frame 1 and 14, 6, 10 in frame 2. Moving the centre down by half the length keeps
            // the top at y 86.
            double x = 36 + k * 19, len = 6 + ((k + frame) % 3) * 4;
            ellipse(cr, x, 88 + len * 0.5, 4, len * 0.5 + 2);
            fillStroke(cr, darker(body, 0.15), ink(), 1.5);
        }
        cairo_move_to(cr, 50, 16);
        cairo_curve_to(cr, 58, 2, 76, 6, 74, 14);
        cairo_curve_to(cr, 68, 20, 58, 20, 50, 16);
        fillStroke(cr, hex(0x6aa83a), ink(), 1.8);
    }
    if (sand)
        for (int k = 0; k < 14; ++k) {
            // The multiplications and remainders scatter the grains without a random generator,
            // for example k = 2 gives (39, 46). The frame plays no part, so the grains do not
            // flicker between frames.
            ellipse(cr, 25 + (k * 37) % 60, 40 + (k * 23) % 40, 1.5, 1.5);
            fillColor(cr, darker(body, 0.3));
        }
    eyes(cr, 55, 42, 11, 8, frame == 1 ? -2 : 2);
    cairo_move_to(cr, 42, 62);
    cairo_curve_to(cr, 50, 70 + frame * 2, 60, 70 + frame * 2, 68, 62);
    cairo_close_path(cr);
    fillStroke(cr, hex(0x5a1a1a), ink(), 1.8);
    for (int side = -1; side <= 1; side += 2) {  // waving arms
        // One arm goes up while the other goes down, and the frames swap them. y grows downwards,
        // so in frame 1 the left arm is the raised one, at y 48, and in frame 2 it drops to 64.
        double up = (frame == 1 ? 1 : -1) * side * 8;
        ellipse(cr, 55 + side * 44, 56 + up, 8, 12);
        fillStroke(cr, body, ink(), 2);
    }
    return pic;
}

// The pool left on the road, for two frames. Sand shows turning swirl lines and mud shows bubbles.
// The mud branch looks its bubbles up by frame, so frame must be 1 or 2 there.
Picture puddle(Rgb c, int frame, bool sand) {
    Picture pic(100, 70);
    cairo_t* cr = pic.cr();
    ellipse(cr, 50, 40, 46, 24);
    fillPatternStroke(cr, radial(40, 32, 2, 50, {lighter(c, 0.25), c, darker(c, 0.2)}), ink(), 2.2);
    if (sand) {
        for (int k = 0; k < 3; ++k) {
            // Frame 2 widens the arcs by 3 and turns them by 0.3 of a half circle, 54 degrees, so
            // the swirl seems to rotate. The span stays at 216 degrees.
            cairo_arc(cr, 50, 40, 10 + k * 10 + frame * 3, M_PI * (0.2 + frame * 0.3),
                      M_PI * (1.4 + frame * 0.3));
            strokeColor(cr, darker(c, 0.25), 2.2);
        }
    } else {
        // Indexed by frame, then bubble; the three numbers are x, y and radius. Another frame
        // needs another row.
        const double bubbles[2][3][3] = {{{34, 34, 6}, {62, 44, 4}, {52, 28, 3}},
                                         {{38, 40, 4}, {64, 34, 6}, {46, 48, 3}}};
        for (const auto& b : bubbles[frame - 1]) {
            ellipse(cr, b[0], b[1], b[2], b[2]);
            fillStroke(cr, lighter(c, 0.35), ink(), 1.4);
            ellipse(cr, b[0] - b[2] * 0.3, b[1] - b[2] * 0.3, b[2] * 0.3, b[2] * 0.3);
            fillColor(cr, hex(0xffffff, 0.7));
        }
    }
    return pic;
}

// Frame 1 is at rest with smoke puffs; frames 2 and 3 erupt with growing glow and sparks. Smoke,
// glow and sparks are painted first so that the cone stands in front of them.
Picture volcano(int frame) {
    Picture pic(150, 170);
    cairo_t* cr = pic.cr();
    if (frame > 1) {
        glow(cr, 75, 60, 60 + frame * 10, hex(0xff7a1a, 0.7));
        // Frame 2 throws 9 sparks at radius 58, frame 3 throws 11 at 72. Dividing by the same
        // count keeps the angles between 1.15 and 1.85 half turns, which is the upper side because
        // y grows downwards.
        for (int k = 0; k < 5 + frame * 2; ++k) {
            double a = M_PI * (1.15 + k * 0.7 / (5 + frame * 2));
            double r = 30 + frame * 14;
            ellipse(cr, 75 + r * std::cos(a), 62 + r * std::sin(a), 6, 6);
            fillStroke(cr, hex(0xffb02a), hex(0xa8200a), 1.5);
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            ellipse(cr, 70 + k * 8, 40 - k * 14, 12 + k * 3, 10 + k * 2);
            fillColor(cr, hex(0x6a5a5a, 0.55));
        }
    }
    polygon(cr, {{8, 166}, {56, 66}, {94, 66}, {142, 166}});
    fillPatternStroke(cr, linear(8, 0, 142, 0, {hex(0x6a4a3e), hex(0x4a322a), hex(0x2e1e18)}),
                      ink(), 2.6);
    ellipse(cr, 75, 67, 19, 5);
    fillStroke(cr, frame > 1 ? hex(0xffd23a) : hex(0xff6a1a), ink(), 2);
    // Lava streams down the side.
    cairo_move_to(cr, 66, 70);
    cairo_curve_to(cr, 60, 100, 70, 120, 58, 160);
    cairo_move_to(cr, 84, 70);
    cairo_curve_to(cr, 92, 96, 84, 120, 100, 150);
    // The second move_to began a new subpath without dropping the first, so this one stroke paints
    // both streams.
    strokeColor(cr, frame > 1 ? hex(0xffa02a) : hex(0xd8501e), 5);
    return pic;
}

// Sized from the shorter side so that the ball stays round in an oblong picture. At 50 x 50 the
// ball has radius 18 and its glow 25.2, about as far as the edge.
Picture magmaBall(int w, int h) {
    Picture pic(w, h);
    cairo_t* cr = pic.cr();
    double r = std::min(w, h) * 0.36;
    glow(cr, w / 2.0, h / 2.0, r * 1.4, hex(0xff8a1a, 0.8));
    ellipse(cr, w / 2.0, h / 2.0, r, r * 0.92);
    fillPatternStroke(cr,
                      radial(w / 2.0 - r * 0.3, h / 2.0 - r * 0.3, 1, r * 1.2,
                             {hex(0xfff0a0), hex(0xff9a2a), hex(0xc8300e)}),
                      hex(0x6a1a0a), 2);
    return pic;
}

// The three curves end where they began, at (10, 60), and form a lopsided puddle. The dark flecks
// of crust come last, alternating between y 40 and 50.
Picture magmaFlow() {
    Picture pic(90, 80);
    cairo_t* cr = pic.cr();
    glow(cr, 45, 44, 44, hex(0xff6a1a, 0.55));
    cairo_move_to(cr, 10, 60);
    cairo_curve_to(cr, 4, 30, 30, 10, 45, 14);
    cairo_curve_to(cr, 64, 10, 86, 30, 80, 60);
    cairo_curve_to(cr, 70, 74, 20, 74, 10, 60);
    cairo_close_path(cr);
    fillPatternStroke(cr, radial(40, 30, 2, 50, {hex(0xfff0a0), hex(0xff8a1a), hex(0xb8280c)}),
                      hex(0x5a140a), 2.4);
    for (int k = 0; k < 4; ++k) {
        ellipse(cr, 28 + k * 11, 40 + (k % 2) * 10, 5, 3);
        fillColor(cr, hex(0x7a1e0a, 0.7));
    }
    return pic;
}

Picture bird(int frame) {
    // Faces left: it enters from the right; the game mirrors it for the other side.
    Picture pic(110, 80);
    cairo_t* cr = pic.cr();
    // Wing offset per frame, negative being up. The middle position appears twice, so the loop
    // runs up, middle, down, middle without a jump. frame must be 1 to 4.
    const double flap[4] = {-26, -6, 16, -6};
    double wy = flap[frame - 1];
    cairo_move_to(cr, 56, 40);
    cairo_curve_to(cr, 66, 40 + wy, 86, 30 + wy, 100, 26 + wy * 1.2);
    cairo_curve_to(cr, 88, 44 + wy * 0.4, 72, 48, 60, 48);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(56, 0, 100, 0, {hex(0x5aa8e8), hex(0x2f6fc0)}), ink(), 2.2);
    // Painted after the wing to cover its root, which stays put while the offset moves the tip.
    ellipse(cr, 54, 44, 30, 18);
    fillPatternStroke(cr, radial(46, 36, 2, 32, {hex(0xbfe6ff), hex(0x4a9ae0)}), ink(), 2.4);
    ellipse(cr, 52, 52, 16, 8);
    fillColor(cr, hex(0xffffff, 0.7));
    polygon(cr, {{26, 38}, {10, 44}, {26, 48}});
    fillStroke(cr, hex(0xffb02a), ink(), 1.8);
    ellipse(cr, 36, 38, 5, 5.5);
    fillStroke(cr, hex(0xffffff), ink(), 1.4);
    ellipse(cr, 34.5, 38.5, 2.4, 2.8);
    fillColor(cr, hex(0x1a100c));
    cairo_move_to(cr, 30, 31);
    cairo_line_to(cr, 42, 33);
    strokeColor(cr, ink(), 2.4);
    return pic;
}

// Lays out margin, corners, shine and crack as fractions of the size, so the large block and the
// small pieces look alike.
Picture iceBlock(int w, int h, bool cracked) {
    Picture pic(w, h);
    cairo_t* cr = pic.cr();
    double m = w * 0.08;
    roundRect(cr, m, m, w - 2 * m, h - 2 * m, w * 0.14);
    // The outline scales with the block, 3 at width 90 and 2 at 60, but never gets thinner than
    // 1.8.
    fillPatternStroke(cr, linear(0, 0, w, h, {hex(0xf0fbff), hex(0xa8e0ff), hex(0x5fb0e8)}),
                      hex(0x2f7fb8), std::max(1.8, w / 30.0));
    polygon(cr, {{w * 0.22, h * 0.2}, {w * 0.42, h * 0.2}, {w * 0.22, h * 0.55}});
    fillColor(cr, hex(0xffffff, 0.75));
    if (cracked) {
        cairo_move_to(cr, w * 0.55, h * 0.15);
        cairo_line_to(cr, w * 0.5, h * 0.45);
        cairo_line_to(cr, w * 0.68, h * 0.6);
        cairo_line_to(cr, w * 0.6, h * 0.85);
        strokeColor(cr, hex(0x2f7fb8), 1.6);
        drawSparkle(cr, w * 0.75, h * 0.3, w * 0.14, hex(0xffffff));
    }
    return pic;
}

// Stacks three flame shapes, from wide dark red to narrow yellow, with half widths 40, 28 and 16.
// Each outline runs down the left edge, through a tip and back up the right edge.
Picture bossFire(int frame) {
    // Hangs from the lane top (anchor (0.5, 1)); the game cuts it from the top while growing.
    const int w = 100, h = 570;
    Picture pic(w, h);
    cairo_t* cr = pic.cr();
    // The frame is added to the seed, so the spark dots change from one frame to the next.
    Rand rnd(seedOf("bossfire") + frame);
    const Rgb layers[3] = {hex(0xd8300e, 0.9), hex(0xff8a1a, 0.95), hex(0xffe27a)};
    for (int l = 0; l < 3; ++l) {
        double half = 40 - l * 12;
        cairo_move_to(cr, w / 2.0 - half * 0.5, 0);
        for (int y = 0; y <= h; y += 20) {
            double wob = std::sin(y / 40.0 + frame * 2.1 + l) * (6 - l);
            // Widens from 0.55 to full over the first 120 px, then the last factor tapers it: the
            // outer layer is 22 at y 0, about 37 at 120 and 26 at 560. 0.35 * y comes first to
            // keep the division in floating point; y / h alone would be an integer 0.
            double wide = half * (0.55 + 0.45 * std::min(1.0, y / 120.0)) * (1 - 0.35 * y / h);
            cairo_line_to(cr, w / 2.0 - wide + wob, y);
        }
        cairo_line_to(cr, w / 2.0, h - l * 10);
        for (int y = h; y >= 0; y -= 20) {
            // The right edge uses another wavelength and phase than the left, so the flame changes
            // width as it flickers instead of swaying as a rigid strip.
            double wob = std::sin(y / 36.0 + frame * 1.7 + l * 2) * (6 - l);
            double wide = half * (0.55 + 0.45 * std::min(1.0, y / 120.0)) * (1 - 0.35 * y / h);
            cairo_line_to(cr, w / 2.0 + wide + wob, y);
        }
        cairo_close_path(cr);
        fillColor(cr, layers[l]);
    }
    for (int k = 0; k < 14; ++k) {
        ellipse(cr, rnd.uniform(15, 85), rnd.uniform(20, h - 20), 3, 3);
        fillColor(cr, hex(0xfff6c0, 0.9));
    }
    return pic;
}

Picture absorbStar(int frame) {
    Picture pic(60, 60);
    cairo_t* cr = pic.cr();
    glow(cr, 30, 30, 30, hex(0xd070ff, frame == 1 ? 0.6 : 0.9));
    // 36 is half of the 72 degrees between the points of a five-pointed star, so in frame 2 the
    // points stand where the notches were and the star twinkles.
    starPath(cr, 30, 31, 22, 10, 5, frame == 1 ? 0 : 36);
    fillPatternStroke(cr, radial(26, 24, 1, 24, {hex(0xffe0ff), hex(0xb040e0)}), hex(0x4a1a6a), 2);
    return pic;
}

// An uneven closed outline scaled from size. Its furthest control point lies 1.1 r from the
// centre, 0.44 of the size, so the stone fits its square picture.
Picture stone(int size, bool shiny) {
    Picture pic(size, size);
    cairo_t* cr = pic.cr();
    double c = size / 2.0, r = size * 0.4;
    cairo_move_to(cr, c - r, c + r * 0.3);
    cairo_curve_to(cr, c - r * 1.05, c - r * 0.6, c - r * 0.2, c - r, c + r * 0.3, c - r * 0.9);
    cairo_curve_to(cr, c + r * 1.05, c - r * 0.7, c + r * 1.1, c + r * 0.5, c + r * 0.5,
                   c + r * 0.85);
    cairo_curve_to(cr, c, c + r * 1.05, c - r * 0.8, c + r * 0.9, c - r, c + r * 0.3);
    cairo_close_path(cr);
    fillPatternStroke(
        cr,
        radial(c - r * 0.3, c - r * 0.4, 1, r * 1.5, {hex(0xd8d0c8), hex(0x9a9088), hex(0x6a625a)}),
        ink(), std::max(1.5, size / 22.0));
    if (shiny) {
        ellipse(cr, c - r * 0.35, c - r * 0.4, r * 0.25, r * 0.15);
        fillColor(cr, hex(0xffffff, 0.8));
    }
    return pic;
}

// Three frames of a stone flying apart. t runs 1/3, 2/3, 1 and carries the eight chips out to
// about 21, 33 and 44 px.
Picture stoneBurst(int frame) {
    Picture pic(100, 100);
    cairo_t* cr = pic.cr();
    double t = frame / 3.0;
    // Grows while it fades. Subtracting from 1.2 rather than 1 leaves an alpha of 0.16 in the last
    // frame, where t is 1.
    glow(cr, 50, 50, 20 + 30 * t, hex(0xfff2a0, 0.8 * (1.2 - t)));
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4 + 0.3, r = 10 + 34 * t;
        double x = 50 + r * std::cos(a), y = 50 + r * std::sin(a);
        polygon(cr, {{x - 6, y}, {x, y - 6}, {x + 6, y + 2}, {x - 2, y + 6}});
        fillStroke(cr, hex(0x9a9088), ink(), 1.5);
    }
    return pic;
}

// Two frames of a pulse: in frame 2 both glow and ring are larger, and the glow is stronger. The
// ring's 30 px radius leaves room for its stroke inside the 70 px picture.
Picture stoneGlow(int frame) {
    Picture pic(70, 70);
    cairo_t* cr = pic.cr();
    groundShadow(cr, 35, 62, 22, 4);  // under the stone drawn on top
    glow(cr, 35, 35, frame == 1 ? 30 : 35, hex(0x8affff, frame == 1 ? 0.75 : 0.95));
    cairo_arc(cr, 35, 35, frame == 1 ? 26 : 30, 0, 2 * M_PI);
    strokeColor(cr, hex(0xffffff, 0.8), 2.5);
    return pic;
}

Picture bonePickup() {
    Picture pic(60, 34);
    groundShadow(pic.cr(), 30, 29, 24, 4);
    drawBone(pic.cr(), 30, 14, 50, 12, -8);
    return pic;
}

// A ring and five sparkles spread over three frames. The ring grows through 20, 28 and 36 px and
// the sparkles stay just inside it, turning 0.4 radians per frame as they shrink.
Picture eatEffect(int frame) {
    Picture pic(80, 80);
    cairo_t* cr = pic.cr();
    double t = frame / 3.0;
    cairo_arc(cr, 40, 40, 12 + 24 * t, 0, 2 * M_PI);
    // Fades and thins together: alpha is about 0.77, 0.43 and 0.1, and the width 5, 4 and 3.
    strokeColor(cr, hex(0xfff2a0, 1.1 - t), 6 - frame);
    for (int k = 0; k < 5; ++k) {
        double a = k * 2 * M_PI / 5 + frame * 0.4, r = 8 + 26 * t;
        drawSparkle(cr, 40 + r * std::cos(a), 40 + r * std::sin(a), 9 - frame, hex(0xffe14a));
    }
    return pic;
}

Picture fence() {
    Picture pic(130, 64);
    cairo_t* cr = pic.cr();
    groundShadow(cr, 65, 58, 60, 5);
    for (int k = 0; k < 2; ++k) {
        roundRect(cr, 4, 18 + k * 20, 122, 11, 4);
        fillPatternStroke(cr, linear(0, 0, 0, 11, {hex(0xd8a060), hex(0xa8703a)}), ink(), 2);
    }
    // The pickets come after the rails so that they stand in front of them.
    for (int k = 0; k < 5; ++k) {
        double x = 10 + k * 27;
        polygon(cr, {{x, 58}, {x, 12}, {x + 7, 4}, {x + 14, 12}, {x + 14, 58}});
        fillPatternStroke(cr, linear(x, 0, x + 14, 0, {hex(0xf0c080), hex(0xc08040)}), ink(), 2);
    }
    return pic;
}

Picture droppings() {
    Picture pic(64, 54);
    cairo_t* cr = pic.cr();
    groundShadow(cr, 32, 48, 26, 5);
    // Centre x, centre y and half width of the tiers, listed from the bottom up because a later
    // tier has to overlap the one below it.
    const double tiers[3][3] = {{32, 40, 26}, {32, 28, 19}, {32, 17, 12}};
    for (const auto& t : tiers) {
        ellipse(cr, t[0], t[1], t[2], t[2] * 0.45);
        fillPatternStroke(cr, radial(t[0] - 6, t[1] - 4, 1, t[2], {hex(0xa8743e), hex(0x6a4420)}),
                          ink(), 2);
    }
    cairo_move_to(cr, 32, 10);
    cairo_curve_to(cr, 30, 4, 36, 2, 38, 6);
    fillStroke(cr, hex(0x6a4420), ink(), 1.8);
    eyes(cr, 32, 28, 6, 3.5, 0);
    return pic;
}

// Frame 1 is closed and frame 2 opens: the lid moves up 4 px, with a glow behind the chest and a
// sparkle on top.
Picture roadChest(int frame) {
    Picture pic(80, 70);
    cairo_t* cr = pic.cr();
    groundShadow(cr, 40, 64, 32, 5);
    if (frame == 2) glow(cr, 40, 30, 36, hex(0xfff2a0, 0.8));
    roundRect(cr, 10, 30, 60, 32, 5);
    fillPatternStroke(cr, linear(0, 30, 0, 62, {hex(0xc07a3a), hex(0x8a4a20)}), ink(), 2.2);
    double lid = frame == 2 ? -4 : 0;
    cairo_move_to(cr, 10, 32 + lid);
    cairo_curve_to(cr, 10, 10 + lid, 70, 10 + lid, 70, 32 + lid);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, 12, 0, 32, {hex(0xd89048), hex(0xa85a28)}), ink(), 2.2);
    for (double x : {20.0, 60.0}) {
        // Taking lid off the height cancels the shift of the top edge, so the bands still end at
        // the chest's base: 16 + 46 and 12 + 50 both give 62.
        cairo_rectangle(cr, x - 3, 16 + lid, 6, 46 - lid);
        fillColor(cr, hex(0xffd84a));
    }
    roundRect(cr, 34, 28 + lid, 12, 14, 3);
    fillStroke(cr, hex(0xffe07a), ink(), 1.6);
    if (frame == 2) drawSparkle(cr, 62, 18, 9, hex(0xffffff));
    return pic;
}

Picture hitWave() {
    // Anchor (0.5, 1): the wave's crest is the picture's top edge.
    Picture pic(300, 120);
    cairo_t* cr = pic.cr();
    for (int k = 0; k < 3; ++k) {
        // Radii 146, 124 and 102 about a centre 30 px below the picture, so the visible part is
        // the top of the arcs.
        double r = 146 - k * 22;
        cairo_save(cr);
        cairo_translate(cr, 150, 150);
        cairo_scale(cr, 1, 0.85);
        cairo_arc(cr, 0, 0, r, M_PI * 1.05, M_PI * 1.95);
        // Restored before stroking: cairo keeps the flattened path, but the pen is no longer
        // scaled, so the line has an even width all round.
        cairo_restore(cr);
        strokeColor(cr, k == 0 ? hex(0xffffff, 0.95) : hex(0xfff0a0, 0.7 - k * 0.2), 14 - k * 4);
    }
    cairo_pattern_t* g = radial(150, 150, 40, 150, {hex(0xffe07a, 0), hex(0xffc040, 0.45)});
    cairo_set_source(cr, g);
    // The context holds its own reference after set_source, so ours is dropped here; without this
    // the pattern would leak.
    cairo_pattern_destroy(g);
    cairo_arc(cr, 150, 150, 146, M_PI, 2 * M_PI);
    cairo_fill(cr);
    return pic;
}

}  // namespace

// Adds a job per picture, pairing its output path with the function that draws it. The lambdas
// capture f by value, so a job keeps its own frame number after the loop moves on. The paths are
// the names the pictures are stored under.
void registerHazards(std::vector<Job>& jobs) {
    for (int f = 1; f <= 4; ++f) {
        addPicture(jobs, "Spider/" + num(f) + ".png", [f] { return spider(f); });
        addPicture(jobs, "Bird/" + num(f) + ".png", [f] { return bird(f); });
    }
    addPicture(jobs, "Spider/Cobwebs.png", cobweb);
    // Two-frame pictures. puddle has bubble rows for frames 1 and 2 alone, so this range cannot
    // grow without extending its table.
    for (int f = 1; f <= 2; ++f) {
        addPicture(jobs, "MudMonster/" + num(f) + ".png",
                   [f] { return blobMonster(hex(0x7a6a38), f, false); });
        addPicture(jobs, "MudMonster/Mud" + num(f) + ".png",
                   [f] { return puddle(hex(0x6b5a2e), f, false); });
        addPicture(jobs, "SandMonster/" + num(f) + ".png",
                   [f] { return blobMonster(hex(0xe8bd6a), f, true); });
        addPicture(jobs, "SandMonster/Sand" + num(f) + ".png",
                   [f] { return puddle(hex(0xe0b060), f, true); });
        addPicture(jobs, "AbsorbStar/" + num(f) + ".png", [f] { return absorbStar(f); });
        addPicture(jobs, "MoveDownStone/e" + num(f) + ".png", [f] { return stoneGlow(f); });
    }
    // stoneBurst and eatEffect divide the frame by 3, so the last of these frames is the end of
    // their effect; a longer loop needs new divisors there.
    for (int f = 1; f <= 3; ++f) {
        addPicture(jobs, "Volcano/" + num(f) + ".png", [f] { return volcano(f); });
        addPicture(jobs, "BossFire/" + num(f) + ".png", [f] { return bossFire(f); });
        addPicture(jobs, "FlyStone/" + num(f) + ".png", [f] { return stoneBurst(f); });
        addPicture(jobs, "Props/EatPropsEffect" + num(f) + ".png", [f] { return eatEffect(f); });
    }
    addPicture(jobs, "Volcano/MagmaFly.png", [] { return magmaBall(50, 50); });
    addPicture(jobs, "Volcano/MagmaMove.png", magmaFlow);
    addPicture(jobs, "Bird/Ice.png", [] { return iceBlock(90, 90, false); });
    // Ice1 and Ice2 share size and shape and differ in the crack, so one can replace the other in
    // place.
    addPicture(jobs, "Bird/Ice1.png", [] { return iceBlock(60, 60, false); });
    addPicture(jobs, "Bird/Ice2.png", [] { return iceBlock(60, 60, true); });
    addPicture(jobs, "FlyStone/stone.png", [] { return stone(40, true); });
    addPicture(jobs, "MoveDownStone/stone.png", [] { return stone(44, true); });
    addPicture(jobs, "Props/Props0.png", bonePickup);
    addPicture(jobs, "SomeRes/Fences.png", fence);
    addPicture(jobs, "SomeRes/bianbian.png", droppings);
    addPicture(jobs, "SomeRes/HitWave.png", hitWave);
    for (int f = 1; f <= 2; ++f)
        addPicture(jobs, "SomeRes/chest" + num(f) + ".png", [f] { return roadChest(f); });
}

}  // namespace assetgen
