#pragma once
// Control: the base of the touchable widgets (ControlButton, EditBox). A control has a
// state (normal, highlighted, disabled), an enabled flag and a list of event handlers
// (touch down, drag inside/outside, drag enter/exit, touch up inside/outside, touch
// cancel), each a std::function receiving the control as its sender. Instances are nodes
// in the scene tree, owned by their parent like any node. While the control is in the
// running scene it is registered with the TouchDispatcher (priority 1, swallowing what it
// claims); touches reach it in the Director's input step, before the scheduler runs.
// A control claims a touch only when the touch lies inside its bounding box and the
// control and all its ancestors are visible and enabled (and the point is inside the
// view of every clipping ScrollView above it). Its touch handlers are public so that a
// modal panel, which swallows every touch itself, can hand touches on to its own controls.

#include <functional>
#include <vector>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class Control : public Node, public TouchDelegate {
public:
    Control();
    enum class State { Normal, Highlighted, Disabled };

    // Event bits; handlers are registered for a mask of them.
    enum EventType : unsigned {
        kEventTouchDown = 1u << 0,       // a touch began inside the control
        kEventDragInside = 1u << 1,      // a claimed touch moved, still inside
        kEventDragOutside = 1u << 2,     // a claimed touch moved, outside
        kEventDragEnter = 1u << 3,       // a claimed touch moved from outside to inside
        kEventDragExit = 1u << 4,        // a claimed touch moved from inside to outside
        kEventTouchUpInside = 1u << 5,   // a claimed touch ended inside
        kEventTouchUpOutside = 1u << 6,  // a claimed touch ended outside
        kEventTouchCancel = 1u << 7,     // a claimed touch was cancelled
        kEventValueChanged = 1u << 8,
    };

    using Handler = std::function<void(Node* sender)>;

    // Priority with which controls register with the TouchDispatcher.
    static constexpr int kTouchPriority = 1;

    static Control* create();
    bool init() override;
    ~Control() override;

    // ---- events -------------------------------------------------------------------
    // Calls `handler` for every event in `events` (a mask of EventType bits), after the
    // handlers registered before it. The handler must not outlive what it captures; a
    // handler may remove the control from the scene.
    void addTargetWithActionForControlEvents(Handler handler, unsigned events);
    // Member-function form: the target is not retained (it usually owns the control).
    template <typename T>
    void addTargetWithActionForControlEvents(T* target, void (T::*method)(Node*), unsigned events) {
        addTargetWithActionForControlEvents([target, method](Node* s) { (target->*method)(s); },
                                            events);
    }
    // Drops every handler registered for any event in `events`.
    void removeTargetsForControlEvents(unsigned events);
    // Runs the handlers of each event bit set in `events`, lowest bit first.
    void sendActionsForControlEvents(unsigned events);

    // ---- state --------------------------------------------------------------------
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    State getState() const;
    // True while a touch claimed by this control is down.
    bool isTouchInProgress() const { return m_touchInProgress; }

    // ---- touches ------------------------------------------------------------------
    // Whether the control registers with the TouchDispatcher while running (default
    // true). Turning it off while running unregisters at once.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // The point (design units, scene space) lies inside the control's bounding box.
    bool isTouchInside(const Touch* touch) const;
    bool isPointInside(const Vec2& scenePoint) const;
    // The control and all its ancestors are visible and enabled, and `scenePoint` lies
    // inside the view of every clipping ScrollView among the ancestors.
    bool canClaimAt(const Vec2& scenePoint) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    void onEnter() override;
    void onExit() override;

protected:
    // Called when the state changes (enabled, highlighted) so subclasses can update
    // their looks.
    virtual void needsLayout() {}

private:
    struct Target {
        unsigned events;
        Handler handler;
    };

    void registerTouches();
    void unregisterTouches();

    std::vector<Target> m_targets;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_touchEnabled = true;
    bool m_registered = false;
    bool m_touchInProgress = false;
    bool m_lastInside = false;
};

}  // namespace engine
