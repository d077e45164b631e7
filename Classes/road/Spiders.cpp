/*
 * Moves a creature across the screen with one long action while a timer watches for the drop
 * point. When the creature passes it, the timer ends and doSomething pauses the actions, makes the
 * drop and schedules resumeMove. Subclasses reuse this path and replace the picture, the drop or
 * the height.
 */
#include "road/Spiders.h"

#include "engine/ActionManager.h"
#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "road/Cobwebs.h"
#include "road/RoadObjectTools.h"

namespace {
constexpr float kCheckInterval = 0.01f;  // seconds
constexpr float kFrameSeconds = 0.1f;

float screenWidth() {
    return engine::Director::getInstance().getWinSize().width;
}
}  // namespace

Spiders* Spiders::create(bool side) {
    return createCreature<Spiders>(side);
}

bool Spiders::init(bool side) {
    return initAt(side, kWalkHeight);
}

bool Spiders::initAt(bool side, float y) {
    MyLog("in Spiders::init");
    engine::Node* layer = RoadObjectTools::gameLayer();
    if (!Node::init() || !layer) return false;
    m_side = side;
    setPosition(side ? screenWidth() + kOutside : -kOutside, y);
    layer->addChild(this, 0);
    showImage();
    // The drop point has to be drawn before the timer starts, because check compares against it.
    getDoPos();
    startCheck();
    doAction();
    return true;
}

void Spiders::showLoopingPicture(const std::string& first, const std::string& format, int n,
                                 bool mirrored) {
    m_sprite = engine::Sprite::create(first);
    if (!m_sprite) return;
    m_sprite->setFlipX(mirrored);
    addChild(m_sprite);
    setContentSize(m_sprite->getContentSize());
    setAnchorPoint({0.5f, 0.5f});
    // The node takes the sprite's size, so half of that size centres the sprite in it.
    m_sprite->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    if (engine::ActionInterval* loop = Actions::FrameAnimation(format, n, kFrameSeconds, false))
        m_sprite->runAction(engine::RepeatForever::create(loop));
}

void Spiders::showImage() {
    // The picture is mirrored for a walk from left to right.
    showLoopingPicture("Spider/1.png", "Spider/%d.png", 4, !m_side);
}

void Spiders::getDoPos() {
    m_doRoadNum = engine::Random::nextMod(5);
    m_doPos = GameGlobal::getInstance()->getStartPosByRoadNum(m_doRoadNum);
}

void Spiders::startCheck() {
    schedule(&Spiders::check, kCheckInterval);
}

void Spiders::check(float) {
    float x = getPositionX();
    // From the right the creature waits until x falls to the drop point, from the left until x
    // rises to it. At 300 units/s a 0.01 s tick covers about 3 units, so it stops at the point or
    // slightly past it.
    if (m_side ? x > m_doPos.x : x < m_doPos.x) return;
    // Ends the test before the drop, so one crossing makes one drop.
    unschedule(&Spiders::check);
    m_hasDropped = true;
    doSomething();
}

void Spiders::doAction() {
    // The path includes the margin on both sides: a 640 wide screen gives 640 + 200 = 840 units,
    // walked in 2.8 s.
    float distance = screenWidth() + 2 * kOutside;
    runAction(engine::Sequence::create(
        engine::MoveBy::create(distance / kWalkSpeed, {m_side ? -distance : distance, 0}),
        engine::RemoveSelf::create()));
}

void Spiders::doSomething() {
    dropAndWait<Cobwebs>();
}

// Only the actions stop: the creature's own timer (resumeMove) must still run.
void Spiders::pauseMove(float) {
    m_isStopped = true;
    engine::ActionManager* actions = engine::Director::getInstance().getActionManager();
    actions->pauseTarget(this);
    // The sprite's loop is a separate action target, so pausing the creature alone would leave its
    // legs moving.
    if (m_sprite) actions->pauseTarget(m_sprite);
}

void Spiders::resumeMove(float) {
    m_isStopped = false;
    engine::ActionManager* actions = engine::Director::getInstance().getActionManager();
    actions->resumeTarget(this);
    if (m_sprite) actions->resumeTarget(m_sprite);
}

void Spiders::describeState(engine::NodeState& state) const {
    state.set("class", getTypeName());
    state.set("side", m_side ? "right" : "left");
    state.set("lane", m_doRoadNum);
    // During the stop m_hasDropped is already true, so m_isStopped has to be tested first.
    state.set("state", m_isStopped ? "dropping" : (m_hasDropped ? "leaving" : "entering"));
}
