#pragma once
// FlyStone: a stone the runner threw, flying straight up to where the big boss stood when
// it was thrown (2000 units/s). If the boss is still there on arrival (within 5 units
// horizontally) it loses one blood and the stone bursts; otherwise the stone vanishes.
// Not a road object: it carries no marker, is never paused with the game and keeps its
// speed during a charge. It adds itself to the run layer, which owns it; with no big boss
// registered it removes itself at once.

#include "engine/Node.h"

namespace engine {
class Sprite;
}

class FlyStone : public engine::Node {
public:
    // start: design units in the run layer's space. Null when it cannot be built.
    static FlyStone* create(const engine::Vec2& start);
    using engine::Node::init;
    bool init(const engine::Vec2& start);

    // Arrived at the boss's old position: hit when the boss is still within 5 units.
    void overMove();
    // The hit: the stone picture gives way to the burst, then the stone goes.
    void burst();
    // Removes the stone from its parent, stopping its actions.
    void moveSelf();
    // Class and state ("flying" or "bursting"), for the dump.
    void describeState(engine::NodeState& state) const override;

private:
    engine::Sprite* m_stone = nullptr;
};
