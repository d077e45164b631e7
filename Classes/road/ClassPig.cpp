/*
 * Drives a road object from start-up to removal with two processes that run side by side: a
 * repeating hit test and a timed trip down the lane. The numbers read by initData feed the later
 * start-up steps, and setPos hands the object to the run layer. The trip ends in moveSelf, while a
 * hit only stops the test and passes the object to the runner's hitByPig. Subclasses replace
 * single steps and keep the rest.
 */
#include "road/ClassPig.h"

#include <cmath>
#include <cstdlib>

#include "engine/Action.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "road/PigHittedFly.h"
#include "run/ClassPerson.h"
#include "run/GameScene.h"

ClassPig::ClassPig(int kind, int lane) : m_roadNum(lane), m_kind(kind) {}

ClassPig* ClassPig::create(int kind, int lane) {
    return createRoadObject<ClassPig>(kind, lane);
}

bool ClassPig::isRoadObject(const engine::Node* node) {
    return node && node->getUserValue() == kRoadObjectMarker;
}

int ClassPig::runChapter() {
    return GameScene::chapterOf(GameGlobal::getInstance()->m_runLevel);
}

// initData comes before showImage, which needs m_frames, and before impact, which divides by
// m_speed. setPos precedes impact because the move starts from wherever the object stands.
bool ClassPig::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setUserValue(kRoadObjectMarker);
    setScale(kStartScale);
    initData();
    showImage();
    startCheck();
    setPos();
    impact();
    return true;
}

void ClassPig::initData() {
    MyLog("in ClassPig::initData");
    int chapter = runChapter();
    // Chapters use every third row: chapter 1 reads row 1, chapter 2 row 4, chapter 5 row 13.
    PigsProperties row = GameGlobal::getInstance()->getPigsProperties(3 * (chapter - 1) + 1);
    m_damage = row.damage;
    m_frames = row.frameNum;
    // A range below 1 would divide by zero; such a row gives the base speed alone.
    int extra = row.speedRange >= 1 ? engine::Random::nextMod(row.speedRange) : 0;
    m_speed = static_cast<float>(row.speed + extra);
    MyLog("in ClassPig::initData end");
}

void ClassPig::setProperties(Em_MoveDownType type) {
    m_moveDownType = type;
}

void ClassPig::showImage() {
    int chapter = runChapter();
    setMainPicture(engine::Sprite::create(UiTools::StringFormat("Pig/Ordinary%d_1.png", chapter)));
    // Only the chapter is filled in here; the appended %d stays for the frame number, so chapter 3
    // gives "Pig/Ordinary3_%d.png".
    std::string format = UiTools::StringFormat("Pig/Ordinary%d_", chapter) + "%d.png";
    if (engine::ActionInterval* run = Actions::FrameAnimation(format, m_frames, 0.1f, false))
        m_sprite->runAction(engine::RepeatForever::create(run));
}

void ClassPig::startCheck() {
    // The pointer names a virtual method, so a subclass's override is what runs; unscheduling and
    // isChecking must use the same pointer.
    schedule(&ClassPig::checkHit, kCheckInterval);
}

bool ClassPig::isHitPerson() {
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (!person || !person->m_isAlive) return false;
    const engine::Size& own = getContentSize();
    const engine::Size& other = person->getContentSize();
    // Distances lose their fraction before the inclusive comparison: with widths 100 and 80 the
    // limit is 50 + 40 - 30 = 60, so 60.9 still passes and 61 does not.
    int dx = std::abs(static_cast<int>(getPositionX() - person->getPositionX()));
    int dy = std::abs(static_cast<int>(getPositionY() - person->getPositionY()));
    return dx <= own.width / 2 + other.width / 2 - kHitInsetX &&
           dy <= own.height / 2 + other.height / 2 - kHitInsetY && m_roadNum == person->roadNum;
}

void ClassPig::checkHit(float) {
    if (!isHitPerson()) return;
    // Stopped before the runner is told, so one touch is reported once.
    unschedule(&ClassPig::checkHit);
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->hitByPig(this);
}

void ClassPig::setPos() {
    setPosition(GameGlobal::getInstance()->getStartPosByRoadNum(m_roadNum));
    if (GameScene* layer = GameGlobal::getInstance()->getGameLayer())
        layer->addChild(this, GameScene::kRoadObjectZ);
}

void ClassPig::impact() {
    // The time depends on speed alone: 200 gives 3.215 s, even for an object that starts further
    // down and so covers less road. A speed of zero or below gives a trip of no duration.
    float seconds = m_speed > 0 ? kTripHeight / m_speed : 0;
    engine::Vec2 end = GameGlobal::getInstance()->getEndPosByRoadNum(m_roadNum);
    auto* trip = engine::Sequence::create(
        engine::Spawn::create(engine::EaseSineIn::create(engine::MoveTo::create(seconds, end)),
                              engine::ScaleTo::create(seconds, kEndScale)),
        engine::CallFunc::create([this] { moveSelf(); }));
    // The wrapper scales move, growth and the closing moveSelf together, so a later factor change
    // needs no new trip.
    m_moveAction = engine::Speed::create(trip, 1.0f);
    runAction(m_moveAction.get());
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (person && person->m_isImpact) changeSpeed(2);
}

void ClassPig::moveSelf() {
    removeFromParentAndCleanup(true);
}

void ClassPig::pauseMove(float) {
    m_isPaused = true;
    pauseSchedulerAndActions();
    // The running animation belongs to the child sprite, so pausing the object's own actions does
    // not cover it.
    if (m_sprite) m_sprite->pauseSchedulerAndActions();
}

void ClassPig::resumeMove(float) {
    m_isPaused = false;
    resumeSchedulerAndActions();
    if (m_sprite) m_sprite->resumeSchedulerAndActions();
}

void ClassPig::personHit() {
    MyLog("in ClassPig::personHit");
    GameGlobal::playEffect("Music/pighitfly.wav");
    PigHittedFly::create(UiTools::StringFormat("Pig/HitFly/Ordinary%d.png", runChapter()),
                         getPosition());
    // Comes last because it takes the object from its owner; the position was read first.
    moveSelf();
    MyLog("in ClassPig::personHit end");
}

void ClassPig::changeSpeed(float factor) {
    if (m_moveAction) m_moveAction->setSpeed(factor);
}

engine::Sprite* ClassPig::setMainPicture(engine::Sprite* sprite) {
    m_sprite = sprite;
    if (!sprite) return nullptr;
    addChild(sprite);
    setContentSize(sprite->getContentSize());
    sprite->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    return sprite;
}

bool ClassPig::isChecking() const {
    return isScheduled(&ClassPig::checkHit);
}

std::string ClassPig::stateName() const {
    if (m_isPaused) return "paused";
    return isChecking() ? "testing" : "passing";
}

void ClassPig::describeState(engine::NodeState& state) const {
    state.set("class", getTypeName());
    state.set("lane", m_roadNum);
    state.set("kind", m_kind);
    state.set("type", m_moveDownType == Em_MoveDownPig ? "pig" : "other");
    state.set("speed", m_speed);
    state.set("speedFactor", m_moveAction ? m_moveAction->getSpeed() : 0.0f);
    state.set("state", stateName());
}
