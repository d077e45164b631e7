#pragma once
// TouchDispatcher: hands touches to targeted single-touch handlers. Handlers are served
// in order of priority (lower first); of equal priorities the one registered later is
// served first. In `began` each handler is offered the touch until one that swallows
// claims it; a handler that claimed it gets its moved/ended/cancelled (and a swallowing
// claimer hides them from handlers after it). Handlers added or removed while a touch is
// being dispatched take effect once that dispatch is over (a handler destroyed meanwhile
// is never called). The Director owns the one instance and dispatches queued input at
// the start of a frame. The dispatcher does not own its delegates.
//
//   // A modal panel: served before everything of priority > -129, hides what it claims.
//   Director::getInstance().getTouchDispatcher()->addTargetedDelegate(this, -129, true);
//   ...
//   Director::getInstance().getTouchDispatcher()->removeDelegate(this);  // in onExit

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Touch.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
public:
    TouchDispatcher() = default;
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registers (or re-registers, as if new) a handler. A delegate belongs to at most one
    // dispatcher at a time.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    // Changes the priority of a registered handler (keeps its registration order).
    void setPriority(int priority, TouchDelegate* delegate);
    bool isRegistered(const TouchDelegate* delegate) const;
    std::size_t getDelegateCount() const;

    // Dispatches one phase of one touch. Re-entrant calls (a handler dispatching a touch
    // of its own) are served too.
    void dispatch(TouchPhase phase, Touch* touch);
    bool isDispatching() const { return m_dispatchDepth > 0; }

private:
    struct Handler {
        TouchDelegate* delegate = nullptr;
        int priority = 0;
        bool swallows = false;
        std::uint64_t order = 0;   // registration order; later registered = larger
        bool removed = false;      // unregistered; dropped when the dispatch is over
        std::vector<int> claimed;  // ids of touches this handler claimed
    };
    friend class TouchDelegate;

    // The delegate is being destroyed: never call it again.
    void forget(TouchDelegate* delegate);
    void applyPending();
    // Serving order: lower priority first, of equal priorities the later registered.
    static bool servedBefore(const std::unique_ptr<Handler>& l, const std::unique_ptr<Handler>& r);
    void sortHandlers();
    Handler* findActive(const TouchDelegate* delegate) const;

    std::vector<std::unique_ptr<Handler>> m_handlers;  // in serving order
    std::vector<std::unique_ptr<Handler>> m_pendingAdd;
    std::uint64_t m_nextOrder = 0;
    int m_dispatchDepth = 0;
};

}  // namespace engine
