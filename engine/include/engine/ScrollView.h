#pragma once
// ScrollView: a window of a given view size onto a larger container node that the
// player drags with a finger. The container is the view's only scrolled child; its
// position inside the view is the "content offset" (design units, the container's
// bottom-left corner relative to the view's). Drawing is clipped to the view rectangle.
// Dragging follows the touch along the allowed direction(s); dragged past the limits the
// content moves at half speed and bounces back when released; a release during a fast
// drag lets the content glide to a stop. Every change of the content offset, whether by
// touch, glide, bounce or code, calls the delegate's scrollViewDidScroll.
//
// Offset limits: horizontally [viewW - containerW, 0], vertically [viewH - containerH,
// the same or 0, whichever is larger]: content narrower than the view sits at its left,
// content shorter than the view sits at its top. (Container size times its scale.)
//
// Owned by its parent like any node; the view owns the container. Like a layer it ignores
// its anchor point for positioning until told otherwise. While running and
// touch-enabled it registers with the TouchDispatcher at priority 0 without swallowing,
// so buttons inside it (priority 1) still get the touch. Touches arrive in the
// Director's input step; glides, bounces and animated offsets run as a per-frame timer of
// the view (scheduler step). Its touch handlers are public so a modal panel can forward
// touches to it.

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class ScrollView;

// Told about scrolling; not owned by the view (it usually owns the view).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset.
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    // After a change of the container's scale (this engine has no pinch zoom, so only
    // code changes it through setZoomScale).
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Node, public TouchDelegate {
public:
    ScrollView();
    enum class Direction { None, Horizontal, Vertical, Both };

    static constexpr int kTouchPriority = 0;
    // Distance (design units) a touch must travel before it counts as a drag.
    static constexpr float kDragThreshold = 7.0f;
    // Duration (seconds) of an animated offset change and of the bounce back.
    static constexpr float kAnimationDuration = 0.15f;

    // A view of `viewSize` (design units) onto `container`; a null container makes an
    // empty node of the view's size.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init(const Size& viewSize, Node* container);
    using Node::init;
    ~ScrollView() override;

    // ---- geometry -----------------------------------------------------------------
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    // Replaces the container (retained as the view's child); the offset becomes (0, 0).
    void setContainer(Node* container);
    Node* getContainer() const { return m_container; }
    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }

    // ---- offset -------------------------------------------------------------------
    // Moves the container to `offset`. Animated: an ease-out over kAnimationDuration,
    // notifying the delegate every frame. Clamped to the limits only when the view is
    // not bounceable.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // The same, animated over `seconds`.
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Container scale (no pinch zoom here; code may set it).
    void setZoomScale(float scale);
    float getZoomScale() const;

    // ---- behaviour ----------------------------------------------------------------
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }
    // Default true: dragging past the limits is allowed and bounces back.
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    // Default true: drawing is clipped to the view.
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }
    // Default true; turning it off while running unregisters at once.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // True between a claimed touch's start and end.
    bool isTouchInProgress() const { return m_touching; }
    // True once the current (or last) touch travelled far enough to scroll.
    bool isDragging() const { return m_dragging; }
    // The view rectangle in scene space (axis-aligned bounds when rotated).
    Rect getViewRectInScene() const;
    // Stops a glide, bounce or offset animation where it is.
    void stopScrolling();

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    // Runs after every offset change, before the delegate is told, and after a change of
    // the view size (TableView lays out its visible cells here).
    virtual void onContentOffsetChanged() {}
    Vec2 clampOffset(const Vec2& offset) const;

private:
    enum class Motion { None, Animate, Glide };

    void applyOffset(const Vec2& offset);
    void startAnimation(const Vec2& target, float seconds);
    void stepMotion(float dt);
    void bounceBackIfNeeded();
    void registerTouches();
    void unregisterTouches();
    bool canClaimAt(const Vec2& scenePoint) const;

    Size m_viewSize;
    Node* m_container = nullptr;
    Direction m_direction = Direction::Both;
    ScrollViewDelegate* m_delegate = nullptr;
    bool m_bounceable = true;
    bool m_clipping = true;
    bool m_touchEnabled = true;
    bool m_registered = false;
    bool m_touching = false;
    bool m_dragging = false;
    Vec2 m_touchStart;
    Vec2 m_lastTouch;
    Vec2 m_velocity;  // design units per touch-move event, for the glide
    Motion m_motion = Motion::None;
    Vec2 m_animFrom;
    Vec2 m_animTo;
    float m_animDuration = 0;
    float m_animElapsed = 0;
};

}  // namespace engine
