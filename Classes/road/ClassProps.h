#pragma once
// ClassProps: the bone lying on the road, one per spawned row. It comes down its lane like
// any road object (200 units/s, growing from 0.1 to 1.1) and is eaten when its bounding
// box meets the runner's in the same lane while the runner is alive: the run's bone
// counter and the player's bones (shown on the HUD) each gain 1, an eat effect plays and
// the bone leaves the road. Made by the spawner; it adds itself to the run layer, which
// owns it. Its test runs every 0.01 s on the scheduler; pausing the game freezes it.

#include "road/RoadPickup.h"

class ClassProps : public RoadPickup {
public:
    // kind: the prop picture number ("Props/Props%d.png"; the spawner passes 0, the
    // bone); lane 0-4. Null when start-up fails.
    static ClassProps* create(int kind, int lane);

    void initData() override;
    void showImage() override;
    // The runner reached the bone: counted once, then the eat effect and removal.
    void ateByPerson() override;

protected:
    friend class ClassPig;  // createRoadObject builds it
    ClassProps(int kind, int lane);
};
