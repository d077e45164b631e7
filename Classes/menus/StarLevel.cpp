/*
 * Draws three empty star slots and lays filled stars over the first ones. The dump works the
 * number of stars out from the child count, so nothing but these pictures may be added as a child.
 */
#include "menus/StarLevel.h"

#include <algorithm>

#include "engine/NodeState.h"
#include "engine/Sprite.h"

StarLevel* StarLevel::create(int count) {
    return engine::createAutoreleased<StarLevel>(count);
}

bool StarLevel::init(int count) {
    if (!Node::init()) return false;
    static const engine::Vec2 slots[kSlots] = {{-40, 20}, {0, 0}, {40, 20}};
    // Empty slots first, so the filled stars lie over them.
    for (const engine::Vec2& at : slots) {
        if (auto* empty = engine::Sprite::create("ChooseLayer/Star2.png")) {
            empty->setPosition(at);
            addChild(empty);
        }
    }
    // Keeps the loop inside the three slots: 5 gives three stars, -1 gives none.
    const int filled = std::clamp(count, 0, kSlots);
    for (int i = 0; i < filled; ++i) {
        if (auto* star = engine::Sprite::create("ChooseLayer/Star1.png")) {
            star->setPosition(slots[i]);
            addChild(star);
        }
    }
    return true;
}

void StarLevel::describeState(engine::NodeState& state) const {
    // The filled stars lie over the three empty slots.
    state.set("stars", static_cast<int>(getChildrenCount()) - kSlots);
}
