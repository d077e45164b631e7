// Chapter grounds: what lies under and beside the shared road, so a glance at any run tells
// its chapter: forest floor and cobwebbed trunks, swamp mud and reeds, sand dunes and cacti,
// basalt with glowing cracks, ice and snowdrifts.

#include "ChapterGround.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

namespace {

// Strokes the current path with round ends. cairo_stroke clears the path, so a caller that wants
// two strokes along one line, as the lava cracks and the cactus arms do, has to supply the path
// again.
void stroke(cairo_t* cr, Rgb c, double w) {
    setColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The road's footprint, a little wider than the road, from below the window to the horizon.
void roadFootprint(cairo_t* cr) {
    const double lo = -90, hi = 700;
    polygon(cr, {{roadX(-0.25, lo), fullRow(lo)},
                 {roadX(-0.25, hi), fullRow(hi)},
                 {roadX(5.25, hi), fullRow(hi)},
                 {roadX(5.25, lo), fullRow(lo)}});
}

// A random point on the footprint: its x, its row and its nearness (0 far .. 1 near).
struct Spot {
    double x, row, near;
};
// Nearness falls evenly with height: y = -80 gives 1, 290 gives 0.5 and 660 gives 0. The lane
// range stops just short of the footprint's edges, but a mark centred there still spills over, so
// drawRoadBed clips.
Spot bedSpot(Rand& rnd) {
    const double y = rnd.uniform(-80, 660);
    return {roadX(rnd.uniform(-0.2, 5.2), y), fullRow(y), 1 - (y + 80) / 740};
}

// Dark, light and detail colours of each chapter's bed.
struct Bed {
    Rgb near, far, mark;
};
Bed bedOf(int chapter) {
    switch (chapter) {
        case 1:
            return {hex(0x5a4a1e), hex(0x7e8a44), hex(0x3f8a2a)};  // forest floor, moss
        case 2:
            return {hex(0x4a3a22), hex(0x6e6440), hex(0x2e2614)};  // mud, puddles
        case 3:
            return {hex(0xe2b468), hex(0xf4d9a0), hex(0xc08a40)};  // sand, ripples
        case 4:
            return {hex(0x2c2220), hex(0x4a3a36), hex(0xff7a1a)};  // basalt, lava cracks
        default:
            // Clear ice: under the road's pale surface it reads as an icy blue, not teal.
            return {hex(0x1c98f0), hex(0x78c8f8), hex(0xffffff)};  // ice, cracks
    }
}

// A long pale streak of light lying across the ice, slanted like a reflection.
void iceGlint(cairo_t* cr, double x, double row, double sc) {
    polygon(cr, {{x - 34 * sc, row + 3 * sc},
                 {x + 30 * sc, row - 4 * sc},
                 {x + 36 * sc, row - 2 * sc},
                 {x - 28 * sc, row + 5 * sc}});
    fillColor(cr, hex(0xe8f8ff, 0.75));
}

// A patch of frost on the ice, white and soft-edged.
void frostPatch(cairo_t* cr, double x, double row, double sc) {
    cairo_save(cr);
    cairo_translate(cr, x, row);
    cairo_scale(cr, 1, 0.3);
    cairo_pattern_t* p = radial(0, 0, 0, 26 * sc, {hex(0xffffff, 0.7), hex(0xf0f8ff, 0)});
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_arc(cr, 0, 0, 26 * sc, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The deep ice pales into snow where the road meets the horizon, so no blue seam shows there.
void iceHorizon(cairo_t* cr) {
    cairo_save(cr);
    roadFootprint(cr);
    cairo_clip(cr);
    // The band covers rows 283.5 to 423.5. Its gradient reaches zero alpha at the lower edge, so
    // no line shows where the band stops.
    cairo_rectangle(cr, 0, fullRow(700), kFullW, fullRow(560) - fullRow(700));
    cairo_pattern_t* g = linear(0, fullRow(700), 0, fullRow(560),
                                {hex(0xeef8ff), hex(0xb8def6, 0.6), hex(0x2a92e4, 0)});
    cairo_set_source(cr, g);
    // The context took its own reference in cairo_set_source, so dropping ours here keeps the
    // pattern alive for the fill.
    cairo_pattern_destroy(g);
    cairo_fill(cr);
    cairo_restore(cr);
}

void bedMarks(cairo_t* cr, int chapter, const Bed& bed, Rand& rnd) {
    for (int k = 0; k < 70; ++k) {
        const Spot p = bedSpot(rnd);
        const double sc = 0.4 + p.near * 1.2;
        switch (chapter) {
            case 1:  // moss and fallen leaves
                ellipse(cr, p.x, p.row, 12 * sc, 4.5 * sc);
                fillColor(cr, k % 3 ? withAlpha(bed.mark, 0.8) : hex(0xd88a2a, 0.85));
                break;
            case 2:  // puddles with a sheen
                ellipse(cr, p.x, p.row, 18 * sc, 5 * sc);
                fillColor(cr, withAlpha(bed.mark, 0.8));
                ellipse(cr, p.x - 5 * sc, p.row - 1.5 * sc, 6 * sc, 1.5 * sc);
                fillColor(cr, hex(0xb8c080, 0.6));
                break;
            case 3:  // wind ripples
                cairo_move_to(cr, p.x - 20 * sc, p.row);
                cairo_curve_to(cr, p.x - 8 * sc, p.row - 4 * sc, p.x + 8 * sc, p.row + 4 * sc,
                               p.x + 20 * sc, p.row);
                stroke(cr, withAlpha(bed.mark, 0.7), 2 * sc);
                break;
            case 4: {  // glowing cracks
                double x = p.x, r = p.row;
                cairo_move_to(cr, x, r);
                for (int s = 0; s < 3; ++s) {
                    x += rnd.uniform(-14, 14) * sc;
                    r += rnd.uniform(-3, 5) * sc;
                    cairo_line_to(cr, x, r);
                }
                cairo_path_t* path = cairo_copy_path(cr);
                stroke(cr, hex(0xff4a10, 0.45), 6 * sc);
                cairo_append_path(cr, path);
                cairo_path_destroy(path);
                stroke(cr, hex(0xffc040), 1.8 * sc);
                break;
            }
            default: {  // frost, cracks and sheen in the ice
                if (k % 5 == 0) iceGlint(cr, p.x, p.row, sc);
                if (k % 4 == 1) frostPatch(cr, p.x, p.row, sc);
                cairo_move_to(cr, p.x, p.row);
                cairo_line_to(cr, p.x + rnd.uniform(-18, 18) * sc, p.row + rnd.uniform(-5, 5) * sc);
                cairo_line_to(cr, p.x + rnd.uniform(-18, 18) * sc, p.row + rnd.uniform(-5, 5) * sc);
                stroke(cr, withAlpha(bed.mark, 0.9), 1.4 * sc);
                break;
            }
        }
    }
}

}  // namespace

void pine(cairo_t* cr, double x, double baseRow, double h, Rgb leaf, bool snow) {
    roundRect(cr, x - h * 0.05, baseRow - h * 0.2, h * 0.1, h * 0.22, 2);
    fillStroke(cr, hex(0x6a4426), ink(), 1.5);
    for (int k = 0; k < 3; ++k) {
        double top = baseRow - h * (0.45 + k * 0.25), w = h * (0.42 - k * 0.1);
        polygon(cr, {{x, top - h * 0.2}, {x + w, top + h * 0.12}, {x - w, top + h * 0.12}});
        fillPatternStroke(cr, linear(x - w, 0, x + w, 0, {lighter(leaf, 0.15), darker(leaf, 0.2)}),
                          ink(), 1.6);
        if (snow) {
            polygon(cr, {{x, top - h * 0.2},
                         {x + w * 0.45, top - h * 0.02},
                         {x - w * 0.45, top - h * 0.02}});
            fillColor(cr, hex(0xffffff));
        }
    }
}

// Paints the bed's gradient, the pale horizon for chapter 5, then the marks, so that ice cracks
// lie over the pale band. The footprint is built again for the clip because the fill before it
// used up the path. The clip is confined by save and restore and leaves later drawing
// unrestricted.
void drawRoadBed(cairo_t* cr, int chapter, Rand& rnd) {
    const Bed bed = bedOf(chapter);
    roadFootprint(cr);
    fillPatternStroke(cr, linear(0, fullRow(700), 0, fullRow(-90), {bed.far, bed.near}), {}, 0);
    if (chapter == 5) iceHorizon(cr);
    cairo_save(cr);
    roadFootprint(cr);
    cairo_clip(cr);
    bedMarks(cr, chapter, bed, rnd);
    cairo_restore(cr);
}

namespace {

// Spokes and rings share the same seven angles, from 9 to 171 degrees, so every ring corner sits
// on a spoke. Subtracting the sine from cy opens the fan upwards. Everything gathers in one path
// and is stroked once, so crossings do not build up extra opacity.
void cobweb(cairo_t* cr, double cx, double cy, double r) {
    for (int k = 0; k < 7; ++k) {
        const double a = M_PI * (0.05 + k / 6.0 * 0.9);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(a), cy - r * std::sin(a) * 0.9);
    }
    for (int ring = 1; ring <= 3; ++ring) {
        // Dividing by 3.2 rather than 3 puts the outer ring at about 0.94r, leaving the spoke ends
        // poking out beyond it.
        const double rr = r * ring / 3.2;
        for (int k = 0; k <= 6; ++k) {
            const double a = M_PI * (0.05 + k / 6.0 * 0.9);
            const double x = cx + rr * std::cos(a), y = cy - rr * std::sin(a) * 0.9;
            // The first corner moves instead of drawing, which keeps each ring apart from the
            // spokes and from the ring before it.
            if (k == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
    }
    // The floor of 0.8 takes over for webs with a radius under 24, which would otherwise get
    // threads too thin to see.
    stroke(cr, hex(0xffffff, 0.85), std::max(0.8, r / 30));
}

// side is -1 left of the road and 1 right of it; subtracting it shifts the web towards the road.
// The web comes last so that it lies over the trunk.
void trunkWithWeb(cairo_t* cr, double x, double row, double sc, int side) {
    roundRect(cr, x - 9 * sc, row - 120 * sc, 18 * sc, 122 * sc, 5 * sc);
    fillPatternStroke(cr, linear(x - 9 * sc, 0, x + 9 * sc, 0, {hex(0x7a5232), hex(0x4a301c)}),
                      ink(), 1.5);
    for (int b = -1; b <= 1; b += 2) {
        ellipse(cr, x + b * 14 * sc, row - 125 * sc, 22 * sc, 18 * sc);
        fillStroke(cr, hex(0x2f6a2e), ink(), 1.4);
    }
    ellipse(cr, x, row - 140 * sc, 24 * sc, 20 * sc);
    fillStroke(cr, hex(0x3a7f36), ink(), 1.4);
    cobweb(cr, x - side * 4 * sc, row - 40 * sc, 34 * sc);
}

void bush(cairo_t* cr, double x, double row, double sc) {
    for (int b = -1; b <= 1; ++b) {
        ellipse(cr, x + b * 9 * sc, row - 8 * sc - (b == 0 ? 5 * sc : 0), 11 * sc, 10 * sc);
        fillStroke(cr, hex(0x3f9a3a), ink(), 1.2);
    }
    ellipse(cr, x + 3 * sc, row - 14 * sc, 2.5 * sc, 2.5 * sc);
    fillColor(cr, hex(0xff6a8a));
}

void swampPool(cairo_t* cr, double x, double row, double sc) {
    ellipse(cr, x, row, 26 * sc, 8 * sc);
    fillStroke(cr, hex(0x556a22), ink(), 1.2);
    for (int b = 0; b < 2; ++b) {  // bubbles
        ellipse(cr, x - 8 * sc + b * 12 * sc, row - 2 * sc, (3 - b) * sc, (3 - b) * sc);
        fillStroke(cr, hex(0xb8d060), ink(), 0.8);
    }
    for (int r = 0; r < 4; ++r) {  // reeds with cattails
        const double bx = x + (16 + r * 4) * sc, tx = x + (13 + r * 5) * sc,
                     ty = row - (24 + r * 6) * sc;
        cairo_move_to(cr, bx, row);
        cairo_line_to(cr, tx, ty);
        stroke(cr, hex(0x4a5a24), 2 * sc);
        if (r % 2 == 0) {
            ellipse(cr, tx, ty, 2.2 * sc, 5 * sc);
            fillColor(cr, hex(0x5a3a1a));
        }
    }
}

void cactus(cairo_t* cr, double x, double row, double sc) {
    roundRect(cr, x - 6 * sc, row - 46 * sc, 12 * sc, 46 * sc, 6 * sc);
    fillStroke(cr, hex(0x4caa4a), ink(), 1.4);
    for (int side = -1; side <= 1; side += 2) {
        const double ax = x + side * 6 * sc, ay = row - (side < 0 ? 26 : 32) * sc;
        cairo_move_to(cr, ax, ay);
        cairo_line_to(cr, ax + side * 9 * sc, ay);
        cairo_line_to(cr, ax + side * 9 * sc, ay - 14 * sc);
        stroke(cr, ink(), 9 * sc);
        cairo_move_to(cr, ax, ay);
        cairo_line_to(cr, ax + side * 9 * sc, ay);
        cairo_line_to(cr, ax + side * 9 * sc, ay - 14 * sc);
        stroke(cr, hex(0x4caa4a), 6 * sc);
    }
    ellipse(cr, x, row - 46 * sc, 3 * sc, 3 * sc);  // flower
    fillColor(cr, hex(0xff6a8a));
}

void lavaRock(cairo_t* cr, double x, double row, double sc) {
    ellipse(cr, x + 14 * sc, row + 2 * sc, 24 * sc, 7 * sc);  // lava pool
    fillPatternStroke(
        cr, radial(x + 14 * sc, row, 1, 24 * sc, {hex(0xffe07a), hex(0xff6a1a), hex(0xb8280c)}),
        hex(0x3a1a10), 1.2);
    polygon(cr, {{x - 16 * sc, row},
                 {x - 10 * sc, row - 26 * sc},
                 {x, row - 34 * sc},
                 {x + 10 * sc, row - 20 * sc},
                 {x + 14 * sc, row}});
    fillPatternStroke(cr, linear(0, row - 34 * sc, 0, row, {hex(0x5a4642), hex(0x241a18)}), ink(),
                      1.4);
    cairo_move_to(cr, x - 4 * sc, row - 28 * sc);
    cairo_line_to(cr, x - 1 * sc, row - 16 * sc);
    cairo_line_to(cr, x - 6 * sc, row - 6 * sc);
    stroke(cr, hex(0xffa030), 1.8 * sc);
}

void snowdrift(cairo_t* cr, double x, double row, double sc) {
    cairo_move_to(cr, x - 30 * sc, row);
    // The curve does not reach its control points at 18 and 22: the crest is only about 15 above
    // the row, so the crystal centred at 28 hovers clear of it.
    cairo_curve_to(cr, x - 20 * sc, row - 18 * sc, x + 10 * sc, row - 22 * sc, x + 30 * sc, row);
    cairo_close_path(cr);
    fillPatternStroke(cr, linear(0, row - 22 * sc, 0, row, {hex(0xffffff), hex(0xcfe6f4)}),
                      hex(0x7fa8c8), 1.2);
    starPath(cr, x + 6 * sc, row - 28 * sc, 6 * sc, 2 * sc, 6);  // ice crystal
    fillStroke(cr, hex(0xbfeaff), hex(0x5a9ac8), 1);
}

// Draws one prop with its foot at (x, row). k is the running number from sidePlacements and only
// picks between a chapter's variants, such as a trunk for every multiple of 3 in the forest and
// bushes otherwise.
void sideProp(cairo_t* cr, int chapter, int k, double x, double row, double sc, int side) {
    switch (chapter) {
        case 1:
            if (k % 3 == 0)
                trunkWithWeb(cr, x, row, sc, side);
            else
                bush(cr, x, row, sc);
            break;
        case 2:
            swampPool(cr, x, row, sc);
            break;
        case 3:
            if (k % 2 == 0)
                cactus(cr, x, row, sc);
            else {
                ellipse(cr, x, row - 5 * sc, 14 * sc, 8 * sc);  // sandstone
                fillStroke(cr, hex(0xd09a50), ink(), 1.2);
            }
            break;
        case 4:
            lavaRock(cr, x, row, sc);
            break;
        default:
            if (k % 2 == 0)
                pine(cr, x, row, 44 * sc, hex(0x2f6a54), true);
            else
                snowdrift(cr, x, row, sc);
            break;
    }
}

}  // namespace

namespace {

// One prop, settled before anything is drawn, so that the whole set can be sorted by depth first.
struct Placement {
    int kind;
    double x, row, sc;
    int side;
};

// Props fill the strips on both sides of the road, row by row from the horizon down: each
// row spreads a few across the strip's visible width (the window shows the picture's middle
// 480 columns), so the wide strips beside the far road are not left bare. Far props stay big
// enough to read at game scale. Sorted far to near so nearer props overlap farther ones.
std::vector<Placement> sidePlacements(Rand& rnd) {
    // The picture is 540 wide and the window shows 480, which leaves 30 columns hidden on each
    // side.
    constexpr double kVisibleLeft = 30, kVisibleRight = kFullW - 30;
    std::vector<Placement> out;
    int kind = 0;
    for (double y = 645; y > 0; y -= 36) {
        const double near = (643 - y) / 643;  // 0 far .. 1 near
        const double sc = 0.6 + near * 0.9, gap = 62 * sc;
        for (int side = -1; side <= 1; side += 2) {
            // side points away from the road, so the same arithmetic serves both strips. The
            // clearance from the road's edge grows from about 30 at the horizon to nearly 48 close
            // by.
            const double curb = roadX(side < 0 ? 0 : 5, y) + side * (30 + 18 * near);
            const double end = side < 0 ? kVisibleLeft : kVisibleRight;
            const double width = std::abs(end - curb) + 20;
            // At the horizon sc is about 0.6 and gap about 37, so a strip some 130 wide gets three
            // or four slots. The random start and uneven steps keep props from lining up between
            // rows.
            for (double d = rnd.uniform(0, gap * 0.4); d < width;
                 d += gap * rnd.uniform(0.8, 1.3)) {
                // Counted before the skip, so empty slots use up numbers too and the variants do
                // not alternate in a strict pattern.
                ++kind;
                if (rnd.uniform() > 0.6) continue;
                // The shift of at most 14 stays below the row spacing of 36, so rows never mix,
                // but props within a row do come out of depth order and need the sort below.
                const double row = fullRow(y - rnd.uniform(0, 14));
                out.push_back({kind, curb + side * d, row, sc * rnd.uniform(0.85, 1.1), side});
            }
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Placement& a, const Placement& b) { return a.row < b.row; });
    return out;
}

// Mist drifting between the forest's trunks: soft banks of overlapping puffs, kept off the
// road (under its translucent surface they would read as smears).
void forestMist(cairo_t* cr, Rand& rnd) {
    // The clip is the whole picture minus the road: a point inside both the rectangle and the
    // footprint is crossed twice, which the even-odd rule counts as outside. The rule must be set
    // before cairo_clip, which reads it, and goes back to winding for the puffs.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kFullW, kFullH);
    roadFootprint(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int k = 0; k < 4; ++k) {
        // The banks lie on rows 343.5, 428.5, 513.5 and 598.5, with alpha falling from 0.6 to 0.3
        // as they come nearer and their puffs grow.
        const double row = fullRow(640 - k * 85), alpha = 0.6 - k * 0.1;
        for (int p = 0; p < 9; ++p) {
            const double x = rnd.uniform(0, kFullW), rx = rnd.uniform(50, 90) * (1 + k * 0.2);
            cairo_save(cr);
            cairo_translate(cr, x, row + rnd.uniform(-8, 8));
            // Scaling around the puff's own centre flattens the circle and its gradient together,
            // so the fade still ends exactly at the rim.
            cairo_scale(cr, 1, 0.28);
            cairo_pattern_t* puff = radial(0, 0, 0, rx, {hex(0xf4faf4, alpha), hex(0xf4faf4, 0)});
            cairo_set_source(cr, puff);
            cairo_pattern_destroy(puff);
            cairo_arc(cr, 0, 0, rx, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
    cairo_restore(cr);
}

}  // namespace

// Props are drawn in the sorted order and the mist last, so that it veils them. Both take numbers
// from the same rnd, so a change to the placements also moves the mist.
void drawSideProps(cairo_t* cr, int chapter, Rand& rnd) {
    const std::vector<Placement> props = sidePlacements(rnd);
    for (const Placement& p : props)
        sideProp(cr, chapter, p.kind, p.x, p.row, p.sc, p.side);
    if (chapter == 1) forestMist(cr, rnd);
}

}  // namespace assetgen
