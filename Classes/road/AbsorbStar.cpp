/*
 * Drives a thrown star through three stages: falling, holding and moving on. startCheck arms
 * checkHit, which on reaching the runner's height disarms itself, pauses the star's trip and
 * schedules absorbPerson. That in turn resumes the trip and moves the runner.
 */
#include "road/AbsorbStar.h"

#include "engine/ActionManager.h"
#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "road/RoadObjectTools.h"
#include "run/ClassPerson.h"

namespace {
constexpr float kHoldSeconds = 0.5f;
}

AbsorbStar::AbsorbStar(int lane, const engine::Vec2& start) : ClassFences(0, lane, start) {}

AbsorbStar* AbsorbStar::create(int lane, const engine::Vec2& start) {
    return createRoadObject<AbsorbStar>(lane, start);
}

void AbsorbStar::showImage() {
    m_sprite = engine::Sprite::create("AbsorbStar/1.png");
    setMainPicture(m_sprite);
}

void AbsorbStar::startCheck() {
    // The pointer names the base method, but it is virtual, so the override below runs.
    // Unscheduling uses the same pointer.
    schedule(&ClassPig::checkHit, kCheckInterval);
}

// No hit test: the star acts on the runner's row, whatever lane the runner is in.
void AbsorbStar::checkHit(float dt) {
    (void)dt;
    const ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (!person || getPositionY() > person->getPositionY()) return;
    MyLog("in AbsorbStar::checkHit");
    unschedule(&ClassPig::checkHit);
    m_sprite->runAction(engine::RepeatForever::create(
        Actions::FrameAnimation("AbsorbStar/%d.png", 2, 0.1f, false)));
    // Only the star's own actions (its trip) stop: its picture keeps sparkling and its
    // timers run, the hold among them.
    engine::Director::getInstance().getActionManager()->pauseTarget(this);
    // This timer must keep running during the hold, as only absorbPerson resumes the trip.
    scheduleOnce(&AbsorbStar::absorbPerson, kHoldSeconds);
    MyLog("in AbsorbStar::checkHit end");
}

void AbsorbStar::absorbPerson(float dt) {
    (void)dt;
    MyLog("in AbsorbStar::absorbPerson");
    // Resumed before the runner is looked up, so the star moves on even without one.
    engine::Director::getInstance().getActionManager()->resumeTarget(this);
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (!person) return;
    // With the star in lane 3 and the runner in lane 1, rightMove is asked for once, not twice; in
    // equal lanes nothing happens.
    if (m_roadNum > person->roadNum)
        person->rightMove();
    else if (m_roadNum < person->roadNum)
        person->lefeMove();
    MyLog("in AbsorbStar::absorbPerson end");
}

std::string AbsorbStar::stateName() const {
    if (isScheduled(&AbsorbStar::absorbPerson)) return "holding";
    return ClassPig::stateName();
}
