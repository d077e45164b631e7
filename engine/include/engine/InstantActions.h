#pragma once
// Actions that happen at once (duration 0): call-backs, removal from the parent,
// placing, showing and hiding. Used alone or as parts of a Sequence, where each runs
// exactly once when the sequence's time reaches it. Made by create(), autoreleased.

#include <functional>

#include "engine/Action.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    // Runs update(1) once.
    void step(float dt) override;
    bool isDone() const override { return m_done; }

private:
    bool m_done = false;
};

// Calls a function. Whatever it captures lives as long as the action.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);
    void update(float t) override;

private:
    std::function<void()> m_function;
};

// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    bool init(std::function<void(Node*)> function);
    void update(float t) override;

private:
    std::function<void(Node*)> m_function;
};

// Removes the node from its parent (with cleanup by default: its actions and timers stop).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    void update(float t) override;

private:
    bool m_cleanup = true;
};

// Sets the position (design units, parent's space).
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    void update(float t) override;

private:
    Vec2 m_position;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
};

}  // namespace engine
