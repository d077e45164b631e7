#pragma once
// Volcano: the chapter-4 volcano beside the top of the road. Every 2 s (the first time 2 s
// after it is built) it erupts (its three pictures once, 0.1 s each) and throws a lump of
// magma (FlyMagma), which lands at the top of a random lane and flows down it as MoveMagma.
// So lumps leave at 2.3 s, 4.3 s, 6.3 s ... after the volcano is built.
//
// Made once by the run layer when a chapter-4 run is built (create()); it adds itself to
// the run layer (z-order 0), which owns it for the whole run. It carries the road-object
// marker, so the game's pause stops its 2 s timer and its eruption.

#include <string>

#include "road/ClassPig.h"

class Volcano : public ClassPig {
public:
    static constexpr float kSprayInterval = 2.0f;  // seconds between eruptions

    // Null when there is no run layer.
    static Volcano* create();

    // Marker, at (70, 600) on the run layer, its picture, the eruption timer.
    bool init() override;
    // The still "Volcano/1.png".
    void showImage() override;
    // One eruption: the pictures "Volcano/%d.png" 1-3 once, then sprayMagma.
    void startSprayMagma(float dt);
    // Throws one lump of magma.
    void sprayMagma();

    // "erupting", "waiting" or "paused".
    std::string stateName() const override;

protected:
    friend class ClassPig;  // createRoadObject builds it
    Volcano();
};
