/*
 * Gives actions a default life cycle, in which a null m_target means not running, and a Speed
 * wrapper that retains an inner action and passes it scaled time.
 */
#include "engine/Action.h"

#include "engine/IntervalActions.h"

namespace engine {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

void Action::stop() {
    // m_originalTarget stays set, because ActionManager::removeAction looks up the element by it.
    m_target = nullptr;
}

void Action::step(float dt) {
    (void)dt;
}

void Action::update(float t) {
    (void)t;
}

bool Action::isDone() const {
    return true;
}

// ---- Speed --------------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) {
    return createAutoreleased<Speed>(action, speed);
}

bool Speed::init(ActionInterval* action, float speed) {
    if (!action) return false;
    action->retain();
    m_inner = action;
    m_speed = speed;
    return true;
}

Speed::~Speed() {
    if (m_inner) m_inner->release();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void Speed::stop() {
    m_inner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // With a speed of 2, a dt of 0.1 reaches the inner action as 0.2.
    m_inner->step(dt * m_speed);
}

bool Speed::isDone() const {
    return m_inner->isDone();
}

}  // namespace engine
