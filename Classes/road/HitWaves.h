#pragma once
// HitWaves: the shock wave released where a charge ends. It flies up to the top of the
// centre lane at 1000 units/s while shrinking to half size, and every 0.01 s smashes the
// pigs and small bosses (road objects of type Em_MoveDownPig) whose bounding box meets
// its own, in any lane; debris, pickups and obstacles are left alone. Made by the runner;
// it adds itself to the run layer (z-order 0), which owns it, and removes itself at the
// end of its flight.

#include "engine/Node.h"

namespace engine {
class Sprite;
}

class HitWaves : public engine::Node {
public:
    // start: the runner's position, design units in the run layer's space.
    static HitWaves* create(const engine::Vec2& start);
    using engine::Node::init;
    bool init(const engine::Vec2& start);

    // One smashing tick.
    void checkHit(float dt);
    // Class and state ("smashing"), for the dump.
    void describeState(engine::NodeState& state) const override;

private:
    engine::Sprite* m_sprite = nullptr;
};
