// What a player sees in the pictures: each chapter's bosses are creatures of their own, no
// figure is cut off at its frame's edge, and the login form's fields lie inside its panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "AssetCatalog.h"

namespace assets_check {
namespace {

std::string num(int n) {
    return std::to_string(n);
}

Pixels pixelsOf(const std::string& name) {
    Pixels px = loadPixels(name);
    if (px.w == 0) ADD_FAILURE() << "picture missing or undecodable: " << name;
    return px;
}

bool solid(const Pixels& px, int x, int y) {
    return px.alpha(x, y) >= 128;
}

bool sameColour(const Pixels& a, const Pixels& b, int x, int y) {
    const uint8_t *pa = a.at(x, y), *pb = b.at(x, y);
    for (int k = 0; k < 3; ++k)
        if (std::abs(pa[k] - pb[k]) > 48) return false;
    return true;
}

// How far two figures differ: the share of their joint area that only one covers or that
// both cover in clearly different colours.
double lookDifference(const Pixels& a, const Pixels& b) {
    if (a.w != b.w || a.h != b.h) return 1;
    int either = 0, differ = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const bool sa = solid(a, x, y), sb = solid(b, x, y);
            either += sa || sb;
            differ += sa != sb || (sa && !sameColour(a, b, x, y));
        }
    return either ? static_cast<double>(differ) / either : 0;
}

// One figure tinted per chapter (the crowned pig the big bosses once were) differs from its
// siblings over a fifth to a half of its area; creatures of their own differ over most of it.
// Small bosses share the pig's round body, so their hats and colours carry less of the area.
TEST(AssetLooks, EachChaptersBossesLookTheirOwn) {
    struct Rank {
        const char* kind;
        double least;
    };
    for (const Rank rank : {Rank{"Big", 0.6}, Rank{"Small", 0.35}}) {
        std::vector<Pixels> bosses;
        for (int c = 1; c <= 5; ++c)
            bosses.push_back(pixelsOf(std::string("Pig/") + rank.kind + num(c) + "_1.png"));
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b)
                EXPECT_GE(lookDifference(bosses[a], bosses[b]), rank.least)
                    << rank.kind << " bosses of chapters " << a + 1 << " and " << b + 1
                    << " look nearly alike";
    }
}

int borderAlpha(const Pixels& px) {
    int most = 0;
    for (int x = 0; x < px.w; ++x)
        most = std::max({most, px.alpha(x, 0), px.alpha(x, px.h - 1)});
    for (int y = 0; y < px.h; ++y)
        most = std::max({most, px.alpha(0, y), px.alpha(px.w - 1, y)});
    return most;
}

TEST(AssetLooks, PigsAndBossesAreNotCutOffAtTheirFrameEdge) {
    const int command[5] = {15, 13, 12, 5, 14};
    std::vector<std::string> names;
    for (int c = 1; c <= 5; ++c) {
        for (const char* kind : {"Ordinary", "Small", "Big"})
            for (int f = 1; f <= 4; ++f)
                names.push_back(std::string("Pig/") + kind + num(c) + "_" + num(f) + ".png");
        for (int f = 1; f <= command[c - 1]; ++f)
            names.push_back("Pig/BossCommand/" + num(c) + "_" + num(f) + ".png");
        names.push_back("Pig/HitFly/Ordinary" + num(c) + ".png");
        names.push_back("Pig/HitFly/Small" + num(c) + ".png");
    }
    for (const auto& name : names) {
        const Pixels px = pixelsOf(name);
        if (px.w > 0) {
            EXPECT_LT(borderAlpha(px), 128) << name << " is cut off at its edge";
        }
    }
}

// The panel's face is light cream; its frame and the face's outline are dark wood and ink.
bool onTheFace(const Pixels& px, int x, int y) {
    const uint8_t* p = px.at(x, y);
    return p[3] == 255 && std::min({p[0], p[1], p[2]}) >= 170;
}

// Every 240 x 50 field (anchor (0, 0.5) at 0.4 W, heights in panel units from the bottom)
// lies on the face with a few units to spare.
TEST(AssetLooks, LoginAndRegistrationFieldsLieInsideTheirPanel) {
    const Pixels bg = pixelsOf("GameLogin/LoginBg.png");
    if (bg.w == 0) return;
    const double h = bg.h;
    const double fieldYs[] = {0.595 * h,    0.455 * h,     0.7 * h,
                              0.7 * h - 75, 0.7 * h - 150, 0.7 * h - 225};
    const int left = static_cast<int>(0.4 * bg.w), right = left + 240 + 6;
    ASSERT_LT(right, bg.w) << "the fields reach past the panel";
    for (const double y : fieldYs)
        for (const int dy : {-25, 0, 25}) {
            const int row = static_cast<int>(h - (y + dy));
            int offFace = 0;
            for (int x = left; x <= right; ++x)
                offFace += !onTheFace(bg, x, row);
            EXPECT_EQ(offFace, 0) << "the field at panel height " << y << " runs into the frame";
        }
}

}  // namespace
}  // namespace assets_check
