/*
 * Actions built from other actions, which they retain and drive through startWithTarget, update
 * and stop. Sequence, Spawn and Repeat turn their progress t into seconds and from that work out
 * the progress of each part. RepeatForever passes on dt instead, and the eases bend t before
 * handing it to the inner action. A part may run code that stops the whole composite, so the loops
 * test m_target after calling into a part and leave when it is null.
 */
#include "engine/CompositeActions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Scheduler.h"

namespace engine {

namespace {

constexpr double kTolerance = Scheduler::kTolerance;

// Null entries are skipped, so the result can be shorter than the input. Each kept action carries
// one reference, which releaseAll gives back.
std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        kept.push_back(action);
    }
    return kept;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions)
        action->release();
    actions.clear();
}

}  // namespace

// ---- Sequence -----------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    m_actions = retainAll(actions);
    double total = 0;
    // Durations of 1, 2 and 0.5 give starts of 0, 1 and 3 and a total of 3.5.
    for (FiniteTimeAction* action : m_actions) {
        m_starts.push_back(total);
        total += action->getDuration();
    }
    return initWithDuration(static_cast<float>(total));
}

Sequence::~Sequence() {
    releaseAll(m_actions);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No part is started here; update starts each one when its turn comes, after the parts before
    // it have finished.
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    // Only the current part can be running: earlier ones were stopped by update and later ones
    // never started.
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // At the end, infinity lies past the end of every part, so the last one finishes even if
    // rounding made m_duration slightly less than the sum.
    const double time = t >= 1 ? std::numeric_limits<double>::infinity() : t * m_duration;
    // With parts of 1, 2 and 1 seconds, a jump from t = 0.1 to t = 0.8 means going from 0.4 to 3.2
    // seconds. The first part is finished, the second is started and finished, and the third
    // starts and gets 0.2.
    while (m_current < m_actions.size() && m_target) {
        FiniteTimeAction* part = m_actions[m_current];
        if (!m_currentStarted) {
            part->startWithTarget(m_target);
            m_currentStarted = true;
        }
        const double start = m_starts[m_current];
        const double end = start + part->getDuration();
        // A part of no duration ends where it starts and is taken here, which keeps the division
        // below from dividing by zero.
        if (time + kTolerance >= end) {
            // Passed (perhaps jumped over in one long frame): finish it in order.
            part->update(1);
            // The part may have stopped this sequence (a call-back stopping the node's
            // actions); then it has been stopped already.
            if (!m_target) return;
            part->stop();
            m_currentStarted = false;
            ++m_current;
            continue;
        }
        const double local = (time - start) / part->getDuration();
        // The tolerance can finish the previous part a little early, which makes local slightly
        // negative; the clamp turns that into 0.
        part->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
        break;
    }
}

// ---- Spawn --------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    m_actions = retainAll(actions);
    float longest = 0;
    for (FiniteTimeAction* action : m_actions)
        longest = std::max(longest, action->getDuration());
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    releaseAll(m_actions);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // One flag per part, so that a part which ends before the longest is stopped once and then
    // left alone.
    m_finished.assign(m_actions.size(), false);
    for (FiniteTimeAction* action : m_actions)
        action->startWithTarget(target);
}

void Spawn::stop() {
    // m_finished is sized only by startWithTarget, hence the second bound for a stop that comes
    // before it.
    for (std::size_t i = 0; i < m_actions.size() && i < m_finished.size(); ++i) {
        if (!m_finished[i]) {
            // Marked before the call, so a nested stop does not stop this part again.
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double time = t >= 1 ? std::numeric_limits<double>::infinity() : t * m_duration;
    for (std::size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* part = m_actions[i];
        const double duration = part->getDuration();
        // With parts of 1 and 4 seconds, t = 0.5 means 2 seconds: the first part gets 1 and is
        // stopped, the second gets 0.5. A duration of 0 also lands here and is never divided by.
        if (time + kTolerance >= duration) {
            part->update(1);
            // Spawn::stop has by then stopped every unfinished part, this one included.
            if (!m_target) return;
            m_finished[i] = true;
            part->stop();
        } else {
            part->update(static_cast<float>(std::clamp(time / duration, 0.0, 1.0)));
        }
    }
}

// ---- Repeat -------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    action->retain();
    m_inner = action;
    // A count of 0 is raised to 1, so the action runs at least once.
    m_times = std::max(1u, times);
    return initWithDuration(
        static_cast<float>(static_cast<double>(action->getDuration()) * m_times));
}

Repeat::~Repeat() {
    if (m_inner) m_inner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_innerRunning = false;
}

void Repeat::stop() {
    if (m_innerRunning) m_inner->stop();
    m_innerRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const double time = t >= 1 ? std::numeric_limits<double>::infinity() : t * m_duration;
    const double each = m_inner->getDuration();
    // An inner action of 0.5 seconds repeated 4 times lasts 2. At t = 0.6, or 1.2 seconds, two
    // runs are complete and the third gets (1.2 - 1.0) / 0.5 = 0.4. If the inner duration is 0,
    // all runs happen in one update, bounded by m_times.
    while (m_completed < m_times && m_target) {
        if (!m_innerRunning) {
            m_inner->startWithTarget(m_target);
            m_innerRunning = true;
        }
        const double start = each * m_completed;
        if (time + kTolerance >= start + each) {
            m_inner->update(1);
            if (!m_target) return;
            m_inner->stop();
            m_innerRunning = false;
            ++m_completed;
            continue;
        }
        m_inner->update(static_cast<float>(std::clamp((time - start) / each, 0.0, 1.0)));
        break;
    }
}

// ---- RepeatForever ------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    m_inner = action;
    // The 0 is no real length; step drives the inner action directly and does not use it.
    return initWithDuration(0);
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    m_inner->step(dt);
    while (m_target && m_inner->isDone()) {
        // Time beyond the end is carried into the next run, so long frames do not slow the loop:
        // an inner action of 1 second that has reached 1.2 restarts and is stepped by 0.2.
        const double over = static_cast<double>(m_inner->getElapsed()) - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // A run of no duration happens once per frame, never in an endless loop.
        if (m_inner->getDuration() <= 0 || over <= kTolerance) break;
        m_inner->step(static_cast<float>(over));
    }
}

// ---- eases --------------------------------------------------------------------------

bool ActionEase::init(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    m_inner = action;
    // The ease takes over the inner duration and keeps the time itself; the inner action is given
    // only progress values, through update.
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (m_inner) m_inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    return createAutoreleased<EaseSineIn>(action);
}

void EaseSineIn::update(float t) {
    // Slow at first: t = 0.5 gives about 0.29. The end is passed as exactly 1, without relying on
    // rounding in cos, because composites such as Sequence finish all their parts only when t >=
    // 1.
    m_inner->update(t >= 1 ? 1.0f : 1.0f - std::cos(t * kPi / 2));
}

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    return createAutoreleased<EaseSineOut>(action);
}

void EaseSineOut::update(float t) {
    // Fast at first: t = 0.5 gives about 0.71.
    m_inner->update(t >= 1 ? 1.0f : std::sin(t * kPi / 2));
}

}  // namespace engine
