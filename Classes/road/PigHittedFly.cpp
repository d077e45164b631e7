/*
 * Sends a spinning picture off the screen as a node of its own. The spin runs on the child sprite
 * and the flight on the node, so neither disturbs the other.
 */
#include "road/PigHittedFly.h"

#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "run/GameScene.h"

PigHittedFly* PigHittedFly::create(const std::string& picture, const engine::Vec2& point) {
    return engine::createAutoreleased<PigHittedFly>(picture, point);
}

bool PigHittedFly::init(const std::string& picture, const engine::Vec2& point) {
    if (!Node::init()) return false;
    GameScene* layer = GameGlobal::getInstance()->getGameLayer();
    // Checked before anything is built, so a failed init leaves nothing on a layer.
    if (!layer) return false;
    setPosition(point);
    engine::Sprite* sprite = engine::Sprite::create(picture);
    sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(kSpinSeconds, 360)));
    addChild(sprite);

    float width = engine::Director::getInstance().getWinSize().width;
    // The lowest random bit picks the side: odd leaves 200 units beyond the right edge, even 200
    // beyond the left.
    float x = (engine::Random::next() & 1) ? width + 200 : -200;
    float y = point.y + 100 + static_cast<float>(engine::Random::nextMod(300));
    runAction(engine::Sequence::create(engine::MoveTo::create(kFlySeconds, {x, y}),
                                       engine::RemoveSelf::create()));
    layer->addChild(this, 0);
    return true;
}

void PigHittedFly::describeState(engine::NodeState& state) const {
    state.set("class", "PigHittedFly");
    state.set("state", "flying");
}
