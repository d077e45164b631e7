#pragma once
// Actions: changes of a node over time, run by the ActionManager after the timers of
// each frame (Node::runAction). An action is started on its target, stepped every frame
// with the frame's dt (seconds) until isDone(), then stopped and released. The manager
// retains a running action and its target; composite actions retain their parts.
//
// Writing a new action: derive from ActionInterval (IntervalActions.h) and override
// startWithTarget (call the base, then record the start state), update(t) (t in [0, 1],
// the fraction of the duration) and, if needed, stop. The contract:
// - startWithTarget(target) may be called again to restart the action (Repeat does);
// - update(t) may jump (a long frame or a composite) and is called with exactly 1 once
//   at the end of each run, so end states are always reached;
// - step(dt) advances the clock and calls update; isDone() turns true after the last
//   step; stop() is called once when the action ends or is removed.
// An action runs on one node at a time.

#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {

class Action : public Ref {
public:
    ~Action() override;

    virtual void startWithTarget(Node* target);
    // Ends the action: it no longer acts on its target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt);
    // Sets the state at fraction t of the action.
    virtual void update(float t);
    virtual bool isDone() const;

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;

private:
    int m_tag = kInvalidTag;
};

// An action with a duration in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }

protected:
    float m_duration = 0;
};

class ActionInterval;

// Runs an interval action at a speed factor (2: twice as fast). The factor may change at
// any time while it runs; the change applies from the next step.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool init(ActionInterval* action, float speed);
    ~Speed() override;

    float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    ActionInterval* getInnerAction() const { return m_inner; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

private:
    ActionInterval* m_inner = nullptr;  // retained
    float m_speed = 1;
};

}  // namespace engine
