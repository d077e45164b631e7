#pragma once
// MoveMagma: magma on the road (chapter 4), where a lump the volcano threw has landed. It comes
// down its lane from where it was dropped like any placed obstacle (200 units/s, growing from 0.1
// to 1.1; paused at once when dropped during a pause); a runner of its lane that it touches (base
// hit test) is held by it (Em_AttackMagma, ClassPerson::attackByMonster) and the drop leaves the
// road at once. Made by a flying lump (FlyMagma); it adds itself to the run layer (z-order 0),
// which owns it. Its test runs every 0.01 s.

#include "road/HoldingDrop.h"

class MoveMagma : public HoldingDrop {
public:
    // kind is 0; lane 0-4; start in the run layer's space. Null when start-up fails.
    // Holds with Em_AttackMagma; its picture: "Volcano/MagmaMove.png" (still).
    static MoveMagma* create(int kind, int lane, const engine::Vec2& start);

protected:
    friend class ClassPig;  // createRoadObject builds it
    MoveMagma(int kind, int lane, const engine::Vec2& start);
};
