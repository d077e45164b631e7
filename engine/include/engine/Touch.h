#pragma once
// Touch: one finger on the screen, in design coordinates (origin bottom left, y up).
// The Director makes one when a touch begins, updates it on every move and drops it when
// the touch ends; handlers get it for the duration of a call and retain it if they keep
// it. TouchDelegate: what a targeted touch handler answers (see TouchDispatcher.h). A
// delegate that is destroyed while registered is removed from its dispatcher.

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class TouchDispatcher;

class Touch : public Ref {
public:
    Touch(int id, const Vec2& location)
        : m_id(id), m_location(location), m_previous(location), m_start(location) {}

    int getId() const { return m_id; }
    // Design units, y up.
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }
    // The same points with y down (design units from the top left), as some screen code
    // expects; Director::convertToGL turns them back.
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;

    // Used by the Director when the finger moves.
    void moveTo(const Vec2& location) {
        m_previous = m_location;
        m_location = location;
    }

private:
    int m_id;
    Vec2 m_location;
    Vec2 m_previous;
    Vec2 m_start;
};

class TouchDelegate {
public:
    virtual ~TouchDelegate();
    TouchDelegate() = default;
    TouchDelegate(const TouchDelegate&) = delete;
    TouchDelegate& operator=(const TouchDelegate&) = delete;

    // Return true to claim the touch: only a claimer receives its moved/ended/cancelled.
    virtual bool onTouchBegan(Touch* touch) {
        (void)touch;
        return false;
    }
    virtual void onTouchMoved(Touch* touch) { (void)touch; }
    virtual void onTouchEnded(Touch* touch) { (void)touch; }
    virtual void onTouchCancelled(Touch* touch) { (void)touch; }

private:
    friend class TouchDispatcher;
    TouchDispatcher* m_touchDispatcher = nullptr;
};

}  // namespace engine
