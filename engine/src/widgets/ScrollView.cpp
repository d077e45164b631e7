/*
 * Shows a container node through a fixed-size window and moves it by drags, timed animations and
 * glides. The scroll offset is the container's own position; applyOffset changes it, then tells
 * the subclass hook and the delegate. Touch handlers turn finger travel into offsets and keep the
 * last step as m_velocity, which on release either feeds a glide or gives way to an animation back
 * inside the limits. Animations and glides share m_motion and one scheduled callback, stepMotion,
 * so only one of them runs at a time.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/TouchDispatcher.h"

namespace engine {

namespace {

const char* const kMotionKey = "ScrollView.motion";
// Per-frame factor by which a glide slows down, and the speed (design units a frame)
// under which it stops.
constexpr float kGlideDamping = 0.9f;
constexpr float kGlideStopSpeed = 0.5f;
// Dragged past a limit, the content follows the finger at this fraction.
constexpr float kOverscrollFactor = 0.5f;

Rect boundsOf(const AffineTransform& transform, const Size& size) {
    return transform.applyToRect(Rect(0, 0, size.width, size.height));
}

}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    unregisterTouches();
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createAutoreleased<ScrollView>(viewSize, container);
}

bool ScrollView::init(const Size& viewSize, Node* container) {
    if (!Node::init()) return false;
    ignoreAnchorPointForPosition(true);
    setViewSize(viewSize);
    if (!container) {
        container = Node::create();
        if (!container) return false;
        container->setContentSize(viewSize);
    }
    setContainer(container);
    return true;
}

// ---- geometry ----------------------------------------------------------------------

void ScrollView::setViewSize(const Size& size) {
    if (m_viewSize == size) return;
    m_viewSize = size;
    Node::setContentSize(size);
    // A larger view may uncover content that a table has not built yet.
    if (m_container) onContentOffsetChanged();
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    stopScrolling();
    if (m_container) removeChild(m_container, true);
    m_container = container;
    // With the anchor at the lower left corner, the container's position is where that corner lies
    // in the view, which the offset limits rely on.
    m_container->ignoreAnchorPointForPosition(false);
    m_container->setAnchorPoint({0, 0});
    m_container->setPosition(0, 0);
    addChild(m_container);
}

Vec2 ScrollView::getContentOffset() const {
    return m_container ? m_container->getPosition() : Vec2();
}

// Offset at which the content's right and top edges meet the view's, using scaled sizes. In a view
// 300 high, content 1000 high gives y = -700. Content 200 high gives 100, and so does
// maxContainerOffset, so short content is pinned to the top of the view.
Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) return {};
    const Size& c = m_container->getContentSize();
    float width = c.width * m_container->getScaleX();
    float height = c.height * m_container->getScaleY();
    return {std::min(0.0f, m_viewSize.width - width), m_viewSize.height - height};
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!m_container) return {};
    float height = m_container->getContentSize().height * m_container->getScaleY();
    return {0, std::max(0.0f, m_viewSize.height - height)};
}

// Both limits come from the same sizes, so lo does not exceed hi, which std::clamp requires.
Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = minContainerOffset();
    Vec2 hi = maxContainerOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

Rect ScrollView::getViewRectInScene() const {
    return boundsOf(nodeToWorldTransform(), m_viewSize);
}

void ScrollView::setZoomScale(float scale) {
    if (!m_container || m_container->getScale() == scale) return;
    m_container->setScale(scale);
    if (m_delegate) m_delegate->scrollViewDidZoom(this);
}

float ScrollView::getZoomScale() const {
    return m_container ? m_container->getScale() : 1.0f;
}

// ---- offset ------------------------------------------------------------------------

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    stopScrolling();
    applyOffset(m_bounceable ? offset : clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    Vec2 target = m_bounceable ? offset : clampOffset(offset);
    if (seconds <= 0) {
        stopScrolling();
        applyOffset(target);
        return;
    }
    startAnimation(target, seconds);
}

// An unchanged offset returns early and notifies nobody, so a caller that needs the hook to run
// regardless must see to that itself.
void ScrollView::applyOffset(const Vec2& offset) {
    if (!m_container || m_container->getPosition() == offset) return;
    m_container->setPosition(offset);
    // The delegate may remove the view from its parent.
    retain();
    onContentOffsetChanged();
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
    release();
}

void ScrollView::startAnimation(const Vec2& target, float seconds) {
    // stopScrolling resets m_motion, so it has to come before the new mode is set. The duration
    // must be above zero, since stepMotion divides by it.
    stopScrolling();
    m_motion = Motion::Animate;
    m_animFrom = getContentOffset();
    m_animTo = target;
    m_animDuration = seconds;
    m_animElapsed = 0;
    schedule([this](float dt) { stepMotion(dt); }, kMotionKey, 0);
}

// Leaves the content where it is, even past a limit. m_touching is not changed, so a drag carries
// on with the next move.
void ScrollView::stopScrolling() {
    m_motion = Motion::None;
    m_velocity = {};
    unschedule(kMotionKey);
}

void ScrollView::stepMotion(float dt) {
    if (m_motion == Motion::Animate) {
        m_animElapsed += dt;
        // With a duration of 0.3 s and 0.1 s elapsed, t is 1/3 and the sine of 30 degrees puts the
        // content halfway. The cap at 1 makes a long frame land on the target instead of swinging
        // back.
        float t = std::min(1.0f, m_animElapsed / m_animDuration);
        // Sine ease-out: fast start, gentle arrival.
        float eased = std::sin(t * kPi / 2);
        Vec2 target = m_animTo;
        // Stopping before applyOffset lets a delegate start a new motion from scrollViewDidScroll
        // without having it cancelled here.
        if (t >= 1) stopScrolling();
        applyOffset(t >= 1 ? target : m_animFrom + (target - m_animFrom) * eased);
        return;
    }
    if (m_motion == Motion::Glide) {
        // Velocity is in units a frame, so dt plays no part. A release at 10 moves the content 10,
        // 9, 8.1 and so on, until the damped speed is under 0.5 or a step crosses a limit.
        Vec2 next = getContentOffset() + m_velocity;
        m_velocity = m_velocity * kGlideDamping;
        Vec2 clamped = clampOffset(next);
        bool outside = !(clamped == next);
        if (!m_bounceable) next = clamped;
        if (outside || m_velocity.length() < kGlideStopSpeed) {
            stopScrolling();
            applyOffset(next);
            bounceBackIfNeeded();
            return;
        }
        applyOffset(next);
        return;
    }
    stopScrolling();
}

void ScrollView::bounceBackIfNeeded() {
    Vec2 offset = getContentOffset();
    Vec2 inside = clampOffset(offset);
    if (inside == offset) return;
    startAnimation(inside, kAnimationDuration);
}

// ---- touches -----------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (!isRunning()) return;
    if (enabled) {
        registerTouches();
    } else {
        unregisterTouches();
        m_touching = false;
    }
}

// The point must also lie inside every enclosing scroll view that clips, and no node up to the
// root may be invisible. So a list in a scrolled page can't be dragged by its cut-off part.
bool ScrollView::canClaimAt(const Vec2& scenePoint) const {
    if (!getViewRectInScene().containsPoint(scenePoint)) return false;
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
        if (auto* view = dynamic_cast<const ScrollView*>(node);
            view && view != this && view->isClippingToBounds() &&
            !view->getViewRectInScene().containsPoint(scenePoint))
            return false;
    }
    return true;
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // Single-touch, as for controls: a new touch replaces one whose end never came.
    if (!touch || !m_touchEnabled || !m_container) return false;
    if (m_touching) {
        m_touching = false;
        bounceBackIfNeeded();
    }
    Vec2 point = touch->getLocation();
    if (!canClaimAt(point)) return false;
    stopScrolling();
    m_touching = true;
    m_dragging = false;
    m_touchStart = point;
    m_lastTouch = point;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!touch || !m_touching) return;
    Vec2 point = touch->getLocation();
    bool horizontal = m_direction == Direction::Horizontal || m_direction == Direction::Both;
    bool vertical = m_direction == Direction::Vertical || m_direction == Direction::Both;
    if (!m_dragging) {
        Vec2 travel = point - m_touchStart;
        if (!horizontal) travel.x = 0;
        if (!vertical) travel.y = 0;
        // m_lastTouch isn't updated on this early return, so the first step of a drag covers the
        // whole travel: from a start at y 100, a first accepted point at 112 gives a delta of 12.
        if (travel.length() < kDragThreshold) return;
        m_dragging = true;
    }
    Vec2 delta = point - m_lastTouch;
    m_lastTouch = point;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    Vec2 offset = getContentOffset();
    Vec2 next = offset + delta;
    Vec2 clamped = clampOffset(next);
    if (!m_bounceable) {
        next = clamped;
    } else {
        // Each axis is damped by itself. At the limit y = 0, a delta of 10 moves the content 5;
        // from -4 the same delta would reach 6, which is outside too, and ends at 1.
        if (clamped.x != next.x) next.x = offset.x + delta.x * kOverscrollFactor;
        if (clamped.y != next.y) next.y = offset.y + delta.y * kOverscrollFactor;
    }
    // Holds the step after damping or clamping. It is set before applyOffset, so a delegate that
    // stops the view from its callback also clears it.
    m_velocity = next - offset;
    applyOffset(next);
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!touch || !m_touching) return;
    m_touching = false;
    if (!m_dragging) return;
    Vec2 offset = getContentOffset();
    // A glide needs content within its limits and a last step of at least 2 units (0.5 * 4).
    if (clampOffset(offset) == offset && m_velocity.length() >= kGlideStopSpeed * 4) {
        m_motion = Motion::Glide;
        schedule([this](float dt) { stepMotion(dt); }, kMotionKey, 0);
        return;
    }
    m_velocity = {};
    bounceBackIfNeeded();
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (!touch || !m_touching) return;
    m_touching = false;
    m_velocity = {};
    bounceBackIfNeeded();
}

void ScrollView::onEnter() {
    Node::onEnter();
    if (m_touchEnabled) registerTouches();
}

void ScrollView::onExit() {
    unregisterTouches();
    m_touching = false;
    Node::onExit();
}

void ScrollView::registerTouches() {
    if (m_registered) return;
    Director::getInstance().getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    m_registered = true;
}

void ScrollView::unregisterTouches() {
    if (!m_registered) return;
    m_registered = false;
    // The destructor also leads here, possibly after the Director is gone, so the instance is
    // asked for without assuming it is alive.
    if (Director* director = Director::getInstanceIfAlive())
        director->getTouchDispatcher()->removeDelegate(this);
}

// ---- drawing -----------------------------------------------------------------------

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    if (!m_clipping) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    renderer.pushClip(boundsOf(nodeToParentTransform().then(parentToWorld), m_viewSize));
    Node::visit(renderer, parentToWorld);
    renderer.popClip();
}

}  // namespace engine
