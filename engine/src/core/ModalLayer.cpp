/*
 * Takes touches ahead of what lies behind and passes them by hand to the listed parts.
 * onTouchBegan offers a touch to the parts in list order and notes the claimers in m_claimed;
 * forward then sends its later phases to those. A handler may close parts or the panel itself, so
 * both walks use copies, recheck m_parts and hold references.
 */
#include "engine/ModalLayer.h"

#include <algorithm>

#include "engine/Ref.h"

namespace engine {

namespace {

// Keeps a reference-counted part (and the panel) alive across a call that may close them.
class KeepAlive {
public:
    // A part that is no Ref gives null here, and the guard then does nothing.
    explicit KeepAlive(TouchDelegate* part) : m_ref(dynamic_cast<Ref*>(part)) {
        if (m_ref) m_ref->retain();
    }
    ~KeepAlive() {
        if (m_ref) m_ref->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* m_ref;
};

}  // namespace

bool ModalLayer::init() {
    if (!Layer::init()) return false;
    setTouchPriority(kModalTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void ModalLayer::addModalPart(TouchDelegate* part) {
    if (part && std::find(m_parts.begin(), m_parts.end(), part) == m_parts.end())
        m_parts.push_back(part);
}

void ModalLayer::removeModalPart(TouchDelegate* part) {
    std::erase(m_parts, part);
    std::erase(m_claimed, part);
}

void ModalLayer::clearModalParts() {
    m_parts.clear();
    m_claimed.clear();
}

bool ModalLayer::onTouchBegan(Touch* touch) {
    KeepAlive self(this);
    // A new touch drops whatever claims the previous one left.
    m_claimed.clear();
    const std::vector<TouchDelegate*> parts = m_parts;
    for (TouchDelegate* part : parts) {
        // A part removed by an earlier part's handler is no longer offered the touch.
        if (std::find(m_parts.begin(), m_parts.end(), part) == m_parts.end()) continue;
        KeepAlive keep(part);
        if (part->onTouchBegan(touch)) m_claimed.push_back(part);
    }
    // Claimed even if no part took it; as the layer swallows touches, delegates behind it do not
    // get this one.
    return true;
}

void ModalLayer::onTouchMoved(Touch* touch) {
    forward(Phase::Moved, touch);
}

void ModalLayer::onTouchEnded(Touch* touch) {
    forward(Phase::Ended, touch);
}

void ModalLayer::onTouchCancelled(Touch* touch) {
    forward(Phase::Cancelled, touch);
}

void ModalLayer::forward(Phase phase, Touch* touch) {
    KeepAlive self(this);
    std::vector<TouchDelegate*> claimed = m_claimed;
    // An ending phase empties the list before handlers run; the loop works on its copy.
    if (phase != Phase::Moved) m_claimed.clear();
    for (TouchDelegate* part : claimed) {
        if (std::find(m_parts.begin(), m_parts.end(), part) == m_parts.end()) continue;
        KeepAlive keep(part);
        if (phase == Phase::Moved) {
            part->onTouchMoved(touch);
        } else if (phase == Phase::Ended) {
            part->onTouchEnded(touch);
            // Later claimers are not told of the end in this mode.
            if (m_endDelivery == EndDelivery::FirstClaimer) return;
        } else {
            part->onTouchCancelled(touch);
        }
    }
}

void ModalLayer::onExit() {
    m_claimed.clear();
    Layer::onExit();
}

}  // namespace engine
