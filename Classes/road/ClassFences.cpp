/*
 * Puts an obstacle on the road at a start point given by its maker and lets it hit the runner
 * once. It builds on the ClassPig start-up, replacing the data, picture, placement and hit test.
 * AbsorbStar and ClassBianBian derive from it and reuse init and setPos.
 */
#include "road/ClassFences.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "road/RoadObjectTools.h"
#include "run/ClassPerson.h"
#include "run/GameInterface.h"

ClassFences::ClassFences(int kind, int lane, const engine::Vec2& start)
    : ClassPig(kind, lane), m_startPos(start) {}

ClassFences* ClassFences::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<ClassFences>(kind, lane, start);
}

bool ClassFences::init() {
    MyLog("in ClassFences::init");
    if (!ClassPig::init()) return false;
    // An obstacle dropped while the game is paused waits for the game like everything else.
    GameInterface* hud = GameGlobal::getInstance()->getGameInterface();
    // Comes after the base start-up, so that there is already something to pause.
    if (hud && hud->m_isPause) pauseMove(0);
    MyLog("in ClassFences::init end");
    return true;
}

void ClassFences::initData() {
    m_speed = 200;
    m_damage = 1;
}

void ClassFences::showImage() {
    m_sprite = engine::Sprite::create("SomeRes/Fences.png");
    setMainPicture(m_sprite);
}

void ClassFences::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void ClassFences::checkHit(float dt) {
    (void)dt;
    if (!isHitPerson()) return;
    // Disarmed before the runner reacts, so one fence costs one hit at most.
    unschedule(&ClassPig::checkHit);
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->hitByPig(this);
    if (m_sprite) m_sprite->setRotation(90);
}

// Uses the stored start point as it is, so it must be in the run layer's space.
void ClassFences::setPos() {
    setPosition(m_startPos);
    if (engine::Node* layer = RoadObjectTools::gameLayer()) layer->addChild(this, 0);
}

void ClassFences::personHit() {}

std::string ClassFences::stateName() const {
    // The 90 degree turn made in checkHit doubles as the record of the hit; changing that angle
    // means changing it here too.
    if (m_sprite && m_sprite->getRotation() == 90) return "knockedOver";
    return ClassPig::stateName();
}
