/*
 * Offers each touch to the registered delegates in priority order and remembers which handlers
 * claimed it, so that the later phases reach only those. Handlers sit in the sorted m_handlers.
 * While a dispatch runs, new ones wait in m_pendingAdd and removed ones are only flagged; the
 * outermost dispatch settles both through applyPending() when it ends. Each delegate points back
 * to its dispatcher, and the methods here keep that pointer in step with the lists.
 */
#include "engine/TouchDispatcher.h"

#include <algorithm>

namespace engine {

// Delegates may outlive the dispatcher, so their back pointers are cleared, including those of
// handlers still waiting to be added.
TouchDispatcher::~TouchDispatcher() {
    for (auto& handler : m_handlers) {
        if (handler->delegate) handler->delegate->m_touchDispatcher = nullptr;
    }
    for (auto& handler : m_pendingAdd) {
        if (handler->delegate) handler->delegate->m_touchDispatcher = nullptr;
    }
}

// A delegate removed and added again during one dispatch has two entries, a flagged one in
// m_handlers and a live one in m_pendingAdd; the flag check picks the live one. The pointer
// returned belongs to the list and lasts only as long as its entry.
TouchDispatcher::Handler* TouchDispatcher::findActive(const TouchDelegate* delegate) const {
    for (auto& handler : m_pendingAdd) {
        if (handler->delegate == delegate && !handler->removed) return handler.get();
    }
    for (auto& handler : m_handlers) {
        if (handler->delegate == delegate && !handler->removed) return handler.get();
    }
    return nullptr;
}

// Orders are unique, so this order is total: the sorted list is the same however it was
// reached.
bool TouchDispatcher::servedBefore(const std::unique_ptr<Handler>& l,
                                   const std::unique_ptr<Handler>& r) {
    // Lower numbers are served first: priority -1 comes before priority 0.
    if (l->priority != r->priority) return l->priority < r->priority;
    // Among equals the latest registration wins: order 7 is served before order 3.
    return l->order > r->order;
}

void TouchDispatcher::sortHandlers() {
    // Removals keep the list sorted: a screen's buttons leaving then cost no sorting.
    if (!std::is_sorted(m_handlers.begin(), m_handlers.end(), servedBefore))
        std::stable_sort(m_handlers.begin(), m_handlers.end(), servedBefore);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority,
                                          bool swallowsTouches) {
    if (!delegate) return;
    // A delegate has one back pointer, so it leaves its former dispatcher before joining this one.
    if (delegate->m_touchDispatcher && delegate->m_touchDispatcher != this)
        delegate->m_touchDispatcher->removeDelegate(delegate);
    // Adding again replaces the earlier registration, priority and swallowing included. The new
    // handler also gets a fresh order, which puts it ahead of its equals.
    removeDelegate(delegate);
    auto handler = std::make_unique<Handler>();
    handler->delegate = delegate;
    handler->priority = priority;
    handler->swallows = swallowsTouches;
    handler->order = m_nextOrder++;
    delegate->m_touchDispatcher = this;
    if (isDispatching()) {
        m_pendingAdd.push_back(std::move(handler));
    } else {
        // Into its place in the sorted list.
        auto place = std::upper_bound(m_handlers.begin(), m_handlers.end(), handler, servedBefore);
        m_handlers.insert(place, std::move(handler));
    }
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    // Waiting handlers can be erased outright even during a dispatch, because the dispatch loop
    // walks only m_handlers.
    m_pendingAdd.erase(
        std::remove_if(m_pendingAdd.begin(), m_pendingAdd.end(),
                       [delegate](const auto& h) { return h->delegate == delegate; }),
        m_pendingAdd.end());
    for (auto& handler : m_handlers) {
        if (handler->delegate == delegate) handler->removed = true;
    }
    // During a dispatch the removed handler stays listed (and served) until it ends; the
    // delegate keeps pointing here meanwhile, so that destroying it still unlists it.
    if (isDispatching()) return;
    // The check matters when the delegate is registered elsewhere: its pointer to that other
    // dispatcher must survive.
    if (delegate->m_touchDispatcher == this) delegate->m_touchDispatcher = nullptr;
    applyPending();
}

// Outside a dispatch removeDelegate() has already erased the entry and the loop finds nothing.
// During one, the flagged entry stays listed, so its pointer is nulled and the running loop no
// longer calls the delegate.
void TouchDispatcher::forget(TouchDelegate* delegate) {
    removeDelegate(delegate);
    for (auto& handler : m_handlers) {
        if (handler->delegate == delegate) handler->delegate = nullptr;
    }
}

void TouchDispatcher::removeAllDelegates() {
    for (auto& handler : m_handlers) {
        if (handler->delegate && handler->delegate->m_touchDispatcher == this)
            handler->delegate->m_touchDispatcher = nullptr;
        handler->removed = true;
    }
    for (auto& handler : m_pendingAdd) {
        if (handler->delegate && handler->delegate->m_touchDispatcher == this)
            handler->delegate->m_touchDispatcher = nullptr;
    }
    m_pendingAdd.clear();
    if (!isDispatching()) applyPending();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    if (Handler* handler = findActive(delegate)) {
        handler->priority = priority;
        // During a dispatch the new number is stored but the list keeps its order, since sorting
        // would shift handlers under the running loop. applyPending() sorts later.
        if (!isDispatching()) sortHandlers();
    }
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    return delegate && findActive(delegate) != nullptr;
}

// Counts as if the pending changes were already applied: waiting handlers are included, flagged
// ones are not.
std::size_t TouchDispatcher::getDelegateCount() const {
    std::size_t count = m_pendingAdd.size();
    for (auto& handler : m_handlers) {
        if (!handler->removed && handler->delegate) ++count;
    }
    return count;
}

// Must run only with no dispatch active, because it erases, appends and reorders entries of
// m_handlers.
void TouchDispatcher::applyPending() {
    for (auto& handler : m_handlers) {
        TouchDelegate* delegate = handler->delegate;
        // Back pointers are cleared before the flagged entries are erased, while the delegates can
        // still be found through them. One that was added again, here or to another dispatcher,
        // keeps its pointer.
        if (handler->removed && delegate && delegate->m_touchDispatcher == this &&
            !findActive(delegate))
            delegate->m_touchDispatcher = nullptr;
    }
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [](const auto& h) { return h->removed || !h->delegate; }),
                     m_handlers.end());
    for (auto& handler : m_pendingAdd)
        m_handlers.push_back(std::move(handler));
    m_pendingAdd.clear();
    sortHandlers();
}

void TouchDispatcher::dispatch(TouchPhase phase, Touch* touch) {
    if (!touch) return;
    // Holds a reference so that the touch outlives the callbacks, which may release it.
    RefPtr<Touch> keep(touch);
    const int id = touch->getId();
    ++m_dispatchDepth;
    // m_handlers neither grows nor shrinks until the outermost dispatch ends (additions
    // wait in m_pendingAdd, removals are flags), so walking it by index is safe.
    for (std::size_t i = 0; i < m_handlers.size(); ++i) {
        Handler* handler = m_handlers[i].get();
        if (phase == TouchPhase::Began) {
            if (!handler->delegate) continue;
            const bool claimed = handler->delegate->onTouchBegan(touch);
            if (!claimed) continue;
            handler->claimed.push_back(id);
            // A swallowing handler that claims touch 3 hides it from those below: they get no
            // Began, record no claim and so miss its later phases too. Without swallowing, several
            // handlers can claim the same touch.
            if (handler->swallows) break;
            continue;
        }
        auto claim = std::find(handler->claimed.begin(), handler->claimed.end(), id);
        // A handler that declined the touch, or was registered after it began, has no claim and
        // hears nothing more of it.
        if (claim == handler->claimed.end()) continue;
        // The claim is dropped before the callback runs, since a nested dispatch started there
        // could change the vector and invalidate the iterator.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            handler->claimed.erase(claim);
        if (TouchDelegate* delegate = handler->delegate) {
            switch (phase) {
                case TouchPhase::Moved:
                    delegate->onTouchMoved(touch);
                    break;
                case TouchPhase::Ended:
                    delegate->onTouchEnded(touch);
                    break;
                case TouchPhase::Cancelled:
                    delegate->onTouchCancelled(touch);
                    break;
                case TouchPhase::Began:
                    break;
            }
        }
        if (handler->swallows) break;
    }
    // A nested dispatch only lowers the depth; the loops around it still rely on the list staying
    // as it is.
    if (--m_dispatchDepth == 0) applyPending();
}

}  // namespace engine
