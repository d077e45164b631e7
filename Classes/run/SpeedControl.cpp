/*
 * Passes a speed factor on to the road objects of the run layer, counts seconds once start() is
 * called, and ends three states of the runner after a delay. Each delay has its own one-shot
 * callback, so the three run independently of one another. Neither the layer nor the runner is
 * kept here: both are looked up through GameGlobal at the moment of use.
 */
#include "run/SpeedControl.h"

#include "engine/NodeState.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "road/ClassPig.h"
#include "run/ClassPerson.h"
#include "run/GameScene.h"

SpeedControl* SpeedControl::create() {
    return engine::createAutoreleased<SpeedControl>();
}

bool SpeedControl::init() {
    if (!Node::init()) return false;
    m_runSeconds = 0;
    return true;
}

void SpeedControl::start() {
    MyLog("in SpeedControl::start");
    // The count goes on from the zero set in init(); start() does not reset it.
    schedule(&SpeedControl::countSecond, 1.0f);
    MyLog("in SpeedControl::start end");
}

void SpeedControl::countSecond(float) {
    ++m_runSeconds;
}

void SpeedControl::changeSpeed(float factor) {
    MyLog("in SpeedControl::changeSpeed");
    GameScene* layer = GameGlobal::getInstance()->getGameLayer();
    if (!layer) return;
    // A copy: a road object may leave the road while the factor changes.
    std::vector<engine::Node*> children = layer->getChildren();
    for (engine::Node* child : children) {
        // The cast has no run-time check, so isRoadObject must come first.
        if (ClassPig::isRoadObject(child)) static_cast<ClassPig*>(child)->changeSpeed(factor);
    }
    MyLog("in SpeedControl::changeSpeed end");
}

void SpeedControl::forPersonTimer(float d) {
    scheduleOnce(&SpeedControl::impactOver, d);
}

void SpeedControl::aiPersonTimer(float d) {
    scheduleOnce(&SpeedControl::attackOver, d);
}

void SpeedControl::DizzinessOrDahua(float d) {
    scheduleOnce(&SpeedControl::dizzinessOver, d);
}

void SpeedControl::impactOver(float) {
    // The runner is looked up when the delay ends, not when it is armed; with no runner by then,
    // nothing happens.
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->impact(false);
}

void SpeedControl::attackOver(float) {
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->releaseAttack();
}

void SpeedControl::dizzinessOver(float) {
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->noDizzinessOrDahua();
}

void SpeedControl::describeState(engine::NodeState& state) const {
    state.set("runSeconds", m_runSeconds);
    state.set("impactTimer", isScheduled(&SpeedControl::impactOver));
    state.set("attackTimer", isScheduled(&SpeedControl::attackOver));
    state.set("dizzinessTimer", isScheduled(&SpeedControl::dizzinessOver));
}
