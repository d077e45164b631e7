#pragma once
// SandMonster: the sand monster (chapter 3), a Spiders creature that crosses the top of the road
// and drops sand (MoveSand) into a random lane. Made by the spawner (create(side)); it adds itself
// to the run layer, which owns it, and removes itself at the end of its crossing.

#include "road/Spiders.h"

class SandMonster : public Spiders {
public:
    // side true: enters from the right; false: from the left. Null when there is no run
    // layer.
    static SandMonster* create(bool side);

    // "SandMonster/1.png" looping "SandMonster/%d.png" 1-2.
    void showImage() override;
    // Stops for 0.5 s and drops MoveSand into the drop lane.
    void doSomething() override;

protected:
    friend class Spiders;  // createCreature builds it
    SandMonster() = default;
};
