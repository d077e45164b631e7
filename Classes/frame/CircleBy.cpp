/*
 * Places a node on a circle by counting updates: starting fixes the angle per frame, and each
 * update multiplies it by a running counter, so calling update twice in a frame would double the
 * speed.
 */
#include "frame/CircleBy.h"

#include <cmath>
#include <numbers>

#include "engine/Director.h"
#include "frame/MyLog.h"

CircleBy* CircleBy::create(float duration, const engine::Vec2& centre, float radius) {
    return engine::createAutoreleased<CircleBy>(duration, centre, radius);
}

bool CircleBy::init(float duration, const engine::Vec2& centre, float radius) {
    if (!initWithDuration(duration)) return false;
    m_centre = centre;
    m_radius = radius;
    return true;
}

void CircleBy::startWithTarget(engine::Node* target) {
    MyLog("in CircleBy::startWithTarget");
    ActionInterval::startWithTarget(target);
    // A duration of 2 seconds at an interval of 1/60 second gives 120 frames, so the step is 2 *
    // pi / 120, about 0.052 radians or 3 degrees.
    double frames = getDuration() / engine::Director::getInstance().getAnimationInterval();
    // A turn of no frames has no steps to spread over: the node stays at the top.
    m_stepAngle = frames > 0 ? static_cast<float>(2 * std::numbers::pi / frames) : 0.0f;
    // Counting from 1 makes the first update leave the top.
    m_counter = 1;
}

void CircleBy::update(float t) {
    (void)t;
    if (!m_target) return;
    float angle = m_stepAngle * static_cast<float>(m_counter);
    m_target->setRotation(engine::radiansToDegrees(angle));
    m_target->setPosition(m_centre +
                          engine::Vec2(m_radius * std::sin(angle), m_radius * std::cos(angle)));
    ++m_counter;
}
