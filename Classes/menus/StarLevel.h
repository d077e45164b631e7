#pragma once
// A row of three star slots, the first `count` of them filled: the stars of a level in the
// picker and of a chapter on the strip. Its origin is the middle star, which sits 20 units
// lower than the outer two. Made by create() and owned by the picture it is added to.

#include "engine/Node.h"

class StarLevel : public engine::Node {
public:
    static constexpr int kSlots = 3;

    // `count` is clamped to 0-3 (more only comes from a damaged stored value).
    static StarLevel* create(int count);
    virtual bool init(int count);
    using engine::Node::init;
    // The dump: stars, the filled slots.
    void describeState(engine::NodeState& state) const override;
};
