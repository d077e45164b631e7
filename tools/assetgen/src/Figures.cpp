/*
 * Draws the pigs and supplies the colours of each chapter. drawPig moves and scales the canvas,
 * then hands over to the drawing for the pig's rank, which works in local units with y pointing
 * down and the planted hooves ending at y = 38. The ordinary pig is put together here from the
 * shared parts, painted from back to front. Its pose phase drives the legs, ears, hat and shadow
 * together, so these parts have to agree on which foot is up.
 */
#include "Figures.h"

#include <algorithm>
#include <cmath>

#include "PigParts.h"

namespace assetgen {

namespace {

double rad(double deg) {
    return deg * M_PI / 180;
}

}  // namespace

// Chapters outside 1 to 5 are clamped, so 0 gives the first look and 9 the last. The table is
// built on the first call and lives until the program ends, so the returned reference stays valid.
const ChapterLook& chapterLook(int chapter) {
    static const ChapterLook looks[5] = {
        {hex(0x7fd0ff), hex(0xd8f3ff), hex(0x5dae3c), hex(0x3f9a3a), hex(0xf7a9b8), "迷雾森林"},
        {hex(0x6f7f63), hex(0xc3cf9a), hex(0x5b6b34), hex(0x6f8a2d), hex(0xc9b39a), "臭臭沼泽"},
        {hex(0xffb35c), hex(0xffe6a8), hex(0xe9bd6c), hex(0xe08a1e), hex(0xf2c29a), "烈日沙漠"},
        {hex(0x4a1a1a), hex(0xd9542a), hex(0x4b3a36), hex(0xd8401e), hex(0xd97a6a), "熔岩火山"},
        {hex(0x9fd4ff), hex(0xf2fbff), hex(0xeef6fb), hex(0x3f9ad8), hex(0xf5c6d4), "冰封雪原"},
    };
    return looks[std::clamp(chapter, 1, 5) - 1];
}

namespace {

PigColors ordinaryColors(int chapter) {
    return pigColorsOf(chapterLook(chapter).pigSkin, hex(0xff9fb0));
}

// The ordinary pig's hat of each chapter: leaf cap, mud, bandana, little horns, knitted hat.
void pigHat(cairo_t* cr, int chapter, double phase) {
    // Up to 3 units either way. The shapes below add it to their free ends and leave the points
    // attached to the head alone, so the hat flaps without sliding off.
    const double sway = std::sin(phase) * 3;
    switch (chapter) {
        case 1:
            cairo_move_to(cr, 0, -30);
            cairo_curve_to(cr, 10 + sway, -50, 26, -44, 22 + sway, -36);
            cairo_curve_to(cr, 14, -30, 6, -30, 0, -30);
            fillStroke(cr, hex(0x58b947), ink(), 2);
            pigLine(cr, 2, -31, 18 + sway, -40, hex(0x2f7a2a), 1.5);
            break;
        case 2:
            ellipse(cr, -6, -28, 16, 7);
            fillStroke(cr, hex(0x6b5a2e), ink(), 1.8);
            ellipse(cr, 8, -22, 5, 8);
            fillStroke(cr, hex(0x6b5a2e), ink(), 1.5);
            break;
        case 3:
            cairo_move_to(cr, -26, -18);
            cairo_curve_to(cr, -20, -40, 20, -40, 26, -18);
            cairo_curve_to(cr, 10, -26, -10, -26, -26, -18);
            fillStroke(cr, hex(0xd9342b), ink(), 2);
            for (int i = -2; i <= 2; ++i) {
                // The dots drop by 2 units per step from the middle, from y = -28 to -24 at the
                // ends, following the bend of the cloth.
                ellipse(cr, i * 8, -28 + std::abs(i) * 2, 1.8, 1.8);
                fillColor(cr, hex(0xffffff));
            }
            polygon(cr, {{24, -20}, {34 + sway, -14}, {30 + sway, -8}});
            fillStroke(cr, hex(0xd9342b), ink(), 1.6);
            break;
        case 4:
            // Multiplying each x by side mirrors one horn into the pair.
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, side * 12, -28);
                cairo_curve_to(cr, side * 16, -40, side * 22, -46, side * 26, -48);
                cairo_curve_to(cr, side * 24, -38, side * 22, -30, side * 20, -24);
                cairo_close_path(cr);
                fillPatternStroke(cr, linear(0, -48, 0, -24, {hex(0xfff0c0), hex(0xb8a070)}), ink(),
                                  2);
            }
            break;
        // Chapter 5, and also any number outside 1 to 4.
        default:
            cairo_move_to(cr, -24, -22);
            cairo_curve_to(cr, -22, -46, 22, -46, 24, -22);
            cairo_close_path(cr);
            fillPatternStroke(cr, linear(0, -44, 0, -22, {hex(0x5fb0ff), hex(0x2f6fd0)}), ink(), 2);
            roundRect(cr, -25, -26, 50, 8, 4);
            fillStroke(cr, hex(0xffffff), ink(), 1.8);
            ellipse(cr, sway, -42, 6, 6);
            fillStroke(cr, hex(0xffffff), ink(), 1.8);
            break;
    }
}

// Mud splashes of the swamp pigs and magma cracks of the volcano pigs.
void ordinaryMarks(cairo_t* cr, int chapter) {
    if (chapter == 2) {
        // Each row is x, y and half width; the height is 0.7 of the width.
        const double splats[3][3] = {{-20, 12, 6}, {22, 4, 4.5}, {-8, 22, 4}};
        for (const auto& sp : splats) {
            ellipse(cr, sp[0], sp[1], sp[2], sp[2] * 0.7);
            fillColor(cr, hex(0x6b5a2e, 0.8));
        }
    }
    // Both cracks are collected into one path and stroked together; the second move_to keeps them
    // unconnected.
    if (chapter == 4) {
        cairo_move_to(cr, -26, 6);
        cairo_line_to(cr, -18, 10);
        cairo_line_to(cr, -20, 18);
        cairo_move_to(cr, 24, -2);
        cairo_line_to(cr, 18, 6);
        strokeColor(cr, hex(0xffb23a), 2);
    }
}

// Legs and ears come before the body so that it hides their joints; the face goes on top of the
// body and the hat last.
void drawOrdinaryPig(cairo_t* cr, int chapter, const PigPose& pose) {
    const PigColors col = ordinaryColors(chapter);
    const double s = std::sin(pose.phase);
    pigShadow(cr, 46, 10, s);
    // The shadow is already drawn, so it stays on the road while the pig bobs up to 1.5 units,
    // twice per cycle. This shift is not undone here: the restore in drawPig does it.
    cairo_translate(cr, 0, -1.5 * std::abs(s));
    pigLegs(cr, col, s);
    pigEars(cr, col, pose.phase, pose.knockedOut);
    ellipse(cr, 0, 2, 34, 30);
    fillPatternStroke(cr, radial(-10, -10, 4, 40, {lighter(col.skin, 0.35), col.skin, col.shade}),
                      ink(), 2.6);
    ordinaryMarks(cr, chapter);
    pigBlush(cr);
    pigEyes(cr, 4, 2.6, pose.knockedOut);
    pigSnout(cr, col);
    pigMouth(cr, pose.roar, pose.knockedOut);
    pigHat(cr, chapter, pose.phase);
}

}  // namespace

// The given snout colour is not used as it is: it is blended with the skin and lightened, so the
// snout suits each chapter's pig.
PigColors pigColorsOf(Rgb skin, Rgb snout) {
    return {skin, darker(skin, 0.25), lighter(mix(skin, snout, 0.4), 0.15)};
}

void pigLine(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double w) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    strokeColor(cr, c, w);
}

// A full soft shadow round the feet, and a dark pad under each front hoof so the pig stands on
// the road rather than above it; the pad of a lifted hoof shrinks and fades.
void pigShadow(cairo_t* cr, double rx, double ry, double s) {
    groundShadow(cr, 0, 35.5, rx, ry);
    for (int side = -1; side <= 1; side += 2) {
        // Uses the same sign rule as pigLegs: s > 0 lifts the left hoof (side -1), s < 0 the
        // right. Change both together, or the wrong pad fades.
        double lift = std::max(0.0, (side < 0 ? s : -s) * 5);
        // A full lift of 5 gives k = 0.375, so the pad shrinks from radius 12 to 4.5 but never
        // vanishes.
        double k = 1 - lift / 8;
        cairo_save(cr);
        cairo_translate(cr, side * rx * 0.34, 38);
        // Flattens the circle and its gradient into an ellipse. It has to come before the pattern
        // is set, because cairo fixes a source to the coordinates in force at that moment.
        cairo_scale(cr, 1, 0.34);
        cairo_pattern_t* p = radial(
            0, 0, 0, 12 * k, {hex(0x140c06, 0.7 * k), hex(0x140c06, 0.55 * k), hex(0x140c06, 0)});
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        cairo_arc(cr, 0, 0, 12 * k, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void pigLegs(cairo_t* cr, const PigColors& col, double s, double spread) {
    for (int side = -1; side <= 1; side += 2) {
        double lift = (side < 0 ? s : -s) * 5;
        // A negative lift is cut to 0, so the planted leg stays at 20 and does not sink into the
        // road: with s = 1 the left leg starts at 15, the right at 20.
        double top = 20 - std::max(0.0, lift);
        roundRect(cr, side * spread - 7, top, 14, 16, 5);
        fillStroke(cr, col.shade, ink(), 2.2);
        // The hoof overlaps the end of the leg and, when planted, ends at 20 + 11 + 7 = 38, the
        // row where pigShadow centres its pad.
        roundRect(cr, side * spread - 7, top + 11, 14, 7, 3);
        fillStroke(cr, hex(0x4a2c22), ink(), 2);
    }
}

void pigEars(cairo_t* cr, const PigColors& col, double phase, bool knockedOut) {
    for (int side = -1; side <= 1; side += 2) {
        // The phase offset keeps the ears from moving as exact mirror images. They tilt outwards
        // by 22 to 34 degrees while running and stay at 46 when knocked out.
        double flop = knockedOut ? 18 : 6 * std::sin(phase + side * 0.8);
        cairo_save(cr);
        // Puts the origin at the ear's base, so the rotation swings the tip and leaves the base on
        // the head.
        cairo_translate(cr, side * 20, -22);
        cairo_rotate(cr, rad(side * (28 + flop)));
        polygon(cr, {{-8, 4}, {0, -16}, {8, 4}});
        fillStroke(cr, col.skin, ink(), 2.2);
        polygon(cr, {{-4, 2}, {0, -9}, {4, 2}});
        fillColor(cr, col.snout);
        cairo_restore(cr);
    }
}

void pigBlush(cairo_t* cr) {
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, side * 22, 8, 6, 3.5);
        fillColor(cr, hex(0xff6f8a, 0.35));
    }
}

namespace {

void spiralEye(cairo_t* cr, double ex, double ey, int side) {
    cairo_save(cr);
    cairo_translate(cr, ex, ey);
    // With no current point the first line_to acts as a move_to, so no stray line leads into the
    // spiral.
    cairo_new_path(cr);
    // Almost two turns, with the radius growing from 1 to about 6.5; side reverses the winding for
    // the other eye.
    for (double t = 0; t < 4 * M_PI; t += 0.3) {
        double r = 1 + t * 0.45;
        cairo_line_to(cr, r * std::cos(t * side), r * std::sin(t * side));
    }
    strokeColor(cr, ink(), 1.6);
    cairo_restore(cr);
}

}  // namespace

void pigEyes(cairo_t* cr, double browTilt, double browWidth, bool knockedOut) {
    for (int side = -1; side <= 1; side += 2) {
        double ex = side * 11, ey = -6;
        if (knockedOut) {
            spiralEye(cr, ex, ey, side);
            // Skips the brow too, so the tilt and width have no effect on a knocked-out pig.
            continue;
        }
        ellipse(cr, ex, ey, 7, 8);
        fillStroke(cr, hex(0xffffff), ink(), 1.8);
        // The pupil sits one unit towards the snout and two down. The highlight below is shifted
        // left in both eyes, as if lit from one side.
        ellipse(cr, ex + side * -1, ey + 2, 3.6, 4.2);
        fillColor(cr, hex(0x22140e));
        ellipse(cr, ex + side * -1 - 1, ey + 0.5, 1.2, 1.4);
        fillColor(cr, hex(0xffffff));
        // The brow's outer end is 8 units outside the eye's centre, its inner end 5 inside. A
        // positive tilt raises the outer end and lowers the inner one for an angry look: tilt 4
        // gives y = -19 and -12.
        pigLine(cr, ex - side * -8, ey - 11 - browTilt * 0.5, ex + side * -5,
                ey - 8 + browTilt * 0.5, ink(), browWidth);
    }
}

void pigSnout(cairo_t* cr, const PigColors& col, double cy, double size) {
    ellipse(cr, 0, cy, 13 * size, 9 * size);
    fillPatternStroke(cr, radial(-3, cy - 3, 1, 14 * size, {lighter(col.snout, 0.3), col.snout}),
                      ink(), 2.2);
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, side * 4.5 * size, cy, 2.4 * size, 3.4 * size);
        fillColor(cr, darker(col.snout, 0.55));
    }
}

void pigMouth(cairo_t* cr, double roar, bool knockedOut, Rgb inside) {
    // Being knocked out fixes the opening at 3 whatever the roar. Otherwise a roar above about
    // 0.06 opens the mouth, and a full roar gives radii of 10 by 6.4; below that a closed curve is
    // drawn.
    double open = knockedOut ? 3 : roar * 9;
    if (open > 0.5) {
        ellipse(cr, 0, 25, 7 + roar * 3, open * 0.6 + 1);
        fillStroke(cr, inside, ink(), 1.8);
        return;
    }
    cairo_move_to(cr, -7, 23);
    cairo_curve_to(cr, -3, 21, 3, 21, 7, 23);
    strokeColor(cr, ink(), 1.8);
}

void pigTusks(cairo_t* cr, double length, Rgb tusk) {
    for (int side = -1; side <= 1; side += 2) {
        // Longer tusks reach both higher and further out: length 10 puts the tip at x = 16.5, y =
        // 11, with the root staying at the mouth.
        const double tipX = side * (12 + length * 0.45), tipY = 21 - length;
        cairo_move_to(cr, side * 9, 21);
        cairo_curve_to(cr, side * 11, 21 - length * 0.5, tipX - side * 2, tipY + 2, tipX, tipY);
        cairo_curve_to(cr, tipX + side * 1, tipY + length * 0.6, side * 13, 22, side * 12, 23);
        cairo_close_path(cr);
        fillStroke(cr, tusk, ink(), 1.6);
    }
}

void drawPig(cairo_t* cr, int chapter, PigRank rank, double cx, double cy, double scale,
             const PigPose& pose) {
    // The save and restore confine the scaling and any shift a pig drawing leaves behind.
    // Translating before scaling keeps cx and cy in the caller's units, while outline widths grow
    // with the pig.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    if (rank == PigRank::BigBoss)
        drawBigBoss(cr, chapter, pose);
    else if (rank == PigRank::SmallBoss)
        drawSmallBoss(cr, chapter, pose);
    else
        drawOrdinaryPig(cr, chapter, pose);
    cairo_restore(cr);
}

}  // namespace assetgen
