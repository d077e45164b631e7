#pragma once
// Bird: the chapter-5 creature. It crosses above the road at height 800 like the other
// creatures (Spiders), carrying a block of ice; above its drop lane it stops for 0.5 s and
// lets the ice fall (0.3 s, 127 units down), which lands exactly on the lane's start point
// and slides down the lane as MoveIce. Like all creatures it keeps flying during a pause.
//
// Made by the spawner (create(side)); it adds itself to the run layer (z-order 0), which
// owns it, and removes itself at the end of its crossing.

#include "road/Spiders.h"

class Bird : public Spiders {
public:
    static constexpr float kFlyHeight = 800;
    static constexpr float kIceFall = 127;  // design units
    static constexpr float kIceFallSeconds = 0.3f;

    // side true: enters from the right; false: from the left. Null when there is no run
    // layer.
    static Bird* create(bool side);

    // The creature's start-up at height 800.
    bool init(bool side) override;
    // The bird "Bird/1.png" (looping "Bird/%d.png" 1-4) and its ice "Bird/Ice1.png" at
    // (-30, -30); entering from the left both are mirrored and the ice is at (30, -30).
    void showImage() override;
    // Stops, lets the ice fall ("Bird/Ice2.png"), flies on 0.5 s later.
    void doSomething() override;
    // The ice has fallen: it hides, and the ice on the road starts at the drop point.
    void overDown();

    engine::Sprite* getIceSprite() const { return m_iceSprite; }

protected:
    friend class Spiders;  // createCreature builds it
    Bird() = default;

private:
    engine::Sprite* m_iceSprite = nullptr;
};
