#pragma once
// RoadDebris: scenery that drifts down a lane like a pig (200 units/s) and never touches
// the runner, nor is it smashed by the shock wave. Made by the spawner, one or two a row;
// it adds itself to the run layer (z-order 2), which owns it.

#include "road/ClassPig.h"

class RoadDebris : public ClassPig {
public:
    // kind: the debris picture 1-4 of the run's chapter; lane 0-4. Null when start-up
    // fails.
    static RoadDebris* create(int kind, int lane);

    void initData() override;
    void showImage() override;
    // Debris tests nothing.
    void startCheck() override;

protected:
    friend class ClassPig;  // createRoadObject builds it
    RoadDebris(int kind, int lane);
};
