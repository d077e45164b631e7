/*
 * Draws the pigs as layered cairo shapes and holds the table of chapter colours they are painted
 * from. drawPig moves the context to the figure's centre and scale, lays the shadows, then builds
 * the pig from back to front, so later shapes cover the joints of earlier ones and the order of
 * calls shapes the picture. The helpers draw in that same local frame, where y grows downwards and
 * the body is centred at (0, 2). Chapter and rank choose colours and headgear, while the pose's
 * phase drives legs, shadows, bob and sway together.
 */
#include "Figures.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

double rad(double deg) {
    return deg * M_PI / 180;
}

// Sets only colour and width, so the ends take whatever line cap the context has at that moment.
// The stroke consumes the path, leaving nothing for the next shape to join on to.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double w) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// returned reference.
const ChapterLook& chapterLook(int chapter) {
    static const ChapterLook looks[5] = {
        {hex(0x7fd0ff), hex(0xd8f3ff), hex(0x5dae3c), hex(0x3f9a3a), hex(0xf7a9b8), "迷雾森林"},
        {hex(0x6f7f63), hex(0xc3cf9a), hex(0x5b6b34), hex(0x6f8a2d), hex(0xc9b39a), "臭臭沼泽"},
        {hex(0xffb35c), hex(0xffe6a8), hex(0xe9bd6c), hex(0xe08a1e), hex(0xf2c29a), "烈日沙漠"},
        {hex(0x4a1a1a), hex(0xd9542a), hex(0x4b3a36), hex(0xd8401e), hex(0xd97a6a), "熔岩火山"},
        {hex(0x9fd4ff), hex(0xf2fbff), hex(0xeef6fb), hex(0x3f9ad8), hex(0xf5c6d4), "冰封雪原"},
    };
    // Clamping comes before the shift to a zero-based index, so any number is accepted: 0 gives
    // the first row, 5 gives index 4, and 9 also gives index 4.
    return looks[std::clamp(chapter, 1, 5) - 1];
}

namespace {

// Skin covers body, ears and arms; shade is for the legs and the rim of the body; snout also fills
// the inside of the ears.
struct PigColors {
    Rgb skin, shade, snout;
};

// Rank alters the skin first, and shade and snout are then derived from the result, so legs and
// snout follow a boss's tint without colours of their own.
PigColors pigColors(int chapter, PigRank rank) {
    Rgb skin = chapterLook(chapter).pigSkin;
    if (rank == PigRank::SmallBoss) skin = darker(skin, 0.08);
    if (rank == PigRank::BigBoss) skin = mix(skin, hex(0xe87f9a), 0.25);
    return {skin, darker(skin, 0.25), lighter(mix(skin, hex(0xff9fb0), 0.4), 0.15)};
}

// Both boss ranks share one hat per chapter; the big boss gets its crown on top of it later. The
// sway, at most 3 units either way, is added only to loose ends such as a leaf tip, a knot or a
// pompom, so the part resting on the head stays put.
void pigHat(cairo_t* cr, int chapter, PigRank rank, double phase) {
    const double sway = std::sin(phase) * 3;
    switch (chapter) {
        case 1:  // forest: leaf cap, acorn helmet, wreath
            if (rank == PigRank::Ordinary) {
                cairo_move_to(cr, 0, -30);
                cairo_curve_to(cr, 10 + sway, -50, 26, -44, 22 + sway, -36);
                cairo_curve_to(cr, 14, -30, 6, -30, 0, -30);
                fillStroke(cr, hex(0x58b947), ink(), 2);
                // The vein's outer end takes the same sway as the leaf's tip, which keeps it
                // inside the leaf as it swings.
                line(cr, 2, -31, 18 + sway, -40, hex(0x2f7a2a), 1.5);
            } else {
                ellipse(cr, 0, -30, 26, 12);
                fillPatternStroke(cr, linear(0, -42, 0, -18, {hex(0xb07a3e), hex(0x7a4d22)}), ink(),
                                  2.2);
                roundRect(cr, -3, -48, 6, 10, 3);
                fillStroke(cr, hex(0x6a4220), ink(), 1.8);
            }
            break;
        case 2:  // swamp: mud drips, a bucket helmet
            if (rank == PigRank::Ordinary) {
                ellipse(cr, -6, -28, 16, 7);
                fillStroke(cr, hex(0x6b5a2e), ink(), 1.8);
                ellipse(cr, 8, -22, 5, 8);
                fillStroke(cr, hex(0x6b5a2e), ink(), 1.5);
            } else {
                cairo_move_to(cr, -22, -24);
                cairo_line_to(cr, -17, -46);
                cairo_line_to(cr, 17, -46);
                cairo_line_to(cr, 22, -24);
                cairo_close_path(cr);
                fillPatternStroke(
                    cr, linear(-22, 0, 22, 0, {hex(0x8a9a9a), hex(0xc9d4d4), hex(0x7a8686)}), ink(),
                    2.2);
                ellipse(cr, 6, -40, 7, 3);
                setColor(cr, hex(0x6b5a2e));
                cairo_fill(cr);
            }
            break;
        case 3:  // desert: bandana, turban
            if (rank == PigRank::Ordinary) {
                cairo_move_to(cr, -26, -18);
                cairo_curve_to(cr, -20, -40, 20, -40, 26, -18);
                cairo_curve_to(cr, 10, -26, -10, -26, -26, -18);
                fillStroke(cr, hex(0xd9342b), ink(), 2);
                // The dots follow the arch of the cloth: the middle one sits at y -28, its
                // neighbours at -26 and the outer pair at -24.
                for (int i = -2; i <= 2; ++i) {
                    ellipse(cr, i * 8, -28 + std::abs(i) * 2, 1.8, 1.8);
                    setColor(cr, hex(0xffffff));
                    cairo_fill(cr);
                }
                cairo_move_to(cr, 24, -20);
                cairo_line_to(cr, 34 + sway, -14);
                cairo_line_to(cr, 30 + sway, -8);
                cairo_close_path(cr);
                fillStroke(cr, hex(0xd9342b), ink(), 1.6);
            } else {
                ellipse(cr, 0, -32, 26, 16);
                fillPatternStroke(cr, radial(-6, -38, 2, 28, {hex(0xfff6e0), hex(0xe8d6b0)}), ink(),
                                  2.2);
                // Three parallel folds 7 units apart, with ends at y -41, -34 and -27. Their
                // control points lie 6 units lower, so each fold sags in the middle.
                for (int i = -1; i <= 1; ++i) {
                    cairo_move_to(cr, -24, -34 + i * 7);
                    cairo_curve_to(cr, -8, -28 + i * 7, 8, -28 + i * 7, 24, -34 + i * 7);
                    setColor(cr, hex(0xc9b48a));
                    cairo_set_line_width(cr, 1.4);
                    cairo_stroke(cr);
                }
                ellipse(cr, 0, -30, 5, 6);
                fillStroke(cr, hex(0x2bb3a0), ink(), 1.5);
            }
            break;
        case 4:  // volcano: little horns, horned helmet
            // Horns are drawn for every rank and before the helmet, which then covers their roots
            // and leaves the tips sticking out at the sides.
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, side * 12, -28);
                cairo_curve_to(cr, side * 16, -40, side * 22, -46, side * 26, -48);
                cairo_curve_to(cr, side * 24, -38, side * 22, -30, side * 20, -24);
                cairo_close_path(cr);
                fillPatternStroke(cr, linear(0, -48, 0, -24, {hex(0xfff0c0), hex(0xb8a070)}), ink(),
                                  2);
            }
            if (rank != PigRank::Ordinary) {
                cairo_move_to(cr, -24, -20);
                cairo_curve_to(cr, -22, -44, 22, -44, 24, -20);
                cairo_close_path(cr);
                fillPatternStroke(cr, linear(0, -42, 0, -20, {hex(0x8a8a96), hex(0x3c3c46)}), ink(),
                                  2.2);
                line(cr, -20, -24, 20, -24, hex(0xff7a2a), 2.5);
            }
            break;
        // The default branch serves chapter 5, and also any number outside 1 to 4, since the
        // chapter is not clamped here as it is in chapterLook.
        default:  // snowfield: knitted hat with pompom, fur hat
            if (rank == PigRank::Ordinary) {
                cairo_move_to(cr, -24, -22);
                cairo_curve_to(cr, -22, -46, 22, -46, 24, -22);
                cairo_close_path(cr);
                fillPatternStroke(cr, linear(0, -44, 0, -22, {hex(0x5fb0ff), hex(0x2f6fd0)}), ink(),
                                  2);
                roundRect(cr, -25, -26, 50, 8, 4);
                fillStroke(cr, hex(0xffffff), ink(), 1.8);
                ellipse(cr, 0 + sway, -46, 7, 7);
                fillStroke(cr, hex(0xffffff), ink(), 1.8);
            } else {
                ellipse(cr, 0, -30, 27, 15);
                fillPatternStroke(cr, radial(-6, -36, 2, 30, {hex(0xffffff), hex(0xcfe2ee)}), ink(),
                                  2.2);
                ellipse(cr, 0, -30, 8, 6);
                fillStroke(cr, hex(0x7fd3ff), ink(), 1.5);
            }
            break;
    }
}

// Expects to be drawn after the hat, because its base at y -34 lies across the headgear. The
// middle spike reaches y -64, the outer two only -58.
void bossCrown(cairo_t* cr, int chapter) {
    Rgb gold = chapter == 5 ? hex(0xbfeaff) : hex(0xffcf3a);
    cairo_move_to(cr, -22, -34);
    cairo_line_to(cr, -26, -58);
    cairo_line_to(cr, -12, -46);
    cairo_line_to(cr, 0, -64);
    cairo_line_to(cr, 12, -46);
    cairo_line_to(cr, 26, -58);
    cairo_line_to(cr, 22, -34);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, -64, 0, -34, {lighter(gold, 0.5), gold, darker(gold, 0.2)}),
                      ink(), 2.2);
    Rgb gem = chapterLook(chapter).accent;
    for (int i = -1; i <= 1; ++i) {
        ellipse(cr, i * 12, -40, 3.2, 3.2);
        fillStroke(cr, lighter(gem, 0.2), ink(), 1.2);
    }
}

// A dark pad under each front hoof, so the pig stands on the road rather than above it; the
// pad of a lifted hoof shrinks and fades. Kept above the frame's lower edge (y 41 here).
void hoofShadows(cairo_t* cr, double s) {
    for (int side = -1; side <= 1; side += 2) {
        // Must stay the same formula as the leg lift in drawPig, or pads and hooves fall out of
        // step. With the sine positive the left hoof is up, with it negative the right, so at most
        // one pad shrinks at a time.
        double lift = std::max(0.0, (side < 0 ? s : -s) * 5);
        // Lift is at most 5, so k runs from 1 down to 0.375 and the radius never reaches zero. At
        // full lift the pad's radius is 11 * 0.375, about 4.1, and its centre opacity 0.7 * 0.375,
        // about 0.26.
        double k = 1 - lift / 8;
        cairo_save(cr);
        cairo_translate(cr, side * 15, 38);
        // Squashing the y axis turns the circle and its gradient into a flat ellipse: a full pad
        // is 11 wide but only 3.3 high on each side of its centre.
        cairo_scale(cr, 1, 0.3);
        cairo_pattern_t* p = radial(
            0, 0, 0, 11 * k, {hex(0x140c06, 0.7 * k), hex(0x140c06, 0.55 * k), hex(0x140c06, 0)});
        cairo_set_source(cr, p);
        // The context holds its own reference once the source is set, so ours can be dropped
        // before the fill.
        cairo_pattern_destroy(p);
        cairo_arc(cr, 0, 0, 11 * k, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

}  // namespace

// Everything happens between one save and its matching restore, so the caller's transform and line
// settings come back unchanged. Roar opens the mouth at any rank but moves arms only on the big
// boss, and is expected within 0..1.
void drawPig(cairo_t* cr, int chapter, PigRank rank, double cx, double cy, double scale,
             const PigPose& pose) {
    const PigColors col = pigColors(chapter, rank);
    const double s = std::sin(pose.phase);
    cairo_save(cr);
    // Translating before scaling keeps cx and cy in the caller's units; the other way round, the
    // scale would multiply the position too.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    const bool boss = rank == PigRank::BigBoss;
    // The big boss's shadow reaches out past the hem of its cape on both sides.
    if (boss)
        groundShadow(cr, 0, 39, 56, 6);
    else
        groundShadow(cr, 0, 36.5, 44, 5.5);
    hoofShadows(cr, s);
    // Placed after the shadows so that they stay on the ground while the pig rises. The absolute
    // value makes two bobs per run cycle, each peaking at 1.5 units when one of the hooves is
    // highest.
    cairo_translate(cr, 0, -1.5 * std::abs(s));
    // Cape of the big boss behind the body.
    if (boss) {
        Rgb cape = darker(chapterLook(chapter).accent, 0.1);
        // Its hem swings clear of the ground, so the shadow shows beneath it.
        cairo_move_to(cr, -30, -14);
        // The sway has opposite signs on the two sides, so both edges of the cape draw in and
        // spread out together.
        cairo_curve_to(cr, -52, 6, -52 + s * 2, 22, -50, 31);
        cairo_curve_to(cr, -24, 25, 24, 25, 50, 31);
        cairo_curve_to(cr, 52 - s * 2, 22, 52, 6, 30, -14);
        cairo_close_path(cr);
        fillPatternStroke(cr, linear(-40, 0, 40, 0, {darker(cape, 0.2), cape, darker(cape, 0.25)}),
                          ink(), 2.4);
    }
    // Legs (front pair) with hooves; they alternate while running.
    for (int side = -1; side <= 1; side += 2) {
        // The lift is signed and clamped on the next line, so a negative value means planted. For
        // a sine of 0.6 the left leg gets lift 3 and top 17, while the right gets -3 and stays at
        // 20.
        double lift = (side < 0 ? s : -s) * 5;
        double top = 20 - std::max(0.0, lift);
        roundRect(cr, side * 15 - 7, top, 14, 16, 5);
        fillStroke(cr, col.shade, ink(), 2.2);
        // Tied to the leg's top so it rises with it. Planted, the hoof ends at 20 + 11 + 7 = 38,
        // the height at which hoofShadows centres its pads.
        roundRect(cr, side * 15 - 7, top + 11, 14, 7, 3);
        fillStroke(cr, hex(0x4a2c22), ink(), 2);
    }
    // Ears.
    for (int side = -1; side <= 1; side += 2) {
        // The offset of 0.8 either way keeps the two ears from flapping in unison. A running pig's
        // ears swing between 22 and 34 degrees outwards; knocked out, they hang still at 46.
        double flop = pose.knockedOut ? 18 : 6 * std::sin(pose.phase + side * 0.8);
        cairo_save(cr);
        cairo_translate(cr, side * 20, -22);
        cairo_rotate(cr, rad(side * (28 + flop)));
        cairo_move_to(cr, -8, 4);
        cairo_line_to(cr, 0, -16);
        cairo_line_to(cr, 8, 4);
        cairo_close_path(cr);
        fillStroke(cr, col.skin, ink(), 2.2);
        cairo_move_to(cr, -4, 2);
        cairo_line_to(cr, 0, -9);
        cairo_line_to(cr, 4, 2);
        cairo_close_path(cr);
        setColor(cr, col.snout);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Body (a round pig: head and body in one).
    ellipse(cr, 0, 2, 34, 30);
    fillPatternStroke(cr, radial(-10, -10, 4, 40, {lighter(col.skin, 0.35), col.skin, col.shade}),
                      ink(), 2.6);
    if (chapter == 2) {  // swamp pigs are splashed with mud
        // Each row is x, y and half width; the half height is 0.7 of that. Fixed positions keep
        // the mud in the same place on the body from frame to frame.
        const double splats[3][3] = {{-20, 12, 6}, {22, 4, 4.5}, {-8, 22, 4}};
        for (const auto& sp : splats) {
            ellipse(cr, sp[0], sp[1], sp[2], sp[2] * 0.7);
            setColor(cr, hex(0x6b5a2e, 0.8));
            cairo_fill(cr);
        }
    }
    if (chapter == 4) {  // magma cracks
        cairo_move_to(cr, -26, 6);
        cairo_line_to(cr, -18, 10);
        cairo_line_to(cr, -20, 18);
        // Starts a second, separate line in the same path, so one stroke paints both cracks
        // without joining them.
        cairo_move_to(cr, 24, -2);
        cairo_line_to(cr, 18, 6);
        setColor(cr, hex(0xffb23a));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Blush.
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, side * 22, 8, 6, 3.5);
        setColor(cr, hex(0xff6f8a, 0.35));
        cairo_fill(cr);
    }
    // Eyes.
    for (int side = -1; side <= 1; side += 2) {
        double ex = side * 11, ey = -6;
        if (pose.knockedOut) {
            cairo_save(cr);
            cairo_translate(cr, ex, ey);
            // Without a current point the first line_to below acts as a move_to, so the spiral
            // starts cleanly at its inner end.
            cairo_new_path(cr);
            // Two full turns, with the radius growing from 1 to about 6.5. Multiplying the angle
            // by side makes the two eyes wind in mirrored directions.
            for (double t = 0; t < 4 * M_PI; t += 0.3) {
                double r = 1 + t * 0.45;
                cairo_line_to(cr, r * std::cos(t * side), r * std::sin(t * side));
            }
            setColor(cr, ink());
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
            cairo_restore(cr);
            // Skips eyeball, pupil and brows; the restore just above has to come first to keep
            // saves and restores paired.
            continue;
        }
        ellipse(cr, ex, ey, 7, 8);
        fillStroke(cr, hex(0xffffff), ink(), 1.8);
        // Pupils sit one unit towards the snout and two down. The highlight after them shifts left
        // on both eyes, as if lit from one side.
        ellipse(cr, ex + side * -1, ey + 2, 3.6, 4.2);
        setColor(cr, hex(0x22140e));
        cairo_fill(cr);
        ellipse(cr, ex + side * -1 - 1, ey + 0.5, 1.2, 1.4);
        setColor(cr, hex(0xffffff));
        cairo_fill(cr);
        // Angry brows.
        double tilt = rank == PigRank::Ordinary ? 4 : 7;
        // The outer end is at side * 19 and the inner at side * 6. An ordinary pig's brow drops
        // from y -19 to -12, a boss's from -20.5 to -10.5, giving a steeper scowl.
        line(cr, ex - side * -8, ey - 11 - tilt * 0.5, ex + side * -5, ey - 8 + tilt * 0.5, ink(),
             rank == PigRank::Ordinary ? 2.6 : 3.4);
    }
    // Snout and mouth.
    ellipse(cr, 0, 11, 13, 9);
    fillPatternStroke(cr, radial(-3, 8, 1, 14, {lighter(col.snout, 0.3), col.snout}), ink(), 2.2);
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, side * 4.5, 11, 2.4, 3.4);
        setColor(cr, darker(col.snout, 0.55));
        cairo_fill(cr);
    }
    // Being knocked out fixes the opening at 3 whatever the roar. Otherwise a roar up to about
    // 0.055 still counts as shut, and a full roar gives an opening 10 by 6.4 in half sizes.
    double mouthOpen = pose.knockedOut ? 3 : pose.roar * 9;
    if (mouthOpen > 0.5) {
        ellipse(cr, 0, 25, 7 + pose.roar * 3, mouthOpen * 0.6 + 1);
        fillStroke(cr, hex(0x7a1e2a), ink(), 1.8);
    } else {
        cairo_move_to(cr, -7, 23);
        // The control points lie above the ends, so the closed mouth turns down at its corners.
        cairo_curve_to(cr, -3, 21, 3, 21, 7, 23);
        setColor(cr, ink());
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
    if (rank != PigRank::Ordinary) {  // tusks
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, side * 9, 21);
            cairo_curve_to(cr, side * 11, 16, side * 14, 14, side * 15, 12);
            cairo_curve_to(cr, side * 15, 18, side * 13, 22, side * 12, 23);
            cairo_close_path(cr);
            fillStroke(cr, hex(0xfff8e6), ink(), 1.6);
        }
    }
    pigHat(cr, chapter, rank, pose.phase);
    if (boss) {
        bossCrown(cr, chapter);
        // Arms raised while commanding; the sceptre stands upright in the right hand.
        double armUp = pose.roar;
        for (int side = -1; side <= 1; side += 2) {
            // The arm hangs along +y from its shoulder, and side mirrors the angle so both swing
            // outwards: 20 degrees at rest, 130 at full roar, which lifts the hands above the
            // shoulders.
            const double theta = rad(side * (-20 - armUp * 110));
            cairo_save(cr);
            cairo_translate(cr, side * 30, 6);
            cairo_rotate(cr, theta);
            ellipse(cr, 0, 10, 7, 13);
            fillStroke(cr, col.skin, ink(), 2.2);
            cairo_restore(cr);
            if (side > 0) {
                // The hand's position, 20 units along the arm, is worked out by hand because the
                // arm's rotation has been undone; drawn inside it, the staff would turn with the
                // arm. At full roar the hand is near (45, -7).
                const double hx = 30 - 20 * std::sin(theta), hy = 6 + 20 * std::cos(theta);
                cairo_save(cr);
                cairo_translate(cr, hx, hy);
                // The staff has its own small tilt, from 12 degrees one way at rest to 18 the
                // other at full roar.
                cairo_rotate(cr, rad(12 - armUp * 30));
                line(cr, 0, 14, 0, -34, ink(), 5);
                line(cr, 0, 14, 0, -34, hex(0xb0753a), 3);
                // Drawn before the knob so that its rays, growing with the roar, come out from
                // behind it.
                drawSparkle(cr, 0, -38, 8 + armUp * 10, chapterLook(chapter).accent);
                ellipse(cr, 0, -38, 5, 5);
                fillStroke(cr, hex(0xffd84a), ink(), 1.5);
                ellipse(cr, 0, 0, 6, 6);  // the hand over the staff
                fillStroke(cr, col.skin, ink(), 1.8);
                cairo_restore(cr);
            }
        }
    }
    cairo_restore(cr);
}

}  // namespace assetgen
