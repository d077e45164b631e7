/*
 * Actions that do all their work in a single step: ActionInstant::step calls update(1) once, and
 * the subclasses apply their effect to m_target there. Starting the action again clears m_done, so
 * the same object can be run repeatedly.
 */
#include "engine/InstantActions.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    if (m_done) return;
    // Set before update, so a callback that leads back into step does not fire the effect twice.
    m_done = true;
    update(1);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    // Calling an empty std::function throws, so it is refused here and update can call m_function
    // without a test.
    if (!function) return false;
    m_function = std::move(function);
    return true;
}

void CallFunc::update(float t) {
    (void)t;
    if (!m_target) return;
    // Keep this action alive while the call-back runs: it may stop the node's actions.
    RefPtr<CallFunc> self(this);
    m_function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createAutoreleased<CallFuncN>(std::move(function));
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    if (!function) return false;
    m_function = std::move(function);
    return true;
}

void CallFuncN::update(float t) {
    (void)t;
    if (!m_target) return;
    RefPtr<CallFuncN> self(this);
    // The callback may remove the node from its parent; this reference keeps it valid until the
    // callback returns.
    RefPtr<Node> node(m_target);
    m_function(node.get());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createAutoreleased<RemoveSelf>(cleanup);
}

bool RemoveSelf::init(bool cleanup) {
    m_cleanup = cleanup;
    return true;
}

void RemoveSelf::update(float t) {
    (void)t;
    // Removal may release the node and this action with it, so no member should be used after this
    // call.
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

Place* Place::create(const Vec2& position) {
    return createAutoreleased<Place>(position);
}

bool Place::init(const Vec2& position) {
    m_position = position;
    return true;
}

void Place::update(float t) {
    (void)t;
    if (m_target) m_target->setPosition(m_position);
}

Show* Show::create() {
    return createAutoreleased<Show>();
}

void Show::update(float t) {
    (void)t;
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() {
    return createAutoreleased<Hide>();
}

void Hide::update(float t) {
    (void)t;
    if (m_target) m_target->setVisible(false);
}

}  // namespace engine
