#pragma once
// MoveChest: the chest that comes down a lane now and then (at most one awarded per run).
// A runner of its lane that touches it (base hit test) opens the chest award screen and
// the chest leaves the road at once. Made by the spawner at the top of its lane; it adds
// itself to the run layer (z-order 0), which owns it. Its test runs every 0.01 s.

#include "road/ClassFences.h"

class MoveChest : public ClassFences {
public:
    // kind is unused (the spawner passes 0); lane 0-4; start in the run layer's space.
    static MoveChest* create(int kind, int lane, const engine::Vec2& start);

    void initData() override;
    void showImage() override;
    void startCheck() override;
    void checkHit(float dt) override;

    // Opens the chest award screen over the run (it pauses the run while it is open).
    // False when the screen could not be built (no run layer, picture missing).
    static bool openChestAward();

protected:
    friend class ClassPig;  // createRoadObject builds it
    MoveChest(int kind, int lane, const engine::Vec2& start);
};
