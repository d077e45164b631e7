#pragma once
// Scheduler: the per-frame clock of the game. Targets (any object address, usually a Node)
// register per-frame update callbacks and timers keyed by (target, key). Each frame the
// Director calls update(dt): first the update callbacks (priority, then order of
// scheduling), then the timers (order of scheduling), then the ActionManager's actions.
//
// Timer rules (seconds): a timer gathers the dt of each frame; it fires when the time
// gathered since its last firing (or since it was scheduled) reaches its interval, within
// 1e-6 s, receives that gathered time as dt and starts gathering again from zero. With a
// delay the first firing waits for the delay instead. `repeat` counts the firings after
// the first (kRepeatForever: no end). A timer scheduled while a frame is being updated
// starts gathering on the next frame. Scheduling a (target, key) that is still pending
// keeps the pending timer and only updates its interval; a timer whose last firing is
// running counts as finished, so its callback may schedule the key afresh.
//
// Pausing a target suspends its timers and update callback (also ones scheduled later)
// until it is resumed. Adding and removing during update() are safe. The scheduler does
// not own its targets: a target unschedules itself before it dies (Node does).
//
//   // A non-node target polling every 0.3 s (unschedule in its destructor):
//   auto* s = Director::getInstance().getScheduler();
//   s->schedule([this](float) { poll(); }, this, "poll", 0.3f, false);
//   s->unscheduleAllForTarget(this);

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"

namespace engine {

class ActionManager;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr double kTolerance = 1e-6;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // interval, delay: seconds. `paused` applies when the target has no pause state yet.
    void schedule(Callback callback, void* target, const std::string& key, float interval,
                  unsigned repeat, float delay, bool paused);
    void schedule(Callback callback, void* target, const std::string& key, float interval,
                  bool paused) {
        schedule(std::move(callback), target, key, interval, kRepeatForever, 0, paused);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // One per-frame callback per target; lower priority runs first.
    void scheduleUpdate(Callback callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // Timers and update callback of the target; its pause state is forgotten too.
    void unscheduleAllForTarget(void* target);
    // Timers and update callback of the target; its pause state stays.
    void unscheduleCallbacksOf(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;
    // Whether the target has a callback or a pause state here.
    bool knowsTarget(const void* target) const;

    // Multiplies every dt given to update(); 1 by default.
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // Actions step after the timers of the same frame (set by the Director).
    void setActionManager(ActionManager* actionManager) { m_actionManager = actionManager; }

    // One frame: dt in seconds.
    void update(float dt);
    std::size_t getTimerCount() const;

private:
    struct TargetState;
    struct Timer;
    struct UpdateEntry;

    TargetState& stateFor(void* target, bool paused);
    void releaseStateIfUnused(void* target);
    void compact();
    static std::string indexKey(const void* target, const std::string& key);

    std::vector<std::unique_ptr<Timer>> m_timers;  // order of scheduling; dead ones compacted
    std::unordered_map<std::string, Timer*> m_timerIndex;  // live timers by (target, key)
    std::vector<std::unique_ptr<UpdateEntry>> m_updates;   // sorted by priority, then order
    std::unordered_map<const void*, TargetState> m_targets;
    ActionManager* m_actionManager = nullptr;
    float m_timeScale = 1;
    bool m_updating = false;
    bool m_needsCompact = false;
    bool m_needsSort = false;  // update entries appended during update()
};

}  // namespace engine
