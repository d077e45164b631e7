#pragma once
// The game's cast, drawn with cairo paths so every picture of a figure (run frames, menu
// previews, the title page, player heads) is the same character: the runner (a plucky dog in
// a red scarf, seen from behind while it runs up the road, or from the front) and the pigs of
// the five chapters at their three ranks. Functions draw into a caller's cairo context,
// centred on (cx, cy) at the given scale, where scale 1 is the ordinary run size.

#include "Paint.h"

namespace assetgen {

// Chapter looks: 1 forest, 2 swamp, 3 desert, 4 volcano, 5 snowfield.
struct ChapterLook {
    Rgb sky1, sky2;    // top and horizon of the sky
    Rgb ground;        // the terrain beside the road
    Rgb accent;        // the chapter's signature colour (buttons, map)
    Rgb pigSkin;       // ordinary pig skin
    const char* name;  // caption of the chapter
};
const ChapterLook& chapterLook(int chapter);

enum class PigRank { Ordinary, SmallBoss, BigBoss };

struct DogPose {
    double phase = 0;       // run cycle, radians
    double lean = 0;        // body tilt, degrees
    bool charging = false;  // ears back, scarf straight
    bool dizzy = false;     // wobbling head
};

// Runner from behind, about 96 x 120 at scale 1, feet at cy + 55.
void drawDogBack(cairo_t* cr, double cx, double cy, double scale, const DogPose& pose);
// Runner facing the viewer (menus, title, death). mood: 0 happy, 1 knocked out.
void drawDogFront(cairo_t* cr, double cx, double cy, double scale, int mood, double phase = 0);

struct PigPose {
    double phase = 0;  // run cycle, radians
    bool knockedOut = false;
    double roar = 0;  // 0..1, mouth and arms of the big boss's command
};
// A pig of the chapter at the rank. Ordinary pig about 90 x 86 at scale 1.
void drawPig(cairo_t* cr, int chapter, PigRank rank, double cx, double cy, double scale,
             const PigPose& pose);
// The big boss's command at time t (0..1): it rises to a roar and settles, its chapter's omen
// (leaves, bubbles, sand, embers, frost) round it; same place and scale as drawPig's.
void drawBossCommand(cairo_t* cr, int chapter, double cx, double cy, double scale, double t);

}  // namespace assetgen
