#include "road/HitWaves.h"

#include <algorithm>
#include <vector>

#include "engine/CompositeActions.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "road/ClassPig.h"
#include "road/RoadObjectTools.h"

namespace {
constexpr float kWaveSpeed = 1000;  // design units per second
constexpr float kEndScale = 0.5f;
constexpr float kCheckInterval = 0.01f;  // seconds between smashing ticks
}  // namespace

HitWaves* HitWaves::create(const engine::Vec2& start) {
    return engine::createAutoreleased<HitWaves>(start);
}

bool HitWaves::init(const engine::Vec2& start) {
    MyLog("in HitWaves::init");
    engine::Node* layer = RoadObjectTools::gameLayer();
    if (!Node::init() || !layer) return false;
    setPosition(start);
    layer->addChild(this, 0);
    m_sprite = engine::Sprite::create("SomeRes/HitWave.png");
    m_sprite->setAnchorPoint({0.5f, 1});
    addChild(m_sprite);
    setContentSize(m_sprite->getContentSize());
    // The wave's box is its picture's: the picture hangs from the wave's position by its
    // top centre, so the wave is anchored the same way and the picture fills its content.
    setAnchorPoint({0.5f, 1});
    m_sprite->setPosition(getContentSize().width * 0.5f, getContentSize().height);
    schedule(&HitWaves::checkHit, kCheckInterval);

    engine::Vec2 target = GameGlobal::getInstance()->getStartPosByRoadNum(2);
    float seconds = std::max(0.0f, (target.y - start.y) / kWaveSpeed);
    runAction(engine::Sequence::create(
        engine::Spawn::create(engine::EaseSineOut::create(engine::MoveTo::create(seconds, target)),
                              engine::ScaleTo::create(seconds, kEndScale)),
        engine::RemoveSelf::create()));
    MyLog("in HitWaves::init end");
    return true;
}

void HitWaves::checkHit(float dt) {
    (void)dt;
    engine::Node* layer = RoadObjectTools::gameLayer();
    if (!layer) return;
    engine::Rect box = boundingBox();
    // Smashing a pig removes it from the layer, so walk a copy of the children.
    std::vector<engine::RefPtr<engine::Node>> children(layer->getChildren().begin(),
                                                       layer->getChildren().end());
    for (const auto& child : children) {
        if (child->getUserValue() != ClassPig::kRoadObjectMarker) continue;
        auto* object = dynamic_cast<ClassPig*>(child.get());
        if (!object || object->m_moveDownType != Em_MoveDownPig) continue;
        if (object->getParent() == layer && object->boundingBox().intersectsRect(box))
            object->personHit();
    }
}

void HitWaves::describeState(engine::NodeState& state) const {
    state.set("class", getTypeName());
    state.set("state", "smashing");
}
