/*
 * Hands keys and quit requests to the registered delegates in the order they were added.
 * Dispatcher and delegate hold plain pointers to each other, and whichever is destroyed first
 * clears the other's, so neither is left pointing at a dead object.
 */
#include "engine/KeypadDispatcher.h"

#include <algorithm>

namespace engine {

KeypadDelegate::~KeypadDelegate() {
    if (m_keypadDispatcher) m_keypadDispatcher->removeDelegate(this);
}

KeypadDispatcher::~KeypadDispatcher() {
    removeAllDelegates();
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    // A second registration is ignored, so a delegate gets each key once and keeps its place in
    // the order.
    if (!delegate || isRegistered(delegate)) return;
    // A delegate belongs to one dispatcher at a time; adding it here takes it away from the other.
    if (delegate->m_keypadDispatcher) delegate->m_keypadDispatcher->removeDelegate(delegate);
    delegate->m_keypadDispatcher = this;
    m_delegates.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    auto it = std::find(m_delegates.begin(), m_delegates.end(), delegate);
    if (it == m_delegates.end()) return;
    (*it)->m_keypadDispatcher = nullptr;
    m_delegates.erase(it);
}

void KeypadDispatcher::removeAllDelegates() {
    for (KeypadDelegate* delegate : m_delegates)
        delegate->m_keypadDispatcher = nullptr;
    m_delegates.clear();
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

void KeypadDispatcher::dispatch(Key key) {
    // Walk a copy; before each call check the delegate is still registered, so one that
    // was removed (or destroyed, which removes it) by an earlier handler is skipped.
    const std::vector<KeypadDelegate*> delegates = m_delegates;
    for (KeypadDelegate* delegate : delegates) {
        if (!isRegistered(delegate)) continue;
        if (key == Key::Back)
            delegate->keyBackClicked();
        else
            delegate->keyMenuClicked();
    }
}

// Walks a copy like the overload above, so a delegate added by a handler first hears the next key.
void KeypadDispatcher::dispatch(GameKey key) {
    const std::vector<KeypadDelegate*> delegates = m_delegates;
    for (KeypadDelegate* delegate : delegates)
        if (isRegistered(delegate)) delegate->keyGameClicked(key);
}

// Stops at the first delegate that answers true; those after it are not asked.
bool KeypadDispatcher::dispatchQuit() {
    const std::vector<KeypadDelegate*> delegates = m_delegates;
    for (KeypadDelegate* delegate : delegates)
        if (isRegistered(delegate) && delegate->quitWithoutAsking()) return true;
    return false;
}

}  // namespace engine
