/*
 * Actions that spread a change over time: step turns elapsed seconds into a fraction t from 0 to
 * 1, and update(t) sets the target's property from it. Start values are read in startWithTarget,
 * not at creation, so an action begins from whatever state the node has by then. Each update works
 * from the start value and not from the previous frame, so rounding errors do not pile up.
 * Subclasses must call the base startWithTarget first, since their own end values are worked out
 * from what it stores.
 */
#include "engine/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/Scheduler.h"

namespace engine {

namespace {

float lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

}  // namespace

// ---- ActionInterval -----------------------------------------------------------------

bool ActionInterval::initWithDuration(float seconds) {
    // Not finite or not positive: ends on the first step.
    m_duration = (std::isfinite(seconds) && seconds > 0) ? seconds : 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_done = false;
}

// With a duration of 2, a step of 0.5 gives t = 0.25. The last update gets exactly 1 however far
// the time overshoots, and the excess is not handed on.
void ActionInterval::step(float dt) {
    if (m_done) return;
    // A negative step adds nothing, so the action cannot run backwards.
    m_elapsed += std::max(0.0f, dt);
    float t = 1;
    // The tolerance lets an action finish when summed frame times fall a hair short of the
    // duration, instead of needing one more frame. A zero duration skips the division and finishes
    // at once.
    if (m_duration > 0 && m_elapsed + Scheduler::kTolerance < m_duration)
        t = static_cast<float>(m_elapsed / m_duration);
    else
        m_done = true;
    update(t);
}

bool ActionInterval::isDone() const {
    return m_done;
}

// ---- moves --------------------------------------------------------------------------

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    return createAutoreleased<MoveBy>(seconds, delta);
}

bool MoveBy::init(float seconds, const Vec2& delta) {
    m_delta = delta;
    return initWithDuration(seconds);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// Writes the whole position, so of two moves running on one node the later update wins; they do
// not add up.
void MoveBy::update(float t) {
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    return createAutoreleased<MoveTo>(seconds, position);
}

bool MoveTo::init(float seconds, const Vec2& position) {
    m_end = position;
    return initWithDuration(seconds);
}

// The delta depends on where the node stands now and is worked out afresh at each start: from (10,
// 0) to (110, 0) it is (100, 0).
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    m_delta = m_end - m_start;
}

// ---- scales -------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float seconds, float scale) {
    return createAutoreleased<ScaleTo>(seconds, scale, scale);
}

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(seconds, scaleX, scaleY);
}

bool ScaleTo::init(float seconds, float scaleX, float scaleY) {
    m_endX = scaleX;
    m_endY = scaleY;
    return initWithDuration(seconds);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(lerp(m_startX, m_endX, t));
    m_target->setScaleY(lerp(m_startY, m_endY, t));
}

ScaleBy* ScaleBy::create(float seconds, float scale) {
    return createAutoreleased<ScaleBy>(seconds, scale, scale);
}

ScaleBy* ScaleBy::create(float seconds, float scaleX, float scaleY) {
    return createAutoreleased<ScaleBy>(seconds, scaleX, scaleY);
}

bool ScaleBy::init(float seconds, float scaleX, float scaleY) {
    m_byX = scaleX;
    m_byY = scaleY;
    return initWithDuration(seconds);
}

// The factors stay in m_byX and m_byY, and the end values follow from the current scale: 2 with
// factor 1.5 ends at 3. A second run multiplies again and ends at 4.5.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_byX;
    m_endY = m_startY * m_byY;
}

// ---- rotations ----------------------------------------------------------------------

RotateTo* RotateTo::create(float seconds, float degrees) {
    return createAutoreleased<RotateTo>(seconds, degrees);
}

bool RotateTo::init(float seconds, float degrees) {
    m_end = degrees;
    return initWithDuration(seconds);
}

// Turns the shorter way round. From 350 to 10 the raw difference is -340, which becomes +20, so
// the node ends at 370, the same heading as 10.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops full turns first, so a node at 725 continues from 5, which looks the same.
    m_start = std::fmod(target->getRotation(), 360.0f);
    float delta = std::fmod(m_end - m_start, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    m_delta = delta;
}

void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    return createAutoreleased<RotateBy>(seconds, degrees);
}

bool RotateBy::init(float seconds, float degrees) {
    // Kept as given, without folding into half a turn: 720 means two full turns.
    m_delta = degrees;
    return initWithDuration(seconds);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

// ---- Bézier -------------------------------------------------------------------------

namespace {

// Cubic Bézier on one axis. The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and
// 1/8, so points 0, 0, 100, 100 give 50.
float cubic(float p0, float p1, float p2, float p3, float t) {
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

BezierBy* BezierBy::create(float seconds, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(seconds, config);
}

bool BezierBy::init(float seconds, const BezierConfig& config) {
    m_config = config;
    return initWithDuration(seconds);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// The control points are offsets from the start position, which is why the first point of the
// curve is 0 on both axes.
void BezierBy::update(float t) {
    if (!m_target) return;
    const float x =
        cubic(0, m_config.controlPoint1.x, m_config.controlPoint2.x, m_config.endPosition.x, t);
    const float y =
        cubic(0, m_config.controlPoint1.y, m_config.controlPoint2.y, m_config.endPosition.y, t);
    m_target->setPosition(m_start + Vec2(x, y));
}

BezierTo* BezierTo::create(float seconds, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(seconds, config);
}

bool BezierTo::init(float seconds, const BezierConfig& config) {
    // The absolute points are kept apart from m_config, which each start overwrites with offsets;
    // a later run from another place still reaches the same end.
    m_absolute = config;
    return initWithDuration(seconds);
}

// Needs m_start from the base call. Starting at (100, 100), an end of (300, 100) becomes the
// offset (200, 0).
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    m_config.controlPoint1 = m_absolute.controlPoint1 - m_start;
    m_config.controlPoint2 = m_absolute.controlPoint2 - m_start;
    m_config.endPosition = m_absolute.endPosition - m_start;
}

// ---- fades and delay ----------------------------------------------------------------

FadeTo* FadeTo::create(float seconds, std::uint8_t opacity) {
    return createAutoreleased<FadeTo>(seconds, opacity);
}

bool FadeTo::init(float seconds, std::uint8_t opacity) {
    m_end = opacity;
    return initWithDuration(seconds);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!m_target) return;
    const float value = lerp(m_start, m_end, t);
    // Rounds instead of cutting off: halfway from 255 to 0 is 127.5, which gives 128. The clamp
    // keeps the value in range before the cast, which would otherwise wrap.
    m_target->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

// The fade starts from the node's current opacity and not from 0, so a node already at 255 shows
// no change.
FadeIn* FadeIn::create(float seconds) {
    return createAutoreleased<FadeIn>(seconds, 255);
}

FadeOut* FadeOut::create(float seconds) {
    return createAutoreleased<FadeOut>(seconds, 0);
}

DelayTime* DelayTime::create(float seconds) {
    return createAutoreleased<DelayTime>(seconds);
}

}  // namespace engine
