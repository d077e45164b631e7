// The bosses of the five chapters, each its own creature: a boar with a crown of branches and
// its young (forest), a toad-pig shaman with the purple star it throws and a pig in a bucket
// (swamp), a pharaoh and a turbaned bandit (desert), a basalt golem with a mane of fire and a
// horned cinder pig (volcano), a yeti with a crown of ice and a pig in a parka (snowfield).
// Every boss is drawn in pig units (see PigParts.h); the big boss's command animation adds its
// chapter's omen round it.

#include <algorithm>
#include <array>
#include <cmath>

#include "PigParts.h"

namespace assetgen {

namespace {

// Angles in this file are in degrees up to this call. With y growing downwards they turn
// clockwise: 0 points right, 90 down, and 270 or -90 up.
double rad(double deg) {
    return deg * M_PI / 180;
}

// A boss's stride: its shadow on the road and its body lifted by the step, `lift` pig units
// at the step's height. Returns the step's sine (s of pigLegs), which the legs follow.
double stride(cairo_t* cr, const PigPose& pose, double shadowRx, double shadowRy,
              double lift = 1.5) {
    // The sine goes from -1 to 1 over one cycle of the phase, and its absolute value lifts the
    // body twice in that cycle, once for each foot. At a phase of pi/2 with the default lift,
    // everything drawn next stands 1.5 units higher.
    const double s = std::sin(pose.phase);
    // The shadow has to come before the shift below, or it would leave the road together with the
    // body.
    pigShadow(cr, shadowRx, shadowRy, s);
    // The shift stays in the matrix after the return, and all the later parts of the boss rely on
    // it. Whoever calls a boss painter must therefore save the cairo state before and restore it
    // after, as drawBossCommand() does.
    cairo_translate(cr, 0, -lift * std::abs(s));
    return s;
}

// A small boss's face: the ordinary pig's eyes, snout and shut mouth (spirals and open when
// knocked out), and tusks of the given length.
void smallBossFace(cairo_t* cr, const PigColors& col, const PigPose& pose, double tusks) {
    pigEyes(cr, 7, 3.4, pose.knockedOut);
    pigSnout(cr, col);
    pigMouth(cr, 0, pose.knockedOut);
    pigTusks(cr, tusks);
}

// Paints the path that is current at the call, so each caller builds its shape immediately before
// it.
void inked(cairo_t* cr, Rgb fill, double width = 2.2) {
    fillStroke(cr, fill, ink(), width);
}

// The light comes from the upper left, so the gradient's centre is moved that way. For the boar's
// 37 by 31 body it lies at (-11.1, -10.4) and reaches out to a radius of 44.4. emberRim() repeats
// the default centre height of 2, so the two must change together.
void body(cairo_t* cr, const PigColors& col, double rx, double ry, double cy = 2) {
    ellipse(cr, 0, cy, rx, ry);
    fillPatternStroke(cr,
                      radial(-rx * 0.3, cy - ry * 0.4, 4, rx * 1.2,
                             {lighter(col.skin, 0.35), col.skin, col.shade}),
                      ink(), 2.6);
}

// A limb from the shoulder at (x, y), raised by `raise` (0 hanging .. 1 overhead); returns the
// hand's position.
Point arm(cairo_t* cr, Rgb skin, int side, double x, double y, double raise, double len = 20) {
    // The limb is built hanging straight down and then turned outwards, by 20 degrees at rest and
    // 130 when fully raised; `side` mirrors the angle. With a length of 20 on the right, the hand
    // ends 6.8 out and 18.8 below the shoulder at rest, and 15.3 out and 12.9 above it when
    // raised.
    const double theta = rad(side * (-20 - raise * 110));
    cairo_save(cr);
    cairo_translate(cr, side * x, y);
    cairo_rotate(cr, theta);
    // The ellipse runs past both ends of the limb, from -0.15 to 1.15 of its length, so that it
    // overlaps the body at the shoulder and reaches under the hand.
    ellipse(cr, 0, len / 2, 7, len * 0.65);
    inked(cr, skin);
    cairo_restore(cr);
    // The rotation is already undone here, so the point (0, len) is turned by theta in the
    // formula. The result is in the caller's coordinates and can be passed straight to hand(),
    // starStaff() or crook().
    return {side * x - len * std::sin(theta), y + len * std::cos(theta)};
}

// Drawn apart from arm() so that a staff or crook can be painted between the two: it then lies
// over the arm and under the gripping hand.
void hand(cairo_t* cr, Point at, Rgb skin) {
    ellipse(cr, at.x, at.y, 6, 6);
    inked(cr, skin, 1.8);
}

// The stem sits at (x, y) and the blade grows from it in the direction of the angle, so a leaf
// stays attached to a twig when it is given the twig's end point. An angle of -90 points it
// straight up.
void leaf(cairo_t* cr, double x, double y, double len, double angleDeg, Rgb c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rad(angleDeg));
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -len * 0.35, len * 0.8, -len * 0.3, len, 0);
    cairo_curve_to(cr, len * 0.8, len * 0.3, len * 0.3, len * 0.35, 0, 0);
    inked(cr, c, 1.4);
    pigLine(cr, len * 0.1, 0, len * 0.8, 0, darker(c, 0.35), 1);
    cairo_restore(cr);
}

// A spiky crest of bristles round the top of the head; longer tips when it bristles (roar).
void bristleCrest(cairo_t* cr, double r, double tip, int spikes, Rgb fur) {
    // The crest spans 150 degrees, from 195 to 345, with the top of the head at 270 in the middle.
    // Each spike rises from the circle to a tip halfway through its share and comes back down;
    // nine spikes take about 16.7 degrees each.
    cairo_move_to(cr, r * std::cos(rad(195)), 2 + r * std::sin(rad(195)));
    for (int i = 0; i < spikes; ++i) {
        const double a0 = rad(195 + 150.0 * i / spikes), a1 = rad(195 + 150.0 * (i + 1) / spikes);
        const double am = (a0 + a1) / 2;
        cairo_line_to(cr, (r + tip) * std::cos(am), 2 + (r + tip) * std::sin(am));
        cairo_line_to(cr, r * std::cos(a1), 2 + r * std::sin(a1));
    }
    // Closing through the centre turns the crest into a fan. The body has to be drawn after it, to
    // cover the fan and leave the bristles showing.
    cairo_line_to(cr, 0, 2);
    cairo_close_path(cr);
    inked(cr, fur);
}

// ---- Forest -------------------------------------------------------------------------------

const Rgb kBark = hex(0x7a4a24), kLeaf = hex(0x58b947), kMoss = hex(0x4f9a36);

// Both forest bosses take their colours from here, which keeps the young one matching the big one.
PigColors boarColors() {
    return pigColorsOf(hex(0x9c6a42), hex(0xffb09a));
}

// The ink line is 2.4 wider than the bark, which leaves an outline of 1.2 along each side.
void branch(cairo_t* cr, double x0, double y0, double x1, double y1, double w) {
    pigLine(cr, x0, y0, x1, y1, ink(), w + 2.4);
    pigLine(cr, x0, y0, x1, y1, kBark, w);
}

// Antlers of twisted branches with leaves on their tips: the forest king's crown.
void branchCrown(cairo_t* cr, double sway) {
    // Round caps close the gaps where two branches meet at an angle. The cap is part of the cairo
    // state, so it is set back to butt, cairo's default, before the wreath; otherwise every later
    // line would inherit it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side = -1; side <= 1; side += 2) {
        const double s = side;
        branch(cr, s * 12, -24, s * 24, -44, 4.5);
        // `sway` moves only the outer tip and, by half, the lower twig, while the roots stay fixed
        // on the head. The leaves below repeat the same end points, so a change to a branch's end
        // must be made in its leaf too.
        branch(cr, s * 24, -44, s * 38 + sway, -52, 3.5);
        branch(cr, s * 24, -44, s * 19, -53, 3);
        branch(cr, s * 18, -34, s * 36, -34 + sway * 0.5, 3);
        leaf(cr, s * 38 + sway, -52, 11, side < 0 ? 210 : -30, kLeaf);
        leaf(cr, s * 19, -53, 7, side < 0 ? 235 : -55, lighter(kLeaf, 0.15));
        leaf(cr, s * 36, -34 + sway * 0.5, 10, side < 0 ? 160 : 20, kMoss);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The leaves follow an arch: the middle one starts at (-5, -26), the outer two at (-23, -21.6)
    // and (13, -21.6), with angles from -34 to 14 degrees. For i = -1 the remainder is -1, which
    // still counts as true, so the colours alternate evenly on both sides.
    for (int i = -2; i <= 2; ++i)  // the wreath across the brow
        leaf(cr, i * 9 - 5, -26 + std::abs(i) * 2.2, 11, -10 + i * 12, i % 2 ? kMoss : kLeaf);
}

void mossAndMushroom(cairo_t* cr) {
    // Each row holds a tuft's x, y and half width; its height is 0.8 of the width.
    const double moss[5][3] = {
        {-30, -10, 5}, {-25, -14, 4}, {-34, -4, 3.5}, {27, -12, 4.5}, {32, -6, 3.5}};
    for (const auto& m : moss) {
        ellipse(cr, m[0], m[1], m[2], m[2] * 0.8);
        fillColor(cr, kMoss);
    }
    roundRect(cr, -31, -19, 5, 8, 2);  // a toadstool growing on the shoulder
    inked(cr, hex(0xfff2dc), 1.4);
    // From pi to 2 pi the arc runs over the top, and closing it draws the flat underside of the
    // cap.
    cairo_arc(cr, -28.5, -18, 7, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    inked(cr, hex(0xe0342a), 1.6);
    for (const double dx : {-3.0, 1.5}) {
        ellipse(cr, -28.5 + dx, -21, 1.4, 1.2);
        fillColor(cr, hex(0xffffff));
    }
}

// The parts are painted from back to front, because each covers what came before: crest, legs and
// ears under the body, then the face, and the crown last. This order is part of the picture, and
// the other bosses keep to it in their own way.
void forestBigBoss(cairo_t* cr, const PigPose& pose) {
    const PigColors col = boarColors();
    const double s = stride(cr, pose, 54, 9);
    bristleCrest(cr, 33, 11 + pose.roar * 6, 9, hex(0x4a2e1c));
    // The roar blends the walk into a fixed stance: at 0 the legs follow the step, at 1 they stay
    // at the value 1 whatever the phase. A step of -0.5 at half roar gives 0.25.
    pigLegs(cr, col, s * (1 - pose.roar) + pose.roar, 16);
    pigEars(cr, col, pose.phase, false);
    body(cr, col, 37, 31);
    ellipse(cr, 0, 17, 22, 13);  // pale belly
    fillColor(cr, hex(0xd8a878, 0.8));
    mossAndMushroom(cr);
    pigEyes(cr, 8, 3.6, false);
    pigSnout(cr, col, 11, 1.15);
    pigMouth(cr, pose.roar, false);
    pigTusks(cr, 17);
    branchCrown(cr, s * 2 + pose.roar * 3);
}

void acornHelmet(cairo_t* cr, double phase) {
    ellipse(cr, 0, -30, 26, 12);
    fillPatternStroke(cr, linear(0, -42, 0, -18, {hex(0xb07a3e), hex(0x7a4d22)}), ink(), 2.2);
    for (int i = -2; i <= 2; ++i)  // the cup's scales
        pigLine(cr, i * 9 - 3, -36, i * 9 + 3, -26, hex(0x5a3618, 0.7), 1.4);
    roundRect(cr, -3, -48, 6, 10, 3);
    inked(cr, hex(0x6a4220), 1.8);
    // The leaf on the stalk swings 8 degrees to either side of -30 as the phase runs.
    leaf(cr, 2, -43, 11, -30 + std::sin(phase) * 8, kLeaf);
}

void forestSmallBoss(cairo_t* cr, const PigPose& pose) {
    const PigColors col = boarColors();
    const double s = stride(cr, pose, 46, 8.5);
    // The same crest as the big boar's, but smaller, with seven spikes and a fixed tip, since a
    // small boss does not bristle.
    bristleCrest(cr, 31, 9, 7, hex(0x4a2e1c));
    pigLegs(cr, col, s);
    pigEars(cr, col, pose.phase, pose.knockedOut);
    body(cr, col, 34, 30);
    ellipse(cr, 0, 17, 20, 12);
    fillColor(cr, hex(0xd8a878, 0.8));
    smallBossFace(cr, col, pose, 12);
    acornHelmet(cr, pose.phase);
}

// ---- Swamp --------------------------------------------------------------------------------

const Rgb kStarGlow = hex(0xd070ff), kStarInk = hex(0x4a1a6a);

// The glow reaches 2.2 times the star's radius and is painted first, so that the star stands out
// on top of it.
void purpleStar(cairo_t* cr, double x, double y, double r, double turn) {
    glow(cr, x, y, r * 2.2, withAlpha(kStarGlow, 0.7));
    starPath(cr, x, y, r, r * 0.45, 5, turn);
    fillPatternStroke(cr,
                      radial(x - r * 0.2, y - r * 0.3, 1, r * 1.1, {hex(0xffe0ff), hex(0xb040e0)}),
                      kStarInk, 1.8);
}

// A gnarled staff with the star caught in a fork of roots at its top.
void starStaff(cairo_t* cr, Point handAt, double top, double phase, double roar) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The foot keeps its height of 38 while the hand and the top move, so raising `top` stretches
    // the staff instead of lifting it off the ground. Smaller values of `top` are higher.
    cairo_move_to(cr, handAt.x + 2, 38);
    cairo_curve_to(cr, handAt.x - 4, 10, handAt.x + 4, top + 30, handAt.x - 1, top + 8);
    doubleStroke(cr, ink(), 6.5, hex(0x6a5434), 4);
    for (int side = -1; side <= 1; side += 2) {  // the fork
        cairo_move_to(cr, handAt.x - 1, top + 9);
        cairo_curve_to(cr, handAt.x + side * 9, top + 4, handAt.x + side * 10, top - 4,
                       handAt.x + side * 6, top - 9);
        doubleStroke(cr, ink(), 4.5, hex(0x6a5434), 2.5);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The star goes on last, so it covers the root of the fork and sits between its prongs, which
    // end 9 above `top`. Its radius grows from 8 to 10 with the roar.
    purpleStar(cr, handAt.x - 1, top - 1, 8 + roar * 2, phase * 20);
}

void warts(cairo_t* cr, Rgb c) {
    // Each row is a wart's x, y and half width. The pale spot is moved up and to the left by 0.3
    // of that width, in keeping with the light on the body.
    const double spots[8][3] = {{-28, -4, 3},   {-20, 14, 2.5}, {24, -8, 3},  {30, 8, 2.5},
                                {-34, 10, 2.2}, {14, 22, 2},    {-6, -20, 2}, {6, -22, 1.8}};
    for (const auto& w : spots) {
        ellipse(cr, w[0], w[1], w[2], w[2] * 0.85);
        fillColor(cr, c);
        ellipse(cr, w[0] - w[2] * 0.3, w[1] - w[2] * 0.3, w[2] * 0.35, w[2] * 0.3);
        fillColor(cr, hex(0xffffff, 0.45));
    }
}

// Bulging toad eyes on top of the head: yellow, slit pupils, heavy lids that make them glare.
void toadEyes(cairo_t* cr, Rgb skin, double y) {
    for (int side = -1; side <= 1; side += 2) {
        const double ex = side * 15;
        ellipse(cr, ex, y, 11, 10.5);
        inked(cr, skin, 2.2);
        ellipse(cr, ex, y + 1, 7.5, 7);
        fillStroke(cr, hex(0xf2d43a), ink(), 1.6);
        ellipse(cr, ex, y + 1.5, 1.8, 5.5);
        fillColor(cr, hex(0x1a1208));
        // The glint has the same offset in both eyes and is not mirrored, because the light falls
        // on both from one side.
        ellipse(cr, ex - 2.5, y - 1.5, 1.5, 1.5);
        fillColor(cr, hex(0xffffff));
        // The term with `side` tips the lid opposite ways on the two eyes. On the right eye the
        // end near the nose lies at y - 2.5 and the outer end at y - 7.5; on the left eye the ends
        // change places, so both lids drop towards the nose.
        cairo_move_to(cr, ex - 9, y - 5 + side * 2.5);  // the lid, sloping to the nose
        cairo_line_to(cr, ex + 9, y - 5 - side * 2.5);
        cairo_line_to(cr, ex + 8, y - 9);
        cairo_line_to(cr, ex - 8, y - 9);
        cairo_close_path(cr);
        inked(cr, darker(skin, 0.12), 1.8);
    }
}

void lilyPadHat(cairo_t* cr, double phase) {
    cairo_save(cr);
    cairo_translate(cr, 3, -36);
    cairo_rotate(cr, rad(-8 + std::sin(phase) * 2));
    // The squeeze to 0.26 of the height is in force only while the path is built. Restoring the
    // state keeps the path, so the outline is then drawn at an even width; under the scale it
    // would come out thin above and below.
    cairo_save(cr);  // the pad, with a notch cut into its back
    cairo_scale(cr, 1, 0.26);
    cairo_move_to(cr, 0, 0);
    // The end angle is smaller than the start, so cairo adds a full turn to it: the arc runs from
    // -62 to 242 degrees, which is 304 degrees, and leaves a notch of 56 centred on the upper
    // edge.
    cairo_arc(cr, 0, 0, 30, rad(-62), rad(-118));
    cairo_close_path(cr);
    cairo_restore(cr);
    fillPatternStroke(cr, linear(-30, 0, 30, 0, {hex(0x5fb848), hex(0x3f8a36)}), ink(), 2.2);
    for (int k = 0; k < 5; ++k) {  // veins
        // The veins lie at -40, 15, 70, 125 and 180 degrees, all outside the notch. Their height
        // of 6.2 is 24 times the pad's squeeze of 0.26, so the two belong together.
        const double a = rad(-40 + k * 55);
        pigLine(cr, 0, 0, 24 * std::cos(a), 6.2 * std::sin(a), hex(0x2f6a2a, 0.7), 1.2);
    }
    for (int k = 0; k < 5; ++k) {  // a lotus on top
        cairo_save(cr);
        cairo_translate(cr, 10, -4);
        // The petals fan out from -150 to -30 degrees in steps of 30, with the middle one upright.
        cairo_rotate(cr, rad(-90 + (k - 2) * 30));
        ellipse(cr, 5, 0, 6, 2.8);
        inked(cr, k % 2 ? hex(0xff9ac8) : hex(0xffc0dc), 1.3);
        cairo_restore(cr);
    }
    ellipse(cr, 10, -5, 2.2, 2);
    fillColor(cr, hex(0xffe04a));
    cairo_restore(cr);
}

// The drip hangs from a flat upper edge 6 wide at y, and `len` sets only how far down it reaches,
// so animating the length leaves the top in place.
void slime(cairo_t* cr, double x, double y, double len) {
    cairo_move_to(cr, x - 3, y);
    cairo_curve_to(cr, x - 3, y + len * 0.6, x - 2.5, y + len, x, y + len);
    cairo_curve_to(cr, x + 2.5, y + len, x + 3, y + len * 0.6, x + 3, y);
    cairo_close_path(cr);
    fillStroke(cr, hex(0x9ac040, 0.9), hex(0x3a5a1a), 1.2);
}

// A toad's wide mouth, a grin or open wide while it casts.
void toadMouth(cairo_t* cr, double roar) {
    // Near the start and end of a cast the open mouth would be little more than a slit, so up to
    // 0.05 the grin is drawn instead. At full roar the opening is 18 by 8 in half axes.
    if (roar > 0.05) {
        ellipse(cr, 0, 24, 15 + roar * 3, 2 + roar * 6);
        fillStroke(cr, hex(0x3a1a22), ink(), 2);
        return;
    }
    cairo_move_to(cr, -22, 19);
    cairo_curve_to(cr, -10, 26, 10, 26, 22, 19);
    strokeColor(cr, ink(), 2.2);
}

void swampBigBoss(cairo_t* cr, const PigPose& pose) {
    const PigColors col = pigColorsOf(hex(0x86a04e), hex(0xf0b0a0));
    const double s = stride(cr, pose, 56, 9, 1.2);
    pigLegs(cr, col, s, 20);
    body(cr, col, 44, 28, 7);
    ellipse(cr, 0, 19, 28, 13);  // pale belly
    fillColor(cr, hex(0xdfe0a0, 0.85));
    warts(cr, darker(col.skin, 0.22));
    // The staff arm starts slightly raised, at 0.1, and goes up to 0.45 with the roar. Its hand
    // position is kept because the staff is drawn through it before the hand closes over it.
    const Point handAt = arm(cr, col.skin, -1, 28, 2, 0.1 + pose.roar * 0.35, 18);
    starStaff(cr, handAt, -42 - pose.roar * 9, pose.phase, pose.roar);
    hand(cr, handAt, col.skin);
    hand(cr, arm(cr, col.skin, 1, 32, 2, pose.roar * 0.7, 18), col.skin);
    toadEyes(cr, col.skin, -19);
    pigSnout(cr, col, 9, 1.05);
    toadMouth(cr, pose.roar);
    // The two drips take opposite signs of the step, so one stretches while the other shrinks: 5.5
    // to 8.5 on the left and 3.5 to 6.5 on the right.
    slime(cr, -12, 25, 7 + s * 1.5);
    slime(cr, 9, 26, 5 - s * 1.5);
    lilyPadHat(cr, pose.phase);
}

void bucketHelmet(cairo_t* cr, double phase) {
    polygon(cr, {{-22, -24}, {-18, -40}, {18, -40}, {22, -24}});
    fillPatternStroke(cr, linear(-22, 0, 22, 0, {hex(0x8a9a9a), hex(0xc9d4d4), hex(0x7a8686)}),
                      ink(), 2.2);
    ellipse(cr, -10, -30, 5, 3);  // rust and mud
    fillColor(cr, hex(0x9a5a2a, 0.7));
    ellipse(cr, 10, -27, 6, 2.5);
    fillColor(cr, hex(0x6b5a2e, 0.85));
    // Cutting off the negative half of the sine makes the frog jump during one half of the cycle
    // and sit still in the other. The hop is subtracted from the body, eyes and pupils alike, or
    // they would come apart.
    const double hop = std::max(0.0, std::sin(phase)) * 1.5;  // a frog sits on top
    ellipse(cr, 3, -43 - hop, 9, 4.5);
    inked(cr, hex(0x5fb848), 1.6);
    for (const double ex : {-1.5, 7.5}) {
        ellipse(cr, ex, -46.5 - hop, 2.6, 2.6);
        inked(cr, hex(0x5fb848), 1.3);
        ellipse(cr, ex, -46.5 - hop, 1, 1);
        fillColor(cr, ink());
    }
}

void swampSmallBoss(cairo_t* cr, const PigPose& pose) {
    const PigColors col = pigColorsOf(hex(0x9aa06a), hex(0xf0b0a0));
    const double s = stride(cr, pose, 46, 8.5);
    pigLegs(cr, col, s);
    pigEars(cr, col, pose.phase, pose.knockedOut);
    body(cr, col, 35, 30);
    // Warts and mud go on before the face, so that they never cover the eyes or snout.
    warts(cr, darker(col.skin, 0.2));
    const double mud[3][3] = {{-20, 14, 7}, {22, 6, 5}, {-4, 24, 4.5}};
    for (const auto& m : mud) {
        ellipse(cr, m[0], m[1], m[2], m[2] * 0.7);
        fillColor(cr, hex(0x5a4a22, 0.85));
    }
    smallBossFace(cr, col, pose, 10);
    slime(cr, -24, 16, 6);
    bucketHelmet(cr, pose.phase);
}

// ---- Desert -------------------------------------------------------------------------------

const Rgb kGold = hex(0xf2c23a), kLapis = hex(0x2a58b8), kTurquoise = hex(0x2ab0a0);

// The pharaoh's striped head cloth, falling in two flaps in front of the shoulders.
void nemesPath(cairo_t* cr) {
    // Only builds the outline, and draws nothing, because nemes() needs the same shape for its
    // fill, its clip and its edge.
    cairo_move_to(cr, -22, -17);
    cairo_line_to(cr, -24, -8);
    cairo_line_to(cr, -25, 24);
    cairo_line_to(cr, -38, 24);
    cairo_line_to(cr, -33, -14);
    cairo_curve_to(cr, -32, -40, -16, -47, 0, -47);
    cairo_curve_to(cr, 16, -47, 32, -40, 33, -14);
    cairo_line_to(cr, 38, 24);
    cairo_line_to(cr, 25, 24);
    cairo_line_to(cr, 24, -8);
    cairo_line_to(cr, 22, -17);
    cairo_curve_to(cr, 10, -22, -10, -22, -22, -17);
    cairo_close_path(cr);
}

void nemes(cairo_t* cr) {
    nemesPath(cr);
    fillColor(cr, kGold);
    cairo_save(cr);
    // cairo_clip() uses up the path, hence the rebuilding before and after it. The restore lifts
    // the clip before the edge is stroked; with the clip still active the outer half of that line
    // would be cut away.
    nemesPath(cr);
    cairo_clip(cr);
    // Bands of 3.5 every 7 units leave equal gold gaps between them. The loop makes ten, the last
    // from 19 to 22.5, and the clip trims them to the cloth.
    for (double y = -44; y < 26; y += 7) {
        cairo_rectangle(cr, -40, y, 80, 3.5);
        fillColor(cr, kLapis);
    }
    cairo_restore(cr);
    nemesPath(cr);
    strokeColor(cr, ink(), 2.2);
    cairo_move_to(cr, -23, -17);  // the gold band across the brow
    cairo_curve_to(cr, -10, -23, 10, -23, 23, -17);
    doubleStroke(cr, ink(), 6, kGold, 3.6);
    ellipse(cr, 0, -27, 4, 6.5);  // the cobra on the brow, with a ruby
    inked(cr, kGold, 1.6);
    ellipse(cr, 0, -24.5, 2.2, 2.2);
    fillStroke(cr, hex(0xd8302a), ink(), 1);
}

// The broad collar of gold, turquoise and lapis under the chin.
void usekhCollar(cairo_t* cr) {
    cairo_save(cr);
    // The clip is one unit narrower than the 36 wide body of desertBigBoss(), so the ends of the
    // collar do not spill over its sides.
    ellipse(cr, 0, 2, 35, 31);
    cairo_clip(cr);
    const Rgb bands[4] = {kGold, kTurquoise, kGold, kLapis};
    // The outermost ring, at radius 39.2, is drawn first and the inner ones over it. They are 3.4
    // apart but 4.6 wide with their ink, so each covers the inner edge of the one before, and a
    // single dark line remains between two bands.
    for (int k = 3; k >= 0; --k) {
        // cairo_arc() draws a line from the current point to its start if there is one, so the
        // path is emptied first.
        cairo_new_path(cr);
        cairo_arc(cr, 0, -4, 29 + k * 3.4, rad(28), rad(152));
        doubleStroke(cr, ink(), 4.6, bands[k], 3);
    }
    cairo_restore(cr);
}

// Eyes lined with kohl, its wings reaching out to the temples.
void kohlLines(cairo_t* cr) {
    for (int side = -1; side <= 1; side += 2)
        pigLine(cr, side * 17, -6, side * 23, -10, ink(), 2.4);
}

void crook(cairo_t* cr, Point handAt, double top) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, handAt.x, handAt.y + 16);
    cairo_line_to(cr, handAt.x, top);
    // The hook bends to the left, back towards the head, and ends 12 units beside the shaft.
    cairo_curve_to(cr, handAt.x, top - 10, handAt.x - 12, top - 10, handAt.x - 12, top - 1);
    doubleStroke(cr, ink(), 6.5, kGold, 4);
    // The rings climb from below the hand and stop 2 short of the top, so their number follows the
    // shaft's length. At rest the hand is near y 22.1 and the top at -40, which gives eleven rings
    // from 34.1 to -35.9.
    for (double y = handAt.y + 12; y > top + 2; y -= 7)  // lapis rings
        pigLine(cr, handAt.x - 2, y, handAt.x + 2, y - 1.5, kLapis, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void desertBigBoss(cairo_t* cr, const PigPose& pose) {
    const PigColors col = pigColorsOf(hex(0xe6ac74), hex(0xffa8a0));
    const double s = stride(cr, pose, 52, 9);
    pigLegs(cr, col, s, 16);
    body(cr, col, 36, 31);
    usekhCollar(cr);
    hand(cr, arm(cr, col.skin, -1, 31, 6, pose.roar * 0.8), col.skin);
    // The crook arm rises only to 0.5 while the empty one goes to 0.8; the crook itself gains 12
    // units of height at full roar.
    const Point handAt = arm(cr, col.skin, 1, 31, 6, 0.15 + pose.roar * 0.35);
    crook(cr, handAt, -40 - pose.roar * 12);
    hand(cr, handAt, col.skin);
    pigEyes(cr, 5, 3.2, false);
    kohlLines(cr);
    pigSnout(cr, col);
    pigMouth(cr, pose.roar, false);
    pigTusks(cr, 7, hex(0xfff0c0));
    // The head cloth comes last because its flaps, between x 25 and 38, have to fall over the
    // shoulders at x 31, where the arms begin.
    nemes(cr);
}

void turban(cairo_t* cr) {
    ellipse(cr, 0, -32, 26, 15);
    fillPatternStroke(cr, radial(-6, -38, 2, 28, {hex(0xfff6e0), hex(0xe8d6b0)}), ink(), 2.2);
    for (int i = -1; i <= 1; ++i) {
        // Three folds 7 units apart; the control points lie 6 below the ends, so each fold sags in
        // the middle.
        cairo_move_to(cr, -24, -34 + i * 7);
        cairo_curve_to(cr, -8, -28 + i * 7, 8, -28 + i * 7, 24, -34 + i * 7);
        strokeColor(cr, hex(0xc9b48a), 1.4);
    }
    ellipse(cr, 0, -30, 5, 6);
    fillStroke(cr, kTurquoise, ink(), 1.5);
    cairo_move_to(cr, 2, -35);  // a plume above the jewel
    cairo_curve_to(cr, 8, -46, 16, -50, 20, -50);
    cairo_curve_to(cr, 16, -44, 10, -38, 4, -33);
    cairo_close_path(cr);
    inked(cr, hex(0xd8342b), 1.5);
}

// A bandit's scarf knotted round the neck, its tail streaming behind.
void neckScarf(cairo_t* cr, double phase) {
    cairo_move_to(cr, -24, 24);
    cairo_curve_to(cr, -10, 32, 10, 32, 24, 24);
    cairo_line_to(cr, 26, 30);
    cairo_curve_to(cr, 10, 38, -10, 38, -26, 30);
    cairo_close_path(cr);
    inked(cr, hex(0xd8342b), 2);
    // Only the points at the free end of the tail get this offset. The points at the knot are
    // fixed, so the tail waves by 3 units either way without coming loose from the scarf.
    const double flap = std::sin(phase) * 3;
    cairo_move_to(cr, 20, 28);
    cairo_curve_to(cr, 30, 30, 36, 36 + flap, 42, 38 + flap);
    cairo_line_to(cr, 36, 42 + flap);
    cairo_curve_to(cr, 30, 38, 26, 34, 18, 32);
    cairo_close_path(cr);
    inked(cr, hex(0xb82a22), 1.8);
}

void desertSmallBoss(cairo_t* cr, const PigPose& pose) {
    const PigColors col = pigColorsOf(hex(0xdca070), hex(0xffa8a0));
    const double s = stride(cr, pose, 46, 8.5);
    pigLegs(cr, col, s);
    pigEars(cr, col, pose.phase, pose.knockedOut);
    body(cr, col, 34, 30);
    smallBossFace(cr, col, pose, 9);
    // The ring sweeps 300 degrees and leaves a gap of 60 at its top.
    cairo_arc(cr, -30, -10, 3.5, rad(-60), rad(240));  // a gold ring in the ear
    doubleStroke(cr, ink(), 3.2, kGold, 1.8);
    neckScarf(cr, pose.phase);
    turban(cr);
}

// ---- Volcano ------------------------------------------------------------------------------

const PigColors kBasalt{hex(0x5a4842), hex(0x2e2220), hex(0x8a6458)};

// A mane of fire behind the head: tongues that flicker with the phase and flare with a roar.
void flameMane(cairo_t* cr, double phase, double flare, double scale) {
    // The count is tied to the 3 and the 6.0 in `centre`, which stand for the middle index and the
    // number of steps; another count needs other values there. The bases are spread from -30 to
    // 30, here 10 apart.
    const int tongues = 7;
    cairo_move_to(cr, -36 * scale, -2);
    for (int i = 0; i < tongues; ++i) {
        const double x = (-30 + 60.0 * i / (tongues - 1)) * scale;
        // This is 1 for the middle tongue and 0.5 for the two outer ones. Before flicker and flare
        // the heights are therefore 36 and 26 units at scale 1.
        const double centre = 1 - std::abs(i - 3) / 6.0;
        const double h =
            (16 + 20 * centre + 4 * std::sin(phase * 2 + i * 1.7) + flare * 0.6) * scale;
        const double tipY = -14 - h, tipX = x + 4 * std::sin(phase + i);
        // One curve climbs to the tip and the next comes down to the foot, where the following
        // tongue starts, so the whole mane is a single outline.
        cairo_curve_to(cr, x - 8 * scale, -24, tipX - 3, tipY + h * 0.4, tipX, tipY);
        cairo_curve_to(cr, tipX + 2, tipY + h * 0.5, x + 6 * scale, -26, x + 5 * scale, -18);
    }
    cairo_line_to(cr, 36 * scale, -2);
    cairo_close_path(cr);
    fillPatternStroke(
        cr,
        linear(0, -66 * scale, 0, -6, {hex(0xd8301a), hex(0xff7a1a), hex(0xffc43a), hex(0xfff2a0)}),
        hex(0x8a1a0a), 2);
}

// `size` acts on the x values only: at 0.8 the tips move in from 36 to 28.8 but stay at y -44.
void obsidianHorns(cairo_t* cr, double size) {
    for (int side = -1; side <= 1; side += 2) {
        const double s = side * size;
        cairo_move_to(cr, s * 14, -26);
        cairo_curve_to(cr, s * 18, -38, s * 28, -44, s * 36, -44);
        cairo_curve_to(cr, s * 30, -36, s * 26, -28, s * 24, -20);
        cairo_close_path(cr);
        fillPatternStroke(cr, linear(s * 14, -20, s * 36, -44, {hex(0x2a2030), hex(0x6a5a8a)}),
                          ink(), 2);
    }
}

void lavaCracks(cairo_t* cr, bool big) {
    // A row is one crack as three points, x and y in turn. The small boss leaves out the last row,
    // the crack high on the left side.
    const double cracks[4][6] = {{-30, 0, -20, 6, -22, 18},
                                 {26, -6, 18, 4, 22, 14},
                                 {-12, 24, -2, 28, 8, 24},
                                 {-20, -16, -14, -10, -18, -4}};
    for (int k = 0; k < (big ? 4 : 3); ++k) {
        const auto& c = cracks[k];
        cairo_move_to(cr, c[0], c[1]);
        cairo_line_to(cr, c[2], c[3]);
        cairo_line_to(cr, c[4], c[5]);
        setColor(cr, hex(0xff4a10, 0.5));  // the glow, then the molten line in it
        cairo_set_line_width(cr, 5);
        // Keeping the path lets the thin bright line run exactly along the middle of the wide
        // glow.
        cairo_stroke_preserve(cr);
        strokeColor(cr, hex(0xffd040), 1.8);
    }
}

// Lava light along the body's edge, just inside its outline.
void emberRim(cairo_t* cr, double rx, double ry) {
    // The body's outline is 2.6 wide and reaches 1.3 inwards. This line, centred 2.6 inside the
    // edge and 1.8 wide, covers about 1.7 to 3.5, so the two do not touch. The radii passed in
    // must be those given to body().
    ellipse(cr, 0, 2, rx - 2.6, ry - 2.6);
    strokeColor(cr, hex(0xff8a2a, 0.75), 1.8);
}

void rockPlates(cairo_t* cr) {
    for (int side = -1; side <= 1; side += 2) {
        const double s = side;
        polygon(cr, {{s * 22, -24}, {s * 36, -16}, {s * 40, -2}, {s * 30, 0}, {s * 24, -12}});
        fillPatternStroke(cr, linear(s * 22, -24, s * 40, 0, {hex(0x6a5a56), hex(0x3a2e2c)}), ink(),
                          2);
    }
}

// Eyes of embers under brows of rock.
void emberEyes(cairo_t* cr, double heat) {
    for (int side = -1; side <= 1; side += 2) {
        const double ex = side * 11, ey = -6;
        // A roar widens the glow from 10 to 14 but leaves the eye's own size alone.
        glow(cr, ex, ey, 10 + heat * 4, hex(0xff8a1a, 0.5));
        ellipse(cr, ex, ey, 6.5, 6);
        fillPatternStroke(cr, radial(ex, ey, 0, 7, {hex(0xfffbe0), hex(0xffd040), hex(0xff7a1a)}),
                          ink(), 1.8);
        polygon(cr, {{ex - side * 9, ey - 9},
                     {ex + side * 8, ey - 5},
                     {ex + side * 8, ey - 10},
                     {ex - side * 8, ey - 14}});
        inked(cr, hex(0x3a2e2c), 1.8);
    }
}

void glowingNostrils(cairo_t* cr) {
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, side * 4.5, 11, 2.4, 3.4);
        fillColor(cr, hex(0xffa030));
    }
}

void volcanoBigBoss(cairo_t* cr, const PigPose& pose) {
    const double s = stride(cr, pose, 54, 9);
    // Heat and mane are painted before the legs and body, so that only what rises beyond the
    // body's edge can be seen.
    glow(cr, 0, -4, 58, hex(0xff6a1a, 0.4));  // its heat, so it stands out on the basalt
    flameMane(cr, pose.phase, pose.roar * 12, 1.0);
    pigLegs(cr, kBasalt, s, 16);
    body(cr, kBasalt, 37, 31);
    emberRim(cr, 37, 31);
    rockPlates(cr);
    lavaCracks(cr, true);
    obsidianHorns(cr, 1.0);
    emberEyes(cr, pose.roar);
    pigSnout(cr, kBasalt);
    glowingNostrils(cr);
    // The light from the throat is painted before the mouth, which then lies on top of it. It sets
    // in above 0.3 with a radius of about 13.6 and an opacity of about 0.24, and reaches 22 and
    // 0.8 at full roar.
    if (pose.roar > 0.3) glow(cr, 0, 26, 10 + pose.roar * 12, hex(0xffb030, 0.8 * pose.roar));
    pigMouth(cr, pose.roar, false, hex(0xff8a1a));
    pigTusks(cr, 11, hex(0xe8dcc8));
}

void volcanoSmallBoss(cairo_t* cr, const PigPose& pose) {
    const double s = stride(cr, pose, 46, 8.5);
    glow(cr, 0, -2, 46, hex(0xff6a1a, 0.35));
    // The mane is shifted up by 6 on its own; the restore keeps the legs and body from moving with
    // it.
    cairo_save(cr);
    cairo_translate(cr, 0, -6);
    flameMane(cr, pose.phase, -8, 0.55);
    cairo_restore(cr);
    pigLegs(cr, kBasalt, s);
    pigEars(cr, kBasalt, pose.phase, pose.knockedOut);
    body(cr, kBasalt, 34, 30);
    emberRim(cr, 34, 30);
    lavaCracks(cr, false);
    obsidianHorns(cr, 0.8);
    // Ember eyes have no knocked-out form, so the ordinary pig's spirals take their place.
    if (pose.knockedOut)
        pigEyes(cr, 0, 0, true);
    else
        emberEyes(cr, 0);
    pigSnout(cr, kBasalt);
    glowingNostrils(cr);
    pigMouth(cr, 0, pose.knockedOut, hex(0xff8a1a));
    pigTusks(cr, 9, hex(0xe8dcc8));
}

// ---- Snowfield ----------------------------------------------------------------------------

const Rgb kFur = hex(0xf6faff), kFurShade = hex(0xaecbe6), kIceInk = hex(0x1f5f96);

// A shaggy coat: tufts all round an ellipse.
void shaggyPath(cairo_t* cr, double rx, double ry, double cy, int tufts) {
    for (int i = 0; i <= tufts; ++i) {
        // The half step in a1 and the pi / tufts taken off below cancel out, so the control point
        // lies at the angle of the tuft's end point, 12 percent farther out. Each tuft therefore
        // swells towards its end and drops back steeply, and all of them lean the same way round.
        const double a0 = 2 * M_PI * i / tufts, a1 = 2 * M_PI * (i + 0.5) / tufts;
        const double x0 = rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
        // The first pass only sets the starting point. The loop runs to `tufts` inclusive, so the
        // last curve ends where the first one began.
        if (i == 0) {
            cairo_move_to(cr, x0, y0);
            continue;
        }
        const double xm = rx * 1.12 * std::cos(a1 - M_PI / tufts),
                     ym = cy + ry * 1.12 * std::sin(a1 - M_PI / tufts);
        cairo_curve_to(cr, xm, ym, xm, ym, x0, y0);
    }
    cairo_close_path(cr);
}

void furCoat(cairo_t* cr, double rx, double ry) {
    shaggyPath(cr, rx, ry, 2, 22);
    fillPatternStroke(cr, radial(-rx * 0.3, -ry * 0.4, 4, rx * 1.25, {kFur, kFur, kFurShade}),
                      ink(), 2.4);
    for (int k = 0; k < 8; ++k) {  // strands in the fur
        // The strands sit at 78 percent of the coat's radii, 42 degrees apart, and each ends 5
        // units lower than it starts, so the fur appears to hang.
        const double a = rad(20 + k * 42), r = rx * 0.78;
        const double x = r * std::cos(a), y = 2 + ry * 0.78 * std::sin(a);
        pigLine(cr, x, y, x * 1.08, y + 5, withAlpha(kFurShade, 0.9), 1.6);
    }
}

void iceCrown(cairo_t* cr, double shine) {
    // A row holds a spike's x, height and sideways lean of the tip. The feet follow the curve of
    // the head: the middle spike runs from y -27 to -59, the outer ones from -29.4 to -41.4. The
    // band is drawn afterwards and hides the feet.
    const double spikes[5][3] = {
        {-20, 12, -4}, {-10, 22, -2}, {0, 32, 0}, {10, 22, 2}, {20, 12, 4}};
    for (const auto& sp : spikes) {
        const double x = sp[0], h = sp[1], lean = sp[2], base = -27 - std::abs(x) * 0.12;
        polygon(cr, {{x - 6, base}, {x + lean, base - h}, {x + 6, base}});
        fillPatternStroke(
            cr,
            linear(0, base - h, 0, base, {hex(0xffffff, 0.97), hex(0xa8e4ff, 0.95), hex(0x4aa8e8)}),
            kIceInk, 2);
        pigLine(cr, x - 2, base - 2, x + lean * 0.7 - 1, base - h * 0.7, hex(0xffffff, 0.85), 1.3);
    }
    roundRect(cr, -25, -31, 50, 7, 3.5);  // the band the spikes stand in
    fillPatternStroke(cr, linear(0, -31, 0, -24, {hex(0xd8f4ff), hex(0x6ac0f0)}), kIceInk, 1.8);
    drawSparkle(cr, 4, -50, 5 + shine * 5, hex(0xffffff));
}

void yetiFace(cairo_t* cr, const PigColors& face, double roar) {
    // The bare face is an opaque patch on the fur, so furCoat() has to be drawn before it.
    ellipse(cr, 0, 5, 25, 21);
    fillPatternStroke(cr, radial(-6, -2, 2, 26, {lighter(face.skin, 0.3), face.skin}), ink(), 1.8);
    for (int side = -1; side <= 1; side += 2) {  // shaggy white brows
        cairo_move_to(cr, side * 2, -12);
        cairo_curve_to(cr, side * 8, -20, side * 18, -20, side * 24, -12);
        cairo_curve_to(cr, side * 16, -14, side * 8, -12, side * 2, -12);
        inked(cr, kFur, 1.6);
    }
    pigEyes(cr, 6, 0, false);  // the fur brows above stand for them
    pigSnout(cr, face);
    pigMouth(cr, roar, false, hex(0x3a4a7a));
    pigTusks(cr, 13, hex(0xe8f8ff));
}

void snowBigBoss(cairo_t* cr, const PigPose& pose) {
    const PigColors furCol{kFur, kFurShade, hex(0xd8e6f4)};
    const PigColors face = pigColorsOf(hex(0x9ab8dc), hex(0xe8b0c8));
    const double s = stride(cr, pose, 56, 9.5);
    pigLegs(cr, furCol, s, 17);
    // The arms go under the coat, so the fur hides where they join. The returned hand positions
    // are not needed, since the yeti holds nothing and gets no separate hands.
    for (int side = -1; side <= 1; side += 2)
        arm(cr, kFur, side, 30, 2, pose.roar * 0.75, 20);
    furCoat(cr, 40, 33);
    yetiFace(cr, face, pose.roar);
    iceCrown(cr, pose.roar);
}

// The fur-trimmed hood of a parka round the face.
void parkaHood(cairo_t* cr) {
    cairo_new_path(cr);
    // The outer arc runs over the top from left to right and the inner one comes back, so the
    // closed path is a band open at the bottom. The centres differ by 4 units, which makes the
    // band 12 thick at the top, where it goes from y -36 to -24.
    cairo_arc(cr, 0, 2, 38, rad(172), rad(368));
    cairo_arc_negative(cr, 0, 6, 30, rad(362), rad(178));
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, -36, 0, 10, {hex(0x5aa0f0), hex(0x2a62c0)}), ink(), 2.2);
    cairo_new_path(cr);
    for (int i = 0; i <= 12; ++i) {  // the fur trim: puffs along the face opening
        const double a = rad(180 + i * 15);
        // Without a new sub-path cairo would join each puff to the last with a line. The 13
        // circles run from 180 to 360 degrees, about 8.1 apart at a diameter of 8.4, so neighbours
        // just overlap.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 31 * std::cos(a), 6 + 31 * std::sin(a), 4.2, 0, 2 * M_PI);
    }
    inked(cr, kFur, 1.4);
}

void scarfBand(cairo_t* cr) {
    // Builds the outline only; stripedScarf() uses it once as clip and fill, and once more for the
    // edge.
    cairo_move_to(cr, -25, 24);
    cairo_curve_to(cr, -10, 32, 10, 32, 25, 24);
    cairo_line_to(cr, 26, 31);
    cairo_curve_to(cr, 10, 39, -10, 39, -26, 31);
    cairo_close_path(cr);
}

void stripedScarf(cairo_t* cr, double phase) {
    cairo_save(cr);
    scarfBand(cr);
    // The path survives this clip and is filled at once. The six white stripes are then cut to the
    // scarf's shape, and the edge is stroked after the restore so that its full width shows.
    cairo_clip_preserve(cr);
    fillColor(cr, hex(0xe83a3a));
    for (double x = -26; x < 28; x += 9) {
        cairo_rectangle(cr, x, 20, 4, 22);
        fillColor(cr, hex(0xffffff));
    }
    cairo_restore(cr);
    scarfBand(cr);
    strokeColor(cr, ink(), 2);
    const double flap = std::sin(phase) * 2.5;
    roundRect(cr, -20 + flap, 30, 8, 13, 3);
    inked(cr, hex(0xe83a3a), 1.8);
}

void snowSmallBoss(cairo_t* cr, const PigPose& pose) {
    const PigColors col = pigColorsOf(hex(0xf5c6d4), hex(0xff9fb0));
    const double s = stride(cr, pose, 46, 8.5);
    pigLegs(cr, col, s);
    body(cr, col, 34, 30);
    // The hood lies between body and face: it covers the top of the head, and the eyes and snout
    // stay in front of it.
    parkaHood(cr);
    pigBlush(cr);
    smallBossFace(cr, col, pose, 9);
    stripedScarf(cr, pose.phase);
}

// ---- Command omens ------------------------------------------------------------------------

void fallingLeaves(cairo_t* cr, double t, double roar) {
    // The generator starts from the same seed on every call, so each frame gets the same leaves
    // and only `t` moves them. Adding, removing or reordering a draw changes all the values after
    // it.
    Rand rnd(seedOf("forest-omen"));
    for (int k = 0; k < 8; ++k) {  // round the boss, clear of its face
        const double x = (k % 2 ? 1 : -1) * rnd.uniform(30, 44), y0 = rnd.uniform(-50, 0);
        // Over the whole command a leaf falls 40 units and turns by 300 degrees. `roar` serves as
        // its opacity, so the leaves fade in and out with the boss's roar.
        const double y = y0 + t * 40, spin = rnd.uniform(0, 360) + t * 300;
        leaf(cr, x + 6 * std::sin(t * 6 + k), y, 9, spin, withAlpha(k % 2 ? kLeaf : kMoss, roar));
    }
}

void dustPuffs(cairo_t* cr, double roar) {
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; ++k) {
            // The puffs get smaller outwards, from 7 by 4.5 to 5 by 2.9, and the roar pushes them
            // up to 4 units away from the feet.
            ellipse(cr, side * (26 + k * 8 + roar * 4), 36 - k * 2, 7 - k, 4.5 - k * 0.8);
            fillColor(cr, hex(0xc8b088, 0.7 * roar));
        }
}

void bubbles(cairo_t* cr, double t, double roar) {
    Rand rnd(seedOf("swamp-omen"));
    for (int k = 0; k < 9; ++k) {
        const double x = rnd.uniform(-50, 50), r = rnd.uniform(2, 5);
        // The remainder sends a bubble that has risen 84 units back to the bottom, so y stays
        // between 30 and -54. One that starts at 60 is at y -30 when t is 0; at t = 0.5 it has
        // 105, which wraps to 21 and puts it at y 9.
        const double y = 30 - std::fmod(rnd.uniform(0, 80) + t * 90, 84);
        ellipse(cr, x, y, r, r);
        fillStroke(cr, hex(0xc8f080, 0.35 * roar), hex(0x4a7a2a, 0.8 * roar), 1.2);
    }
}

void sandSwirl(cairo_t* cr, double t, double roar) {
    for (int k = 0; k < 3; ++k) {
        const double r = 38 + k * 6, a0 = t * 5 + k * 2.1;
        cairo_save(cr);
        cairo_translate(cr, 0, 4);
        cairo_scale(cr, 1, 0.55);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, r, a0, a0 + 2.2);
        // The flattening is undone before the stroke, so the arc stays an ellipse but its line
        // keeps an even width.
        cairo_restore(cr);
        strokeColor(cr, hex(0xe8c888, 0.75 * roar), 3 - k * 0.6);
    }
    Rand rnd(seedOf("desert-omen"));
    for (int k = 0; k < 16; ++k) {
        const double a = rnd.uniform(0, 2 * M_PI) + t * 4, r = rnd.uniform(36, 52);
        // The grains circle on the same flattened ring as the arcs, with the same centre height of
        // 4 and the same factor of 0.55.
        ellipse(cr, r * std::cos(a), 4 + r * 0.55 * std::sin(a), 1.4, 1.4);
        fillColor(cr, hex(0xc89a50, roar));
    }
}

void sunDisk(cairo_t* cr, double roar) {
    glow(cr, 0, -26, 36 + roar * 12, hex(0xffe070, 0.55 * roar));
    for (int k = 0; k < 12; ++k) {
        // Twelve rays, 30 degrees apart, start at radius 26 and grow from 4 to 10 units long with
        // the roar.
        const double a = k * M_PI / 6, r = 30 + roar * 6;
        pigLine(cr, 26 * std::cos(a), -26 + 26 * std::sin(a), r * std::cos(a),
                -26 + r * std::sin(a), hex(0xffd040, 0.8 * roar), 2.5);
    }
}

void embers(cairo_t* cr, double t, double roar) {
    Rand rnd(seedOf("volcano-omen"));
    for (int k = 0; k < 14; ++k) {
        // The swarm widens as it rises: an ember drawn at 50 starts at x 30 and reaches 50 at the
        // end.
        const double x = rnd.uniform(-50, 50) * (0.6 + t * 0.4);
        const double y = 20 - std::fmod(rnd.uniform(0, 80) + t * 110, 78);
        const double r = rnd.uniform(1.2, 2.6);
        glow(cr, x, y, r * 3, hex(0xff7a1a, 0.6 * roar));
        ellipse(cr, x, y, r, r);
        fillColor(cr, hex(0xffe080, roar));
    }
}

void snowflake(cairo_t* cr, double x, double y, double r, double turn, double alpha) {
    // Three lines through the centre, 60 degrees apart, give six arms. `turn` is in radians,
    // unlike the angle leaf() takes.
    for (int k = 0; k < 3; ++k) {
        const double a = turn + k * M_PI / 3;
        pigLine(cr, x - r * std::cos(a), y - r * std::sin(a), x + r * std::cos(a),
                y + r * std::sin(a), hex(0xffffff, alpha), 1.6);
    }
    ellipse(cr, x, y, 1.2, 1.2);
    fillColor(cr, hex(0xd8f0ff, alpha));
}

void frostOmen(cairo_t* cr, double t, double roar) {
    for (int k = 0; k < 4; ++k) {  // icy breath rolling out of the mouth
        // Odd and even puffs go to opposite sides, at x -4, 11, -18 and 25. The roar enlarges the
        // outer ones most: the last grows from 5 to 9.5, while the first keeps its size.
        const double side = k % 2 ? 1 : -1, r = 5 + k * 1.5 * roar;
        ellipse(cr, side * (4 + k * 7), 29 + k * 2.5, r, r * 0.7);
        fillColor(cr, hex(0xe8f8ff, 0.8 * roar));
    }
    Rand rnd(seedOf("snow-omen"));
    for (int k = 0; k < 12; ++k) {
        const double a = rnd.uniform(0, 2 * M_PI) + t * 3, r = rnd.uniform(28, 48);
        snowflake(cr, r * std::cos(a), -6 + r * 0.8 * std::sin(a), rnd.uniform(2.5, 4.5), t * 4 + k,
                  0.95 * roar);
    }
}

// Chapter 1 has nothing behind the boss. The numbers are matched exactly here, so the cold glow
// belongs to chapter 5 alone, whereas omenInFront() and chapterSlot() treat any other number as
// the snowfield.
void omenBehind(cairo_t* cr, int chapter, double roar) {
    if (chapter == 3) sunDisk(cr, roar);
    if (chapter == 4) glow(cr, 0, -10, 60, hex(0xff5a1a, 0.35 * roar));
    if (chapter == 5) glow(cr, 0, -6, 58, hex(0xbfe8ff, 0.45 * roar));
    if (chapter == 2) glow(cr, 0, 0, 56, hex(0xb060e0, 0.25 * roar));
}

void omenInFront(cairo_t* cr, int chapter, double t, double roar) {
    switch (chapter) {
        case 1:
            dustPuffs(cr, roar);
            fallingLeaves(cr, t, roar);
            break;
        case 2:
            bubbles(cr, t, roar);
            break;
        case 3:
            sandSwirl(cr, t, roar);
            break;
        case 4:
            embers(cr, t, roar);
            break;
        default:
            frostOmen(cr, t, roar);
            break;
    }
}

using BossPainter = void (*)(cairo_t*, const PigPose&);

// Chapters 1-4 by their number; the snowfield's boss stands for any other.
std::size_t chapterSlot(int chapter) {
    // The result is always a valid index into the five painters: 1 gives 0, 4 gives 3, and 0, 5 or
    // a negative number all give 4.
    return chapter >= 1 && chapter <= 4 ? static_cast<std::size_t>(chapter - 1) : 4;
}

}  // namespace

// Small bosses take the phase and `knockedOut` from the pose; `roar` has no effect on them. The
// painter leaves its lift in the matrix, so the caller has to save and restore the cairo state
// around this call.
void drawSmallBoss(cairo_t* cr, int chapter, const PigPose& pose) {
    // The order of the entries is the order of the chapters, since chapterSlot() turns the number
    // straight into an index.
    constexpr std::array<BossPainter, 5> kSmallBosses = {
        forestSmallBoss, swampSmallBoss, desertSmallBoss, volcanoSmallBoss, snowSmallBoss};
    kSmallBosses[chapterSlot(chapter)](cr, pose);
}

// Big bosses use the phase and `roar`, and none of them reads `knockedOut`. As with the small
// ones, the cairo state must be saved and restored by the caller.
void drawBigBoss(cairo_t* cr, int chapter, const PigPose& pose) {
    constexpr std::array<BossPainter, 5> kBigBosses = {forestBigBoss, swampBigBoss, desertBigBoss,
                                                       volcanoBigBoss, snowBigBoss};
    kBigBosses[chapterSlot(chapter)](cr, pose);
}

void drawBossCommand(cairo_t* cr, int chapter, double cx, double cy, double scale, double t) {
    // With `t` running from 0 to 1 the roar rises from 0 to 1 at the halfway point and falls back
    // to 0, so the animation begins and ends with a calm boss and a fully faded omen.
    const double roar = std::sin(t * M_PI);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    omenBehind(cr, chapter, roar);
    // This inner pair of save and restore holds the small jump of the roar and the lift that the
    // painter leaves behind. Both omens are drawn outside it and keep their place while the boss
    // moves.
    cairo_save(cr);
    cairo_translate(cr, 0, -roar * 2.5);
    PigPose pose;
    // Over the whole command the phase covers 12 radians, a little under two full cycles of the
    // step.
    pose.phase = t * 12;
    pose.roar = roar;
    drawBigBoss(cr, chapter, pose);
    cairo_restore(cr);
    omenInFront(cr, chapter, t, roar);
    cairo_restore(cr);
}

}  // namespace assetgen
