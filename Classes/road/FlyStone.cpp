/*
 * Flies a thrown stone to a point fixed at launch and settles hit or miss only on arrival. init
 * queues the flight and then overMove, which either takes blood and bursts or removes the stone;
 * both paths end in moveSelf.
 */
#include "road/FlyStone.h"

#include <algorithm>
#include <cmath>

#include "engine/CompositeActions.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "road/BigBoss.h"
#include "road/RoadObjectTools.h"

namespace {

constexpr float kStoneSpeed = 2000;  // design units per second
constexpr float kHitTolerance = 5;   // design units, horizontally

BigBoss* bossNode() {
    return GameGlobal::getInstance()->getBoss();
}

}  // namespace

FlyStone* FlyStone::create(const engine::Vec2& start) {
    return engine::createAutoreleased<FlyStone>(start);
}

bool FlyStone::init(const engine::Vec2& start) {
    MyLog("in FlyStone::init");
    engine::Node* layer = RoadObjectTools::gameLayer();
    BigBoss* boss = bossNode();
    // Checked before addChild, so a failed start leaves nothing on the run layer.
    if (!Node::init() || !layer || !boss) return false;
    setPosition(start);
    layer->addChild(this, 0);
    m_stone = engine::Sprite::create("FlyStone/stone.png");
    addChild(m_stone);
    engine::Vec2 target = boss->getPosition();
    // Only the height sets the time: a boss 500 units above gives 500 / 2000 = 0.25 s, whatever
    // the sideways distance. A boss below the start gives 0, not a negative duration.
    float seconds = std::max(0.0f, (target.y - start.y) / kStoneSpeed);
    runAction(engine::Sequence::create(engine::MoveTo::create(seconds, target),
                                       engine::CallFunc::create([this] { overMove(); })));
    MyLog("in FlyStone::init end");
    return true;
}

void FlyStone::overMove() {
    BigBoss* boss = bossNode();
    // The boss is looked up again because it may have gone or moved during the flight; exactly 5
    // units off is a miss.
    if (boss && std::abs(getPositionX() - boss->getPositionX()) < kHitTolerance) {
        boss->buckleBlood(1);
        burst();
    } else {
        moveSelf();
    }
}

void FlyStone::burst() {
    // Hiding the picture also switches describeState to "bursting".
    m_stone->setVisible(false);
    engine::Sprite* burst = engine::Sprite::create("FlyStone/1.png");
    addChild(burst);
    burst->runAction(
        engine::Sequence::create(Actions::FrameAnimation("FlyStone/%d.png", 3, 0.1f, false),
                                 engine::CallFunc::create([this] { moveSelf(); })));
}

void FlyStone::moveSelf() {
    removeFromParentAndCleanup(true);
}

void FlyStone::describeState(engine::NodeState& state) const {
    state.set("class", getTypeName());
    state.set("state", m_stone && m_stone->isVisible() ? "flying" : "bursting");
}
