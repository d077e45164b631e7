/*
 * Turns touches on a node into control events and keeps the enabled and highlighted flags that
 * decide its state. Entering the scene registers the control with the touch dispatcher if touch is
 * enabled; leaving it or being destroyed unregisters it. A touch claimed in onTouchBegan sets
 * m_touchInProgress, and the moved, ended and cancelled calls do nothing without it. These calls
 * produce event bits that sendActionsForControlEvents hands to the stored handlers. Changes of
 * state end in needsLayout, where a subclass can update its look.
 */
#include "engine/Control.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/ScrollView.h"
#include "engine/TouchDispatcher.h"

namespace engine {

Control::Control() = default;

Control::~Control() {
    unregisterTouches();
}

Control* Control::create() {
    return createAutoreleased<Control>();
}

bool Control::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

// ---- events ------------------------------------------------------------------------

void Control::addTargetWithActionForControlEvents(Handler handler, unsigned events) {
    if (!handler || events == 0) return;
    m_targets.push_back({events, std::move(handler)});
}

// Clears the given bits from each target and drops the ones left with none, so a handler added for
// two events stays registered for the other.
void Control::removeTargetsForControlEvents(unsigned events) {
    for (Target& target : m_targets)
        target.events &= ~events;
    std::erase_if(m_targets, [](const Target& t) { return t.events == 0; });
}

void Control::sendActionsForControlEvents(unsigned events) {
    // A handler may remove this control from the scene (a dialog closing itself), so
    // keep it alive and walk a copy of the handlers.
    retain();
    std::vector<Target> targets = m_targets;
    // Bits go out one at a time, lowest first, so a handler registered for two of the bits sent
    // runs twice. With events = 5 the loop sends 1 and 4 and stops at 8. The test for zero ends it
    // when the shift pushes the top bit out of the unsigned value.
    for (unsigned bit = 1; bit != 0 && bit <= events; bit <<= 1) {
        if (!(events & bit)) continue;
        for (const Target& target : targets)
            if (target.events & bit) target.handler(this);
    }
    release();
}

// ---- state -------------------------------------------------------------------------

void Control::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (!enabled) m_highlighted = false;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    needsLayout();
}

Control::State Control::getState() const {
    if (!m_enabled) return State::Disabled;
    if (m_highlighted) return State::Highlighted;
    return State::Normal;
}

// ---- touches -----------------------------------------------------------------------

void Control::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    // Outside a running scene only the flag changes; onEnter registers later if it is still set.
    if (!isRunning()) return;
    if (enabled)
        registerTouches();
    else
        unregisterTouches();
}

bool Control::isPointInside(const Vec2& scenePoint) const {
    // boundingBox is in the parent's coordinates, so the point is converted to the parent's space
    // and not to this node's own.
    Vec2 inParent = getParent() ? getParent()->convertToNodeSpace(scenePoint) : scenePoint;
    return boundingBox().containsPoint(inParent);
}

bool Control::isTouchInside(const Touch* touch) const {
    return touch && isPointInside(touch->getLocation());
}

bool Control::canClaimAt(const Vec2& scenePoint) const {
    if (!m_enabled || !isVisible()) return false;
    for (const Node* node = getParent(); node; node = node->getParent()) {
        if (!node->isVisible()) return false;
        if (auto* control = dynamic_cast<const Control*>(node); control && !control->isEnabled())
            return false;
        // A button scrolled out of a list's view cannot be seen, so it cannot be hit.
        if (auto* view = dynamic_cast<const ScrollView*>(node);
            view && view->isClippingToBounds() &&
            !view->getViewRectInScene().containsPoint(scenePoint))
            return false;
    }
    return true;
}

bool Control::onTouchBegan(Touch* touch) {
    // The game is single-touch: a new touch replaces one whose end never came (a panel
    // that forwarded the start but not the end), rather than leaving the control dead.
    if (!touch) return false;
    if (m_touchInProgress) {
        m_touchInProgress = false;
        setHighlighted(false);
    }
    Vec2 point = touch->getLocation();
    if (!isPointInside(point) || !canClaimAt(point)) return false;
    m_touchInProgress = true;
    m_lastInside = true;
    setHighlighted(true);
    sendActionsForControlEvents(kEventTouchDown);
    return true;
}

void Control::onTouchMoved(Touch* touch) {
    if (!touch || !m_touchInProgress) return;
    // m_touchInProgress stays set here so that the end of the touch still clears it.
    if (!m_enabled) return;
    bool inside = isTouchInside(touch);
    unsigned events = inside ? kEventDragInside : kEventDragOutside;
    // Crossing the edge adds to the plain drag bit: a finger coming back in sends kEventDragInside
    // and kEventDragEnter together.
    if (inside && !m_lastInside) events |= kEventDragEnter;
    if (!inside && m_lastInside) events |= kEventDragExit;
    m_lastInside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::onTouchEnded(Touch* touch) {
    if (!touch || !m_touchInProgress) return;
    m_touchInProgress = false;
    setHighlighted(false);
    // A control disabled while the finger was down reports nothing.
    if (!m_enabled) return;
    sendActionsForControlEvents(isTouchInside(touch) ? kEventTouchUpInside : kEventTouchUpOutside);
}

void Control::onTouchCancelled(Touch* touch) {
    if (!touch || !m_touchInProgress) return;
    m_touchInProgress = false;
    setHighlighted(false);
    sendActionsForControlEvents(kEventTouchCancel);
}

void Control::onEnter() {
    Node::onEnter();
    if (m_touchEnabled) registerTouches();
}

void Control::onExit() {
    unregisterTouches();
    // A touch cut off by leaving the scene is dropped without a cancel event.
    m_touchInProgress = false;
    setHighlighted(false);
    Node::onExit();
}

void Control::registerTouches() {
    if (m_registered) return;
    Director::getInstance().getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    m_registered = true;
}

void Control::unregisterTouches() {
    if (!m_registered) return;
    m_registered = false;
    // The director may already be gone when a control is destroyed late, so its existence is
    // checked and not assumed.
    if (Director* director = Director::getInstanceIfAlive())
        director->getTouchDispatcher()->removeDelegate(this);
}

}  // namespace engine
