/*
 * Erupts on a repeating timer: each tick plays the frames on the picture, and the callback at
 * their end throws a FlyMagma. It uses its own init, at a fixed place and without a hit test.
 */
#include "road/Volcano.h"

#include "engine/CompositeActions.h"
#include "engine/InstantActions.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/MyLog.h"
#include "road/FlyMagma.h"
#include "road/RoadObjectTools.h"

namespace {
constexpr int kEruptionTag = 1;  // the eruption's action on the picture
}

Volcano::Volcano() : ClassPig(0, 0) {}

Volcano* Volcano::create() {
    return createRoadObject<Volcano>();
}

bool Volcano::init() {
    MyLog("in Volcano::init");
    engine::Node* layer = RoadObjectTools::gameLayer();
    if (!Node::init() || !layer) return false;
    setUserValue(kRoadObjectMarker);
    setAnchorPoint({0.5f, 0.5f});
    setPosition(70, 600);
    layer->addChild(this, 0);
    showImage();
    // The timer starts after showImage, so the picture is there for the first eruption.
    schedule(&Volcano::startSprayMagma, kSprayInterval);
    return true;
}

void Volcano::showImage() {
    setMainPicture(engine::Sprite::create("Volcano/1.png"));
}

void Volcano::startSprayMagma(float) {
    if (!m_sprite) return;
    engine::Action* eruption =
        engine::Sequence::create(Actions::FrameAnimation("Volcano/%d.png", 3, 0.1f, false),
                                 engine::CallFunc::create([this] { sprayMagma(); }));
    // The tag lets stateName find a running eruption. The frames last 0.3 s of the 2 s interval,
    // so one eruption ends before the next begins.
    eruption->setTag(kEruptionTag);
    m_sprite->runAction(eruption);
}

void Volcano::sprayMagma() {
    FlyMagma::create();
}

std::string Volcano::stateName() const {
    if (m_isPaused) return "paused";
    return m_sprite && m_sprite->getActionByTag(kEruptionTag) ? "erupting" : "waiting";
}
