#pragma once
// Actions made of actions: Sequence (one after another), Spawn (together), Repeat,
// RepeatForever and the sine eases. Each retains its parts. However large a frame's dt,
// every part that the time passes is finished (update(1)) in order, so end states and
// call-backs are never skipped: a Sequence of [MoveTo, CallFunc, MoveTo] stepped once by
// its whole duration leaves the node at the second end point having run the call-back.
// Included by IntervalActions.h.
//
//   // Slide down the lane while growing, then go; twice as fast while charging.
//   auto* trip = Speed::create(
//       Sequence::create(Spawn::create(MoveTo::create(3.2f, {x, 0}), ScaleTo::create(3.2f, 1)),
//                        CallFuncN::create([](Node* n) { n->setVisible(false); }),
//                        RemoveSelf::create()),
//       1.0f);
//   pig->runAction(trip);
//   trip->setSpeed(2);  // any time later

#include <type_traits>
#include <vector>

#include "engine/IntervalActions.h"

namespace engine {

// Duration = sum of the parts. Null parts are skipped, so a trailing nullptr is allowed:
// Sequence::create(move, CallFunc::create(f), nullptr).
class Sequence : public ActionInterval {
public:
    template <typename... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        static_assert((std::is_convertible_v<More, FiniteTimeAction*> && ...),
                      "Sequence::create takes actions");
        return create(
            std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(more)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<double> m_starts;              // start time of each part, seconds
    std::size_t m_current = 0;                 // first part not yet finished
    bool m_currentStarted = false;
};

// Duration = the longest part; each part ends at its own time.
class Spawn : public ActionInterval {
public:
    template <typename... More>
    static Spawn* create(FiniteTimeAction* first, More... more) {
        static_assert((std::is_convertible_v<More, FiniteTimeAction*> && ...),
                      "Spawn::create takes actions");
        return create(
            std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(more)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<bool> m_finished;
};

// Runs the action `times` times (duration = times × its duration); times 0 acts as 1.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* m_inner = nullptr;  // retained
    unsigned m_times = 1;
    unsigned m_completed = 0;
    bool m_innerRunning = false;
};

// Runs an interval action again and again; never done (stop it or remove its node).
// Time left over at the end of one run carries into the next. It counts as an interval
// action so that a Speed can wrap it; as a part of a Sequence or Spawn it does nothing.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void update(float t) override { (void)t; }
    ActionInterval* getInnerAction() const { return m_inner; }

private:
    ActionInterval* m_inner = nullptr;  // retained
};

// Base of the eases: same duration as the inner action, time remapped.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* action);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    ActionInterval* m_inner = nullptr;  // retained
};

// t -> 1 - cos(t·π/2): starts slowly.
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    void update(float t) override;
};

// t -> sin(t·π/2): ends slowly.
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    void update(float t) override;
};

}  // namespace engine
