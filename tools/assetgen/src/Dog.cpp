// The runner: a brown dog with long floppy ears, a curled tail and a red scarf, drawn from
// behind while it runs up the road and from the front on the menus.

#include <algorithm>
#include <cmath>

#include "Figures.h"

namespace assetgen {

namespace {

const Rgb kFur = hex(0xd98c3f);
const Rgb kFurDark = hex(0x8a4e1c);
const Rgb kFurLight = hex(0xf6d29a);
const Rgb kEar = hex(0x7a4318);
const Rgb kScarf = hex(0xe0302a);
const Rgb kPad = hex(0xe58a8a);

double rad(double deg) {
    return deg * M_PI / 180;
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double w) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A limb as a thick round-capped stroke with an ink outline.
void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double thick, Rgb fur) {
    line(cr, x0, y0, x1, y1, ink(), thick + 4.4);
    line(cr, x0, y0, x1, y1, fur, thick);
}

void scarfTail(cairo_t* cr, double x0, double y0, double dx, double len, double wave) {
    cairo_move_to(cr, x0 - 5, y0);
    cairo_curve_to(cr, x0 + dx * 0.3 - 6, y0 + len * 0.35 + wave, x0 + dx * 0.7 - 5,
                   y0 + len * 0.65 - wave, x0 + dx - 4, y0 + len);
    cairo_line_to(cr, x0 + dx + 6, y0 + len - 3);
    cairo_curve_to(cr, x0 + dx * 0.7 + 6, y0 + len * 0.62 - wave, x0 + dx * 0.3 + 6,
                   y0 + len * 0.32 + wave, x0 + 6, y0);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(x0, y0, x0 + dx, y0 + len, {kScarf, darker(kScarf, 0.25)}), ink(),
                      2);
}

// A long floppy ear hanging from (0, 0), rotated outwards by `angle` degrees (side -1 / 1).
void floppyEar(cairo_t* cr, double side, double angle, double len) {
    cairo_save(cr);
    cairo_rotate(cr, rad(-side * angle));
    cairo_move_to(cr, -side * 2, -3);
    cairo_curve_to(cr, side * 12, -6, side * 14, len * 0.55, side * 9, len);
    cairo_curve_to(cr, side * 6, len + 5, -side * 3, len + 4, -side * 3, len - 3);
    cairo_curve_to(cr, -side * 5, len * 0.55, -side * 7, len * 0.2, -side * 2, -3);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, 0, 0, len, {lighter(kEar, 0.15), kEar}), ink(), 2.4);
    cairo_restore(cr);
}

// The sole of a paw kicked back towards the viewer: a pad and three toes.
void pawSole(cairo_t* cr, double x, double y, double r) {
    ellipse(cr, x, y, r, r * 0.85);
    fillStroke(cr, kFurDark, ink(), 2);
    ellipse(cr, x, y + r * 0.2, r * 0.45, r * 0.35);
    fillColor(cr, kPad);
    for (int k = -1; k <= 1; ++k) {
        ellipse(cr, x + k * r * 0.45, y - r * 0.4 + std::abs(k) * r * 0.12, r * 0.18, r * 0.18);
        cairo_fill(cr);
    }
}

// One hind leg from the hip; lift 0 = planted (heel seen from behind), 1 = kicked up.
void hindLeg(cairo_t* cr, double side, double lift) {
    const double hipX = side * 11, hipY = 22;
    const double footX = side * (13 + 6 * lift), footY = 50 - 16 * lift;
    limb(cr, hipX, hipY, footX, footY - 4, 13, kFurDark);
    if (lift > 0.5) {
        pawSole(cr, footX, footY, 8.5);
    } else {
        ellipse(cr, footX, footY, 9, 5.5);
        fillStroke(cr, hex(0x5a3520), ink(), 2);
    }
}

// One front leg from the shoulder; swing 1 = reaching forward (up the road, mostly hidden
// behind the shoulder), -1 = pulled back towards the viewer.
void frontLeg(cairo_t* cr, double side, double swing) {
    const double sx = side * 21, sy = -4;
    const double px = side * (28 - 2 * swing), py = 7 - 3 * swing - 16 * std::max(0.0, swing);
    limb(cr, sx, sy, px, py, 10, kFur);
    ellipse(cr, px, py + 1, 6.5, 5.5);
    fillStroke(cr, lighter(kFur, 0.2), ink(), 2);
}

// A point on the cubic from p0 to p3 with control points p1 and p2, at t (0..1).
struct Pt {
    double x, y;
};
Pt cubicAt(Pt p0, Pt p1, Pt p2, Pt p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// One outline edge of the tail: the centre line offset by its half width on one side.
void tailEdge(cairo_t* cr, const Pt (&c)[4], double side, bool reverse) {
    constexpr int kSteps = 14;
    for (int k = 0; k <= kSteps; ++k) {
        const double t = static_cast<double>(reverse ? kSteps - k : k) / kSteps;
        const Pt p = cubicAt(c[0], c[1], c[2], c[3], t);
        const Pt q = cubicAt(c[0], c[1], c[2], c[3], std::min(1.0, t + 0.02));
        const Pt r = cubicAt(c[0], c[1], c[2], c[3], std::max(0.0, t - 0.02));
        const double dx = q.x - r.x, dy = q.y - r.y, len = std::max(1e-6, std::hypot(dx, dy));
        const double half = 5.2 - 2.6 * t;  // thick at the root, slim at the tip
        const double x = p.x - side * dy / len * half, y = p.y + side * dx / len * half;
        if (k == 0 && !reverse)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

// The tail grows out of the top of the rump, sweeps out past the side `wag` points to and
// curls up at its light tip; `lift` raises the tip. Its root carries no outline, so it reads
// as part of the body rather than a strip laid on it.
void tail(cairo_t* cr, double wag, double lift) {
    const Pt c[4] = {
        {wag * 0.06, 20}, {wag * 0.45, 24}, {wag * 0.95, 20 - lift * 0.3}, {wag, 4 - lift}};
    tailEdge(cr, c, 1, false);
    tailEdge(cr, c, -1, true);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, 24, wag, 4 - lift, {darker(kEar, 0.05), lighter(kEar, 0.1)}),
                      {}, 0);
    for (int side = -1; side <= 1; side += 2) {
        tailEdge(cr, c, side, false);
        setColor(cr, ink());
        cairo_set_line_width(cr, 2.2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    ellipse(cr, wag, 4 - lift, 4.6, 4.6);  // light tip
    fillStroke(cr, kFurLight, ink(), 1.8);
}

// Scarf tail streaming from the knot at the neck out to one side, fluttering.
void scarfStreamer(cairo_t* cr, double side, double len, double wave) {
    const double x1 = side * len, y1 = 4 + wave;
    cairo_move_to(cr, side * 6, -12);
    cairo_curve_to(cr, side * len * 0.4, -10 - wave, side * len * 0.7, y1 - 8, x1, y1 - 6);
    cairo_line_to(cr, x1 - side * 2, y1 + 4);
    cairo_curve_to(cr, side * len * 0.65, y1 + 1, side * len * 0.35, -2 + wave, side * 4, -4);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, -12, side * len, y1, {kScarf, darker(kScarf, 0.2)}), ink(), 2);
}

void backHead(cairo_t* cr, const DogPose& pose, double earFlap) {
    ellipse(cr, 0, -8, 20, 18);
    fillPatternStroke(cr, radial(-6, -16, 3, 26, {lighter(kFur, 0.35), kFur, darker(kFur, 0.1)}),
                      ink(), 2.6);
    ellipse(cr, 0, -16, 8, 5);  // crown tuft
    fillColor(cr, withAlpha(kFurLight, 0.7));
    // The long ears hang over the sides of the head; a charge blows them back and up.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, side * 14, -17);
        floppyEar(cr, side, pose.charging ? 95 : 24 + earFlap, pose.charging ? 22 : 25);
        cairo_restore(cr);
    }
}

}  // namespace

void drawDogBack(cairo_t* cr, double cx, double cy, double scale, const DogPose& pose) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    // Frame 1 kicks the left foot up, frame 3 the right; the body rises on those frames.
    const double c = std::cos(pose.phase), s = std::sin(pose.phase);
    const double liftL = std::max(0.0, c) + 0.3 * std::max(0.0, s);
    const double liftR = std::max(0.0, -c) + 0.3 * std::max(0.0, -s);
    const double bob = pose.charging ? -2 : -4 * std::abs(c);
    groundShadow(cr, 0, 53, 35, 7);
    cairo_rotate(cr, rad(pose.lean));
    cairo_translate(cr, 0, bob);
    // A foot kicked back comes towards the viewer: it is drawn over the body.
    if (liftL <= 0.5) hindLeg(cr, -1, liftL);
    if (liftR <= 0.5) hindLeg(cr, 1, liftR);
    // The front leg reaching forward (up the road) is behind the body, the other in front.
    for (int side = -1; side <= 1; side += 2)
        if (side * -c > 0.2) frontLeg(cr, side, side * -c);
    ellipse(cr, 0, 8, 24, 24);
    fillPatternStroke(cr, radial(-8, -2, 4, 32, {lighter(kFur, 0.3), kFur, darker(kFur, 0.15)}),
                      ink(), 2.6);
    ellipse(cr, 0, -2, 13, 9);  // darker saddle across the shoulders
    fillColor(cr, withAlpha(kFurDark, 0.3));
    const double wagSide = s + 0.5 * c >= 0 ? 1 : -1;
    const double streamSide = pose.charging ? 1 : -wagSide;
    scarfStreamer(cr, streamSide, pose.charging ? 40 : 32 + 4 * std::abs(s),
                  pose.charging ? 0 : 4 * s);
    if (liftL > 0.5) hindLeg(cr, -1, liftL);
    if (liftR > 0.5) hindLeg(cr, 1, liftR);
    for (int side = -1; side <= 1; side += 2)
        if (side * -c <= 0.2) frontLeg(cr, side, side * -c);
    // The tail is the part nearest the viewer: over the kicked foot and the swinging arm.
    tail(cr, pose.charging ? 24 : wagSide * (33 + 6 * std::abs(s)),
         pose.charging ? -10 : 4 + 6 * std::abs(s));
    cairo_save(cr);
    cairo_translate(cr, 0, -22);
    cairo_rotate(cr, rad(pose.dizzy ? s * 12 : 0));
    backHead(cr, pose, pose.dizzy ? 10 * s : 14 * std::abs(c));
    cairo_restore(cr);
    roundRect(cr, -19, -13, 38, 10, 5);  // scarf band round the neck
    fillPatternStroke(cr, linear(0, -13, 0, -3, {lighter(kScarf, 0.25), kScarf}), ink(), 2.2);
    line(cr, -11, -8, 11, -8, hex(0xffffff, 0.5), 1.5);
    cairo_restore(cr);
}

namespace {

void frontFace(cairo_t* cr, int mood) {
    if (mood == 1) {
        for (int side = -1; side <= 1; side += 2) {
            const double ex = side * 10, ey = -36;
            line(cr, ex - 4, ey - 4, ex + 4, ey + 4, ink(), 2.6);
            line(cr, ex - 4, ey + 4, ex + 4, ey - 4, ink(), 2.6);
        }
    } else {
        for (int side = -1; side <= 1; side += 2) {
            ellipse(cr, side * 10, -36, 4.5, 5.5);
            fillStroke(cr, hex(0x2a1a12), ink(), 1);
            ellipse(cr, side * 10 - 1.5, -38, 1.6, 1.8);
            fillColor(cr, hex(0xffffff));
            line(cr, side * 14, -46, side * 6, -44, darker(kFurDark, 0.2), 2.2);  // brows
        }
    }
    // The snout juts out under the eyes: a light muzzle, a big dark nose, a "w" mouth.
    ellipse(cr, 0, -20, 16, 11.5);
    fillPatternStroke(cr, radial(-4, -24, 2, 18, {hex(0xfff1d6), kFurLight}), ink(), 2);
    ellipse(cr, 0, -26, 7.5, 5.2);
    fillStroke(cr, hex(0x2a1a12), ink(), 1.2);
    ellipse(cr, -2, -27.5, 2.4, 1.4);
    fillColor(cr, hex(0xffffff, 0.75));
    cairo_move_to(cr, 0, -21);
    cairo_line_to(cr, 0, -17);
    cairo_move_to(cr, -8, -16);
    cairo_curve_to(cr, -5, -12, -1, -13, 0, -17);
    cairo_curve_to(cr, 1, -13, 5, -12, 8, -16);
    strokeColor(cr, ink(), 1.8);
    ellipse(cr, mood == 1 ? 4 : 0, -11, 4, mood == 1 ? 6 : 4);  // tongue
    fillStroke(cr, hex(0xf06a7a), ink(), 1.4);
}

}  // namespace

void drawDogFront(cairo_t* cr, double cx, double cy, double scale, int mood, double phase) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    groundShadow(cr, 0, 54, 32, 7);
    for (int side = -1; side <= 1; side += 2) {  // legs
        roundRect(cr, side * 13 - 8, 26, 16, 26, 7);
        fillStroke(cr, kFur, ink(), 2.2);
        ellipse(cr, side * 13, 50, 10, 5);
        fillStroke(cr, kFurLight, ink(), 2);
    }
    // Tail wagging up behind the body.
    const double wag = 6 * std::sin(phase * 2);
    cairo_move_to(cr, 18, 30);
    cairo_curve_to(cr, 30, 26, 34 + wag, 14, 30 + wag, 4);
    setColor(cr, ink());
    cairo_set_line_width(cr, 11);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    strokeColor(cr, kFur, 7);
    ellipse(cr, 0, 18, 25, 24);
    fillPatternStroke(cr, radial(-6, 10, 3, 30, {lighter(kFur, 0.3), kFur}), ink(), 2.6);
    ellipse(cr, 0, 24, 13, 16);  // chest
    fillColor(cr, kFurLight);
    scarfTail(cr, 10, -6, 10 + 4 * std::sin(phase), 30, 3 * std::sin(phase));
    roundRect(cr, -22, -10, 44, 12, 6);
    fillPatternStroke(cr, linear(0, -10, 0, 2, {lighter(kScarf, 0.25), kScarf}), ink(), 2.2);
    ellipse(cr, 0, -32, 23, 21);  // head
    fillPatternStroke(cr, radial(-7, -40, 3, 30, {lighter(kFur, 0.35), kFur}), ink(), 2.6);
    ellipse(cr, 0, -36, 6, 12);  // blaze between the eyes
    fillColor(cr, withAlpha(kFurLight, 0.8));
    for (int side = -1; side <= 1; side += 2) {  // long ears hanging beside the face
        cairo_save(cr);
        cairo_translate(cr, side * 17, -48);
        floppyEar(cr, side, 14 + 6 * std::sin(phase + side), 32);
        cairo_restore(cr);
    }
    frontFace(cr, mood);
    cairo_restore(cr);
}

}  // namespace assetgen
