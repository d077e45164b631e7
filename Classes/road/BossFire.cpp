/*
 * Runs a flame through growing, burning and withdrawing, each stage arming the next. fireImpact
 * grows a cropped picture, then hands over to showImage and startCheck; fireOver ends the burning
 * and starts fireBack, which shrinks the crop and finishes with moveSelf. The growing and
 * withdrawing stages share m_elapsed, so each resets it to 0 when it ends. Only the burning stage
 * has checkHit armed, which keeps the other two harmless.
 */
#include "road/BossFire.h"

#include <algorithm>

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "road/RoadObjectTools.h"
#include "run/ClassPerson.h"

namespace {
constexpr const char* kFlamePicture = "BossFire/1.png";
constexpr float kLeanPerLane = -5;  // degrees
}  // namespace

BossFire::BossFire(int lane) : ClassPig(0, lane) {}

BossFire* BossFire::create(int lane) {
    return createRoadObject<BossFire>(lane);
}

// Calls Node::init rather than ClassPig::init, so the marker, position and layer that this object
// needs are set here by hand.
bool BossFire::init() {
    MyLog("in BossFire::init");
    engine::Node* layer = RoadObjectTools::gameLayer();
    if (!Node::init() || !layer) return false;
    setUserValue(kRoadObjectMarker);
    // Lane 0 leans 10 degrees, lane 2 stands straight and lane 4 leans -10.
    m_rotation = static_cast<float>(m_roadNum - 2) * kLeanPerLane;
    setRotation(m_rotation);
    setPosition(GameGlobal::getInstance()->getStartPosByRoadNum(m_roadNum));
    layer->addChild(this, 0);
    setScale(1);
    // The fire hangs from the lane's start point by its top centre, and its box is the
    // whole flame's from the start, so that the dump shows where it will burn.
    if (engine::Sprite* probe = engine::Sprite::create(kFlamePicture))
        setContentSize(probe->getContentSize());
    setAnchorPoint({0.5f, 1});
    schedule(&BossFire::fireImpact, kCheckInterval);
    return true;
}

void BossFire::showPart(float fraction) {
    // Each tick replaces the previous crop, so at most one partial flame exists.
    removePart();
    m_partSprite = engine::Sprite::create(kFlamePicture);
    if (!m_partSprite) return;
    engine::Size size = m_partSprite->getContentSize();
    // The rectangle starts at the picture's top edge and only its height changes: 0.15 s into
    // growing shows the upper half. The clamp covers a last tick that overshoots, such as 0.31 /
    // 0.3.
    m_partSprite->setTextureRect(
        engine::Rect(0, 0, size.width, size.height * std::clamp(fraction, 0.0f, 1.0f)));
    m_partSprite->setAnchorPoint({0.5f, 1});
    // Hung from the top edge of the box, so the crop's lower end moves while its top stays put.
    m_partSprite->setPosition(getContentSize().width / 2, getContentSize().height);
    addChild(m_partSprite);
}

void BossFire::removePart() {
    if (!m_partSprite) return;
    m_partSprite->removeFromParentAndCleanup(true);
    m_partSprite = nullptr;
}

void BossFire::fireImpact(float dt) {
    m_elapsed += dt;
    showPart(m_elapsed / m_phase);
    if (m_elapsed < m_phase) return;
    unschedule(&BossFire::fireImpact);
    m_elapsed = 0;
    removePart();
    showImage();
    startCheck();
}

void BossFire::showImage() {
    m_sprite = engine::Sprite::create(kFlamePicture);
    if (!m_sprite) return;
    m_sprite->setAnchorPoint({0.5f, 1});
    setContentSize(m_sprite->getContentSize());
    m_sprite->setPosition(getContentSize().width / 2, getContentSize().height);
    addChild(m_sprite);
    m_sprite->runAction(
        engine::RepeatForever::create(Actions::FrameAnimation("BossFire/%d.png", 3, 0.1f, false)));
}

void BossFire::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
    scheduleOnce(&BossFire::fireOver, kBurnSeconds);
}

// Compares lanes only, not positions, and stays armed, so a runner who enters the lane late in the
// burning is still caught.
void BossFire::checkHit(float) {
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (person && person->m_isAlive && person->roadNum == m_roadNum) person->byFireBurning();
}

void BossFire::fireOver(float) {
    unschedule(&ClassPig::checkHit);
    // Hidden rather than removed: the cropped pictures take its place while the flame withdraws.
    if (m_sprite) m_sprite->setVisible(false);
    schedule(&BossFire::fireBack, kCheckInterval);
}

void BossFire::fireBack(float dt) {
    m_elapsed += dt;
    // The growing formula reversed: 0.1 s into withdrawing, two thirds of the flame remain.
    showPart((m_phase - m_elapsed) / m_phase);
    if (m_elapsed < m_phase) return;
    unschedule(&BossFire::fireBack);
    m_elapsed = 0;
    moveSelf();
}

std::string BossFire::stateName() const {
    // Tested first, because a paused fire still has its phase timer scheduled.
    if (m_isPaused) return "paused";
    if (isScheduled(&BossFire::fireImpact)) return "growing";
    if (isScheduled(&BossFire::fireBack)) return "withdrawing";
    return "burning";
}
