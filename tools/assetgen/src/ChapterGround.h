#pragma once
// The ground of each chapter's background: the bed the road lies on (it shows through the
// road's translucent surface and tints it) and the props along both sides of the road. Both
// draw into a full-screen background picture (540 x 1067, centred on the 480 x 900 window).

#include "Paint.h"

namespace assetgen {

constexpr int kFullW = 540, kFullH = 1067;  // covers every common phone shape
constexpr double kDesignH = 900;
constexpr double kLaneTopY = 643;

// Design y (up, window bottom 0) to a full-screen picture's row.
inline double fullRow(double designY) {
    return kFullH / 2.0 + (kDesignH / 2 - designY);
}
// x of a lane edge (0..5; 0 and 5 are the road's edges) at design height y.
inline double roadX(double laneEdge, double designY) {
    const double spread = 110 - 70 * designY / kLaneTopY;
    return kFullW / 2.0 + (laneEdge - 2.5) * spread;
}

// A pine tree standing on baseRow, h tall, with snow on its boughs when asked.
void pine(cairo_t* cr, double x, double baseRow, double h, Rgb leaf, bool snow);
void drawRoadBed(cairo_t* cr, int chapter, Rand& rnd);
void drawSideProps(cairo_t* cr, int chapter, Rand& rnd);

}  // namespace assetgen
