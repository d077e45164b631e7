/*
 * Throws a lump along an arc and swaps it for road magma on landing. init replaces the base
 * start-up whole and schedules no hit test for the flight. The lane drawn there is kept in
 * m_roadNum, which flyOver hands on to the new magma.
 */
#include "road/FlyMagma.h"

#include "engine/CompositeActions.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "road/MoveMagma.h"
#include "road/RoadObjectTools.h"

FlyMagma* FlyMagma::create() {
    return createRoadObject<FlyMagma>();
}

bool FlyMagma::init() {
    engine::Node* layer = RoadObjectTools::gameLayer();
    if (!Node::init() || !layer) return false;
    setUserValue(kRoadObjectMarker);
    setAnchorPoint({0.5f, 0.5f});
    setPosition(75, 650);
    layer->addChild(this, 0);
    setMainPicture(engine::Sprite::create("Volcano/MagmaFly.png"));

    float x = getPositionX();
    float y = getPositionY();
    auto draw = [](int n) { return static_cast<float>(engine::Random::nextMod(n)); };
    engine::BezierConfig arc;
    // Braces evaluate left to right, so x is drawn before y; draws of 10 and 20 put this point at
    // (105, 720).
    arc.controlPoint1 = {x + 20 + draw(30), y + 50 + draw(50)};
    arc.controlPoint2 = {x + 50 + draw(50), y + 100 + draw(50)};
    m_roadNum = engine::Random::nextMod(5);
    arc.endPosition = GameGlobal::getInstance()->getStartPosByRoadNum(m_roadNum);
    runAction(engine::Sequence::create(engine::BezierTo::create(kFlySeconds, arc),
                                       engine::CallFunc::create([this] { flyOver(); })));
    return true;
}

void FlyMagma::flyOver() {
    // Created first, while the lump's position and lane can still be read.
    MoveMagma::create(0, m_roadNum, getPosition());
    moveSelf();
}

std::string FlyMagma::stateName() const {
    return m_isPaused ? "paused" : "flying";
}
