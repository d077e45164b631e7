#pragma once
// The pieces every pig is built of, shared by the ordinary pigs (Figures.cpp) and the bosses
// (Bosses.cpp). All draw in a pig's own units: body centred near (0, 2), hooves resting on
// y 38, ordinary size about 90 x 86.

#include "Figures.h"

namespace assetgen {

struct PigColors {
    Rgb skin, shade, snout;
};
PigColors pigColorsOf(Rgb skin, Rgb snout);

void pigLine(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double w);

// The shadow on the road under a pig of half width rx, with a darker pad under each hoof.
void pigShadow(cairo_t* cr, double rx, double ry, double s);
// Front legs, alternating while running (s = sin of the run phase).
void pigLegs(cairo_t* cr, const PigColors& col, double s, double spread = 15);
void pigEars(cairo_t* cr, const PigColors& col, double phase, bool knockedOut);
// Round eyes with angry brows (heavier for bosses), or spirals when knocked out.
void pigEyes(cairo_t* cr, double browTilt, double browWidth, bool knockedOut);
void pigSnout(cairo_t* cr, const PigColors& col, double cy = 11, double size = 1);
// Mouth: a frown, or open by roar (0..1) or when knocked out.
void pigMouth(cairo_t* cr, double roar, bool knockedOut, Rgb inside = hex(0x7a1e2a));
void pigTusks(cairo_t* cr, double length, Rgb tusk = hex(0xfff8e6));
void pigBlush(cairo_t* cr);

// The bosses of a chapter in the same units (Bosses.cpp); pose.roar drives the big boss's
// command animation.
void drawSmallBoss(cairo_t* cr, int chapter, const PigPose& pose);
void drawBigBoss(cairo_t* cr, int chapter, const PigPose& pose);

}  // namespace assetgen
