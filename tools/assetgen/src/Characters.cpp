// The runner's frames, the hit effect, and every pig picture (run frames, boss command
// animations, smashed pigs flying off).

#include <algorithm>
#include <cmath>
#include <string>

#include "Figures.h"
#include "Registry.h"

namespace assetgen {

namespace {

// Sizes that hit tests and layouts depend on (design units).
constexpr int kRunnerW = 96, kRunnerH = 120;
constexpr int kPigW = 90, kPigH = 90;
constexpr int kSmallW = 120, kSmallH = 120;
constexpr int kBigW = 280, kBigH = 270;
// Frame count of each chapter's big boss command animation, indexed by chapter - 1.
// registerCharacters uses it both to number the pictures and to tell bossCommandFrame how long the
// run is, so the last frame lands on t = 1.
constexpr int kBossCommandFrames[5] = {15, 13, 12, 5, 14};
// Tied to the quarter-turn phase step in pigFrame: four steps close one full cycle, so a different
// count needs a different step or the loop jumps.
constexpr int kPigFrames = 4;

std::string num(int n) {
    return std::to_string(n);
}

// i runs 0 to 3, a quarter turn each. drawDogBack lifts the feet by the cosine of the phase, so
// frame 0 kicks up the left foot, frame 2 the right, and 1 and 3 are the passing poses between
// them.
Picture runnerFrame(int i) {
    Picture pic(kRunnerW, kRunnerH);
    DogPose pose;
    pose.phase = i * M_PI / 2;
    drawDogBack(pic.cr(), 48, 60, 1.0, pose);
    return pic;
}

// Layers go from back to front: trail, white streaks, glow, dog, shield arc. i is 0 or 1; the
// half-turn phase step shows the two opposite strides.
Picture impactFrame(int i) {
    // Anchor (0.5, 0.9): the dog sits at the top, its speed trail streams down behind it.
    Picture pic(130, 280);
    cairo_t* cr = pic.cr();
    // The frame index is part of the seed, so the two frames get different streaks. The numbers
    // are drawn in sequence: an extra draw shifts all that follow it.
    Rand rnd(seedOf("impact") + i);
    cairo_pattern_t* trail =
        linear(0, 90, 0, 280, {hex(0xffd23a, 0.85), hex(0xff7a1a, 0.5), hex(0xff4a1a, 0)});
    cairo_move_to(cr, 22, 95);
    // The flame pinches in by 4 units a side on the second frame, which makes it flicker when the
    // two alternate.
    cairo_curve_to(cr, 20, 160, 40 + i * 4, 230, 65, 280);
    cairo_curve_to(cr, 90 - i * 4, 230, 110, 160, 108, 95);
    cairo_close_path(cr);
    cairo_set_source(cr, trail);
    // The context holds its own reference once the pattern is its source, so this drops just ours
    // and the fill below still works.
    cairo_pattern_destroy(trail);
    cairo_fill(cr);
    for (int k = 0; k < 9; ++k) {
        // Separate declarators are evaluated in order, so x is drawn before y0. Two draws inside
        // one argument list would have no fixed order.
        double x = rnd.uniform(28, 102), y0 = rnd.uniform(110, 170) + i * 9;
        cairo_move_to(cr, x, y0);
        // Streaks fan out from the centre line x = 65: one starting at x = 100 ends about 5 units
        // further right, one at x = 65 falls straight down.
        cairo_line_to(cr, x + (x - 65) * 0.15, y0 + rnd.uniform(40, 90));
        strokeColor(cr, hex(0xffffff, 0.75), rnd.uniform(2, 4));
    }
    glow(cr, 65, 62, 64, hex(0xffe066, 0.75));
    DogPose pose;
    pose.phase = i * M_PI;
    pose.charging = true;
    drawDogBack(cr, 65, 60, 1.0, pose);
    // Shield arc in front of the dog.
    cairo_arc(cr, 65, 66, 54, M_PI * 1.1, M_PI * 1.9);
    strokeColor(cr, hex(0xfff6b0, 0.9), 5 + i * 2);
    return pic;
}

// The dog sways while three stars circle its head; both motions repeat after four quarter-turn
// frames, so frame 3 leads back into frame 0.
Picture dizzyFrame(int i) {
    Picture pic(kRunnerW, kRunnerH);
    cairo_t* cr = pic.cr();
    DogPose pose;
    pose.phase = i * M_PI / 2;
    pose.dizzy = true;
    // Degrees, as drawDogBack converts them: 0, 6, 0, -6 over the four frames.
    pose.lean = std::sin(i * M_PI / 2) * 6;
    drawDogBack(cr, 48, 64, 0.92, pose);
    for (int k = 0; k < 3; ++k) {
        // The stars sit a third of a turn apart and advance a quarter turn per frame on a flat
        // ellipse. In frame 1 the first star has a = 90 degrees and lands at (48, 21), the lowest
        // point of the orbit.
        double a = i * M_PI / 2 + k * 2 * M_PI / 3;
        double x = 48 + 26 * std::cos(a), y = 14 + 7 * std::sin(a);
        starPath(cr, x, y, 8, 3.5, 5, i * 18);
        fillStroke(cr, hex(0xffe14a), ink(), 1.5);
    }
    return pic;
}

// The red scarf's pixels of a drawn dog, as a mask: red well above green and blue. Fur, ears
// and paw pads are orange or pink and stay out of it; the scarf's inked edges stay in.
Picture scarfMask(const Picture& dog) {
    Picture mask(dog.width(), dog.height());
    // Cairo may still hold pending drawing, so it must be flushed before the pixels are touched
    // directly; the mark_dirty at the end tells it that the mask's memory changed.
    cairo_surface_flush(dog.surface());
    cairo_surface_flush(mask.surface());
    const unsigned char* src = cairo_image_surface_get_data(dog.surface());
    unsigned char* dst = cairo_image_surface_get_data(mask.surface());
    // One stride serves both buffers because the mask is created with the dog's own width and
    // height.
    const int stride = cairo_image_surface_get_stride(dog.surface());
    for (int y = 0; y < dog.height(); ++y)
        for (int x = 0; x < dog.width(); ++x) {
            const unsigned char* px = src + y * stride + x * 4;  // B, G, R, A premultiplied
            // Opaque examples: the scarf's base red (224, 48, 42) gives 224 - 1.9 * 48 = 132.8,
            // while fur (217, 140, 63) gives 217 - 266 = -49 and drops out.
            const double red = px[2] - 1.9 * std::max(px[0], px[1]);
            // Values from 0 to 60 ramp up instead of switching, which keeps the mask's edges soft;
            // the pixel's own alpha then limits it along the dog's silhouette.
            const auto a = static_cast<unsigned char>(std::clamp(red / 60, 0.0, 1.0) * px[3]);
            unsigned char* out = dst + y * stride + x * 4;
            // Masking reads just the alpha, but equal channels keep the pixel valid in
            // premultiplied form, where no colour may exceed alpha.
            out[0] = out[1] = out[2] = out[3] = a;
        }
    cairo_surface_mark_dirty(mask.surface());
    return mask;
}

// The dog's colours turned icy blue (shading kept) over the picture's whole area.
void paintIcyDog(cairo_t* cr, const Picture& dog) {
    // The group gives the operators below a layer of their own. Without it they would also
    // recolour and cut away what is already on the picture, such as the ground shadow.
    cairo_push_group(cr);
    cairo_set_source_surface(cr, dog.surface(), 0, 0);
    cairo_paint(cr);
    // Takes hue and saturation from the blue and keeps the brightness of the dog beneath, which is
    // how the shading survives.
    cairo_set_operator(cr, CAIRO_OPERATOR_HSL_COLOR);
    setColor(cr, hex(0x4aa8f0));
    cairo_paint(cr);
    // The blue was painted over the whole layer, transparent parts included; this trims it back to
    // the dog's silhouette.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(cr, dog.surface(), 0, 0);
    cairo_paint(cr);
    // Adds a pale veil where the layer already has coverage, leaving its outline unchanged.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    setColor(cr, hex(0xdff4ff, 0.18));
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
}

// The dog turned to ice: icy blue all over but for its red scarf, which keeps its colour
// under a thin frost; frost caps its head.
void frozenDog(cairo_t* cr, int i) {
    // The dog is drawn on a picture of its own because it is needed three times: as pixels for
    // scarfMask, as the source of the icy version, and for the scarf's true colours.
    Picture dog(kRunnerW, kRunnerH);
    DogPose pose;
    pose.phase = 0.3;
    // The fixed phase holds the pose still; x alternates between 47 and 49, so the dog shivers
    // inside the ice.
    drawDogBack(dog.cr(), 48 + (i % 2 ? 1 : -1), 64, 0.86, pose);
    const Picture scarf = scarfMask(dog);
    paintIcyDog(cr, dog);
    // Lays the untinted dog back over the icy one through the mask, which restores the red scarf.
    cairo_set_source_surface(cr, dog.surface(), 0, 0);
    cairo_mask_surface(cr, scarf.surface(), 0, 0);
    setColor(cr, hex(0xe8f6ff, 0.12));
    cairo_mask_surface(cr, scarf.surface(), 0, 0);
    for (int side = -1; side <= 1; side += 2) {  // frost on the ears and the crown
        ellipse(cr, 48 + side * 14, 28, 6, 3);
        fillColor(cr, hex(0xffffff, 0.95));
    }
    ellipse(cr, 48, 24, 8, 3.5);
    cairo_fill(cr);
}

// The block of ice round the dog: faceted, with icicles hanging from its top edge.
void iceBlock(cairo_t* cr, int i) {
    // Drawn after the dog with low alpha, so the dog stays visible inside. i picks the sparkle and
    // must be 0 to 3.
    polygon(cr, {{12, 10}, {84, 8}, {90, 30}, {88, 108}, {78, 116}, {14, 114}, {6, 96}, {8, 24}});
    fillPatternStroke(
        cr, linear(0, 8, 90, 116, {hex(0xe8f8ff, 0.3), hex(0xa8e0ff, 0.12), hex(0x6ac0f4, 0.34)}),
        hex(0x2a78b4), 2.6);
    const double facets[3][4] = {{12, 10, 34, 40}, {90, 30, 62, 56}, {6, 96, 30, 78}};
    for (const auto& f : facets) {  // facet edges catching the light
        cairo_move_to(cr, f[0], f[1]);
        cairo_line_to(cr, f[2], f[3]);
        strokeColor(cr, hex(0xffffff, 0.7), 1.6);
    }
    cairo_move_to(cr, 16, 16);  // glare
    cairo_line_to(cr, 30, 15);
    cairo_line_to(cr, 14, 52);
    cairo_close_path(cr);
    fillColor(cr, hex(0xffffff, 0.65));
    // Each pair is the x of an icicle and its length below y = 9: {22, 11} ends in a tip at y =
    // 20.
    const double icicles[5][2] = {{22, 11}, {36, 17}, {54, 10}, {68, 14}, {80, 9}};
    for (const auto& c : icicles) {
        polygon(cr, {{c[0] - 4, 9}, {c[0] + 4, 9}, {c[0], 9 + c[1]}});
        fillStroke(cr, hex(0xe0f6ff, 0.95), hex(0x2a78b4), 1.2);
    }
    roundRect(cr, 10, 106, 76, 10, 5);  // frost piled round the foot of the block
    fillStroke(cr, hex(0xffffff, 0.95), hex(0x7fb4d8), 1.2);
    const double sparkles[4][2] = {{72, 30}, {24, 88}, {74, 86}, {42, 34}};
    drawSparkle(cr, sparkles[i][0], sparkles[i][1], 9, hex(0xffffff));
}

// Order matters: the shadow lies under the dog, and the block covers both.
Picture frozenFrame(int i) {
    Picture pic(kRunnerW, kRunnerH);
    cairo_t* cr = pic.cr();
    groundShadow(cr, 48, 114, 40, 6);
    frozenDog(cr, i);
    iceBlock(cr, i);
    return pic;
}

// i runs 0 to 2, matching the three angles. Negative angles turn the dog anticlockwise, so it
// topples to the left while sinking 6 units per frame.
Picture dieFrame(int i) {
    Picture pic(150, 130);
    cairo_t* cr = pic.cr();
    const double angle[3] = {-25, -60, -88};
    cairo_save(cr);
    // Moving the origin before rotating makes the dog turn about its own centre instead of the
    // picture's corner.
    cairo_translate(cr, 75, 78 + i * 6);
    cairo_rotate(cr, angle[i] * M_PI / 180);
    drawDogFront(cr, 0, 0, 0.95, i == 0 ? 0 : 1);
    cairo_restore(cr);
    if (i == 2)
        for (int k = 0; k < 3; ++k) {
            starPath(cr, 40 + k * 18, 30 + (k % 2) * 8, 7, 3, 5, k * 20);
            fillStroke(cr, hex(0xffe14a), ink(), 1.4);
        }
    return pic;
}

Picture hitEffectFrame(int i) {
    // Anchor (0.5, 0): the burst rises from the runner's feet.
    Picture pic(120, 120);
    cairo_t* cr = pic.cr();
    // t goes 0.25, 0.5, 0.75, 1, so the burst already has some size in the first frame; the last
    // one is also faded.
    double t = (i + 1) / 4.0;
    double alpha = i < 3 ? 1.0 : 0.55;
    glow(cr, 60, 70, 30 + 26 * t, hex(0xfff2a0, 0.7 * alpha));
    starPath(cr, 60, 70, 22 + 28 * t, 10 + 10 * t, 8, i * 12);
    fillStroke(cr, hex(0xffffff, 0.85 * alpha), hex(0xff8a2a, alpha), 3);
    for (int k = 0; k < 6; ++k) {
        double a = k * M_PI / 3 + i * 0.3;
        // The ring ends at r = 54, which leaves 6 units to the picture's side edge for the star
        // itself.
        double r = 20 + 34 * t;
        starPath(cr, 60 + r * std::cos(a), 70 + r * std::sin(a) * 0.8, 6, 2.5, 5, 0);
        fillStroke(cr, hex(0xffe14a, alpha), ink(), 1.2);
    }
    return pic;
}

// Where a pig of each rank stands in its frame, and its drawing scale.
struct PigPlacement {
    int w, h;
    double cx, cy, scale;
};
// Run, hit-fly and command pictures all take their placement from here, so a pig keeps its size
// and position when the animation changes.
PigPlacement placementOf(PigRank rank) {
    if (rank == PigRank::Ordinary) return {kPigW, kPigH, 45, 46.5, 0.9};
    if (rank == PigRank::SmallBoss) return {kSmallW, kSmallH, 60, 65, 1.2};
    return {kBigW, kBigH, 140, 160, 2.4};
}

Picture pigPicture(int chapter, PigRank rank, const PigPose& pose) {
    const PigPlacement at = placementOf(rank);
    Picture pic(at.w, at.h);
    drawPig(pic.cr(), chapter, rank, at.cx, at.cy, at.scale, pose);
    return pic;
}

// frame counts from 1, unlike the dog's i: frame 1 has phase 0, frame 2 lifts one foot and frame 4
// the other.
Picture pigFrame(int chapter, PigRank rank, int frame) {
    PigPose pose;
    pose.phase = (frame - 1) * M_PI / 2;
    return pigPicture(chapter, rank, pose);
}

Picture bossCommandFrame(int chapter, int frame, int frames) {
    const PigPlacement at = placementOf(PigRank::BigBoss);
    Picture pic(at.w, at.h);
    // Maps the frames onto 0 to 1 inclusive: five frames give 0, 0.25, 0.5, 0.75, 1. The max
    // avoids dividing by zero for a single frame.
    const double t = static_cast<double>(frame - 1) / std::max(1, frames - 1);
    drawBossCommand(pic.cr(), chapter, at.cx, at.cy, at.scale, t);
    return pic;
}

Picture hitFlyFrame(int chapter, PigRank rank) {
    PigPose pose;
    pose.knockedOut = true;
    pose.phase = 1.0;
    return pigPicture(chapter, rank, pose);
}

}  // namespace

// File numbers start at 1. The lambdas capture by value because a job can run after the loop
// variables are gone.
void registerCharacters(std::vector<Job>& jobs) {
    for (int c = 1; c <= 5; ++c) {
        for (int f = 1; f <= kBossCommandFrames[c - 1]; ++f)
            addPicture(jobs, "Pig/BossCommand/" + num(c) + "_" + num(f) + ".png",
                       [c, f] { return bossCommandFrame(c, f, kBossCommandFrames[c - 1]); });
        for (int f = 1; f <= kPigFrames; ++f) {
            addPicture(jobs, "Pig/Big" + num(c) + "_" + num(f) + ".png",
                       [c, f] { return pigFrame(c, PigRank::BigBoss, f); });
            addPicture(jobs, "Pig/Small" + num(c) + "_" + num(f) + ".png",
                       [c, f] { return pigFrame(c, PigRank::SmallBoss, f); });
            addPicture(jobs, "Pig/Ordinary" + num(c) + "_" + num(f) + ".png",
                       [c, f] { return pigFrame(c, PigRank::Ordinary, f); });
        }
        addPicture(jobs, "Pig/HitFly/Ordinary" + num(c) + ".png",
                   [c] { return hitFlyFrame(c, PigRank::Ordinary); });
        addPicture(jobs, "Pig/HitFly/Small" + num(c) + ".png",
                   [c] { return hitFlyFrame(c, PigRank::SmallBoss); });
    }
    // These loop limits must match the tables that i indexes: four sparkles in iceBlock here,
    // three angles in dieFrame below.
    for (int i = 0; i < 4; ++i) {
        addPicture(jobs, "Person/1/NormalRun" + num(i + 1) + ".png",
                   [i] { return runnerFrame(i); });
        addPicture(jobs, "Person/1/Dizziness" + num(i + 1) + ".png", [i] { return dizzyFrame(i); });
        addPicture(jobs, "Person/1/Frozen" + num(i + 1) + ".png", [i] { return frozenFrame(i); });
        addPicture(jobs, "Person/HitEffect" + num(i + 1) + ".png",
                   [i] { return hitEffectFrame(i); });
    }
    for (int i = 0; i < 2; ++i)
        addPicture(jobs, "Person/1/Impact" + num(i + 1) + ".png", [i] { return impactFrame(i); });
    for (int i = 0; i < 3; ++i)
        addPicture(jobs, "Person/1/PersonDie" + num(i + 1) + ".png", [i] { return dieFrame(i); });
}

}  // namespace assetgen
