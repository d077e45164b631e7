#pragma once
// FlyMagma: a lump of magma the volcano threw. From (75, 650) it flies for 1.0 s along a
// cubic Bézier arc (two randomly drawn control points above it) to the start point of a
// random lane, where it turns into magma on the road (MoveMagma) and removes itself.
//
// Made by the volcano (create()); it adds itself to the run layer (z-order 0), which owns
// it. It carries the road-object marker, so the game's pause holds it in the air. Its
// lane is the base's m_roadNum.

#include <string>

#include "road/Volcano.h"

class FlyMagma : public Volcano {
public:
    static constexpr float kFlySeconds = 1.0f;

    // Null when there is no run layer.
    static FlyMagma* create();

    // Marker, at (75, 650) on the run layer, its picture; draws the arc and the lane (in
    // this order: four random numbers for the control points, then the lane) and flies.
    bool init() override;
    // Landed: magma in the lane, from where the lump is; the lump goes.
    void flyOver();

    std::string stateName() const override;

protected:
    friend class ClassPig;  // createRoadObject builds it
    FlyMagma() = default;
};
