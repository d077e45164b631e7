#pragma once
// RoadPickup: the base of the road objects the runner picks up (the bone, the throwing
// stone). It tests every 0.01 s whether its bounding box meets the runner's (no inset,
// same lane, runner alive); on the first touch it stops testing and ateByPerson() gives
// what the subclass gives, after leaveRoadEaten() has played the eat effect that takes it
// off the road. Made by the spawner; it adds itself to the run layer, which owns it.

#include "road/ClassPig.h"

class RoadPickup : public ClassPig {
public:
    void startCheck() override;
    // Bounding boxes intersect (no inset), same lane, runner alive.
    bool isHitPerson() override;
    // On a touch: ateByPerson().
    void checkHit(float dt) override;
    // "eaten" from the pickup until the eat effect ends, else the base states.
    std::string stateName() const override;

    // The runner reached the object: what the subclass gives, once.
    virtual void ateByPerson() = 0;

protected:
    RoadPickup(int kind, int lane);

    // Stops the hit test and plays the eat effect, which removes the object.
    void leaveRoadEaten();
};
