#pragma once
// PigHittedFly: the picture of a smashed pig (or small boss) flying off the road. It
// spins (360 degrees every 0.5 s), flies in 2 s to a random side of the screen, 100 to
// 399 design units higher than where it started, and removes itself. Not a road object:
// the game's pause does not stop it. Made by create(picture, point); it adds itself to the
// run layer at z-order 0 and the caller keeps nothing.

#include <string>

#include "engine/Node.h"

class PigHittedFly : public engine::Node {
public:
    static constexpr float kFlySeconds = 2.0f;
    static constexpr float kSpinSeconds = 0.5f;

    // Null when no run layer is registered.
    static PigHittedFly* create(const std::string& picture, const engine::Vec2& point);
    bool init(const std::string& picture, const engine::Vec2& point);
    using engine::Node::init;

    void describeState(engine::NodeState& state) const override;
};
