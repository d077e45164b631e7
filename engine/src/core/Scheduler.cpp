/*
 * Runs per-frame update callbacks, then timers, then the action manager, on each call to update.
 * The lists own the timers and update entries; m_timerIndex finds a timer by target and key, and
 * m_targets keeps each target's pause flag and its number of live entries. Removal marks an entry
 * dead and compact frees it, which waits for the end of a walk in progress. Targets are bare
 * addresses that are not retained, so they must be unscheduled before they are destroyed.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <cstring>

#include "engine/ActionManager.h"

namespace engine {

// Kept while it has users or is paused. Timers and update entries point straight at it, so
// m_targets must not move its values when it grows.
struct Scheduler::TargetState {
    bool paused = false;
    unsigned users = 0;  // live timers + update entry
};

// elapsed gathers time since the last firing. delay replaces interval for the first firing alone,
// while useDelay is set. repeat counts the firings after the first, so 2 means three in all.
struct Scheduler::Timer {
    void* target = nullptr;
    std::string key;
    Callback callback;
    TargetState* state = nullptr;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned repeat = kRepeatForever;
    unsigned timesFired = 0;
    bool useDelay = false;
    bool dead = false;
};

struct Scheduler::UpdateEntry {
    void* target = nullptr;
    Callback callback;
    TargetState* state = nullptr;
    int priority = 0;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Joins the raw bytes of the pointer and the key text. The pointer part has a fixed length, so two
// different pairs cannot give the same string.
std::string Scheduler::indexKey(const void* target, const std::string& key) {
    std::string k(sizeof target, '\0');
    std::memcpy(k.data(), &target, sizeof target);
    k += key;
    return k;
}

Scheduler::TargetState& Scheduler::stateFor(void* target, bool paused) {
    auto [it, inserted] = m_targets.try_emplace(target);
    // paused counts just for a target not known yet; a known one keeps its current state.
    if (inserted) it->second.paused = paused;
    return it->second;
}

// A paused state stays even without users, so that something scheduled later for that target
// starts paused.
void Scheduler::releaseStateIfUnused(void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end() && it->second.users == 0 && !it->second.paused) m_targets.erase(it);
}

void Scheduler::schedule(Callback callback, void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !callback) return;
    const std::string index = indexKey(target, key);
    if (auto it = m_timerIndex.find(index); it != m_timerIndex.end()) {
        // Still pending: keep it, with its gathered time; only the interval changes.
        it->second->interval = std::max(0.0f, interval);
        return;
    }
    TargetState& state = stateFor(target, paused);
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->state = &state;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    // Without a delay the first firing comes after one interval. With delay 2 and interval 0.5 it
    // comes at 2 and the following ones 0.5 apart.
    timer->useDelay = delay > 0;
    timer->repeat = repeat;
    ++state.users;
    m_timerIndex.emplace(index, timer.get());
    m_timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = m_timerIndex.find(indexKey(target, key));
    if (it == m_timerIndex.end()) return;
    Timer* timer = it->second;
    // Frees the key at once, though the timer object may stay allocated until the walk ends. A
    // callback can thus schedule its own key anew.
    m_timerIndex.erase(it);
    timer->dead = true;
    --timer->state->users;
    releaseStateIfUnused(target);
    m_needsCompact = true;
    if (!m_updating) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return m_timerIndex.count(indexKey(target, key)) > 0;
}

void Scheduler::scheduleUpdate(Callback callback, void* target, int priority, bool paused) {
    if (!target || !callback) return;
    for (auto& entry : m_updates) {
        // One live entry per target: a second call swaps the callback and ignores the new priority
        // and paused values.
        if (!entry->dead && entry->target == target) {
            entry->callback = std::move(callback);
            return;
        }
    }
    TargetState& state = stateFor(target, paused);
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->callback = std::move(callback);
    entry->state = &state;
    entry->priority = priority;
    ++state.users;
    // After every entry of the same or a lower priority.
    auto pos = std::find_if(m_updates.begin(), m_updates.end(),
                            [priority](const auto& e) { return e->priority > priority; });
    if (m_updating) {
        // Positions must not move while the list is walked: append, sort afterwards.
        m_updates.push_back(std::move(entry));
        m_needsCompact = true;
        m_needsSort = true;
    } else {
        m_updates.insert(pos, std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& entry : m_updates) {
        if (!entry->dead && entry->target == target) {
            entry->dead = true;
            --entry->state->users;
            releaseStateIfUnused(target);
            m_needsCompact = true;
        }
    }
    if (!m_updating) compact();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return std::any_of(m_updates.begin(), m_updates.end(),
                       [target](const auto& e) { return !e->dead && e->target == target; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleCallbacksOf(target);
    // Drops the pause state as well, unlike unscheduleCallbacksOf. By now just dead entries can
    // still point to it, and update does not read the state of a dead entry.
    m_targets.erase(target);
}

void Scheduler::unscheduleCallbacksOf(void* target) {
    // Every live timer and update entry counts in its target's state, so a target without
    // one (most nodes) has nothing to walk.
    auto state = m_targets.find(target);
    if (state == m_targets.end()) return;
    if (state->second.users > 0) {
        for (auto& timer : m_timers) {
            if (!timer->dead && timer->target == target) {
                timer->dead = true;
                m_timerIndex.erase(indexKey(target, timer->key));
            }
        }
        for (auto& entry : m_updates) {
            if (!entry->dead && entry->target == target) entry->dead = true;
        }
        // Reset in one go, since each entry counted here has just been marked dead.
        state->second.users = 0;
        m_needsCompact = true;
        if (!m_updating) compact();
    }
    releaseStateIfUnused(target);
}

void Scheduler::unscheduleAll() {
    for (auto& timer : m_timers)
        timer->dead = true;
    for (auto& entry : m_updates)
        entry->dead = true;
    m_timerIndex.clear();
    // Pauses are forgotten too, so a target that schedules again starts by its own paused
    // argument.
    m_targets.clear();
    m_needsCompact = true;
    if (!m_updating) compact();
}

void Scheduler::pauseTarget(void* target) {
    // Creates a state for an unknown target, which then stays until it is resumed or erased.
    if (target) stateFor(target, true).paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    it->second.paused = false;
    // The pause may have been the last reason to keep the state.
    releaseStateIfUnused(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.paused;
}

bool Scheduler::knowsTarget(const void* target) const {
    return m_targets.count(target) > 0;
}

std::size_t Scheduler::getTimerCount() const {
    // Dead timers leave the index at once, so this counts live ones; update entries are not
    // included.
    return m_timerIndex.size();
}

// Must not run during a walk: it shifts positions and would free the callback being executed.
void Scheduler::compact() {
    m_timers.erase(
        std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->dead; }),
        m_timers.end());
    m_updates.erase(
        std::remove_if(m_updates.begin(), m_updates.end(), [](const auto& e) { return e->dead; }),
        m_updates.end());
    // Removing keeps the order; only entries appended during an update need placing.
    if (m_needsSort) {
        // Stable, so equal priorities keep the order they were added in: 0, 5 and an appended 0
        // become 0, the new 0, 5.
        std::stable_sort(m_updates.begin(), m_updates.end(),
                         [](const auto& l, const auto& r) { return l->priority < r->priority; });
        m_needsSort = false;
    }
    m_needsCompact = false;
}

void Scheduler::update(float dt) {
    // The time scale acts on update callbacks, timers and actions alike.
    const double scaled = static_cast<double>(dt) * m_timeScale;
    m_updating = true;

    // Entries added during the walk are appended (nothing moves until compaction), so
    // walking by index up to the counts at the start never meets them: they wait for the
    // next frame.
    const std::size_t updateCount = m_updates.size();
    const std::size_t timerCount = m_timers.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        UpdateEntry* entry = m_updates[i].get();
        // dead is tested first because the state of a dead entry may already be erased.
        if (entry->dead || entry->state->paused) continue;
        entry->callback(static_cast<float>(scaled));
    }

    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer* timer = m_timers[i].get();
        if (timer->dead || timer->state->paused) continue;
        timer->elapsed += scaled;
        const double due = timer->useDelay ? timer->delay : timer->interval;
        // Summed frame times can fall a rounding error short of the due time; the tolerance keeps
        // that from costing an extra frame.
        if (timer->elapsed + kTolerance < due) continue;
        const double gathered = timer->elapsed;
        // The surplus is not carried over. With interval 1 and steps of 0.6, the timer fires at
        // the second step with 1.2 and starts again from 0. A very long step likewise fires it
        // once, with the whole time passed to the callback.
        timer->elapsed = 0;
        timer->useDelay = false;
        ++timer->timesFired;
        // With repeat 0 the first firing is the last, as 1 > 0; with repeat 2 it is the third.
        const bool last = timer->repeat != kRepeatForever && timer->timesFired > timer->repeat;
        if (last) {
            // Finished before its call-back runs, so the call-back may schedule the key
            // again and get a new timer.
            unschedule(timer->key, timer->target);
        }
        // The callback object lives in the timer, which stays allocated until compaction.
        timer->callback(static_cast<float>(gathered));
    }

    m_updating = false;
    if (m_needsCompact) compact();

    // Runs after the callbacks, so an unpaused action started by one of them takes its first step
    // in the same frame.
    if (m_actionManager) m_actionManager->update(static_cast<float>(scaled));
}

}  // namespace engine
