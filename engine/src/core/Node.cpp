/*
 * Implements the node tree: a parent retains its children and passes entering, leaving, clean-up
 * and drawing down to them. Actions and scheduled callbacks go to the Director's ActionManager and
 * Scheduler with the node as their target; without a Director those calls do nothing. onEnter
 * resumes both and onExit pauses them, so whatever is started off the stage waits there. Enter,
 * exit and clean-up walk a retained copy of the child list, as callbacks may change the tree,
 * while visit walks the live list. Each node caches its own transform to its parent, and world
 * transforms are put together from these on request.
 */
#include "engine/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"

namespace engine {

namespace {

// Gives every addChild/reorderChild a later place among children of equal z-order.
unsigned g_nextOrderOfArrival = 1;

// Null when no Director is alive. Callers test for it, so a node that outlives the Director can
// still be destroyed.
Scheduler* scheduler() {
    Director* director = Director::getInstanceIfAlive();
    return director ? director->getScheduler() : nullptr;
}

ActionManager* actionManager() {
    Director* director = Director::getInstanceIfAlive();
    return director ? director->getActionManager() : nullptr;
}

// The children as they are now, each retained, so that callbacks may change the tree.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

}  // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

Node::Node() = default;

Node::~Node() {
    for (Node* child : m_children) {
        // A child may live on through someone else's reference, so its pointer to this dying
        // parent is cleared before the release.
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    // The scheduler knows targets by bare address and does not retain them. Entries left behind
    // would call into a destroyed node, or be taken for those of a later node at the same address.
    if (Scheduler* s = scheduler()) s->unscheduleAllForTarget(this);
    if (ActionManager* a = actionManager()) {
        a->removeAllActionsFromTarget(this);
        a->forgetTarget(this);
    }
}

// ---- tree ---------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    // Keeps the z-order and tag the child already has, such as a z-order set while it had no
    // parent.
    addChild(child, child->m_zOrder, child->m_tag);
}

void Node::addChild(Node* child, int zOrder) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    addChild(child, zOrder, child->m_tag);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    if (child->m_parent) {
        log("Node::addChild: a %s already has a parent; not added to this %s",
            child->getTypeName().c_str(), getTypeName().c_str());
        return;
    }
    // The walk starts at this node, so it catches both adding a node to itself and adding one of
    // its ancestors. Such a ring would make every walk up the parents endless.
    for (const Node* n = this; n; n = n->m_parent) {
        if (n == child) {
            log("Node::addChild: a node cannot be added inside itself");
            return;
        }
    }
    // m_children holds plain pointers; this retain is matched by the release in detachChild or in
    // the destructor.
    child->retain();
    child->m_parent = this;
    child->m_zOrder = zOrder;
    child->m_tag = tag;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    m_children.push_back(child);
    m_childrenSorted = false;
    // A running parent brings the child in before addChild returns. Otherwise the child waits for
    // the parent's own onEnter.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->m_parent != this) return;
    detachChild(child, cleanup);
}

// Leaving and clean-up run while the child is still linked, so its callbacks can reach the parent;
// unlinking comes last. The local reference keeps the child alive if those callbacks drop the
// others. Without cleanup, actions and scheduled callbacks stay paused and go on when the child
// enters again.
void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> keep(child);
    if (child->m_running) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have removed the child already.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    // Erasing keeps the order of the rest, so m_childrenSorted stays valid.
    m_children.erase(it);
    child->m_parent = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        log("Node::removeChildByTag: no child with tag %d", tag);
    }
}

void Node::removeAllChildren(bool cleanup) {
    for (auto& child : snapshot(m_children)) {
        // Callbacks of a child removed earlier in the loop may have detached this one or moved it
        // to another parent.
        if (child->m_parent == this) detachChild(child.get(), cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    Node* found = nullptr;
    for (Node* child : m_children) {
        // Picks the earliest arrival, not the first in the list, because sorting for drawing
        // rearranges the list. With arrivals 12 and 30 under one tag, 12 is returned whatever the
        // z-orders are.
        if (child->m_tag == tag && (!found || child->m_orderOfArrival < found->m_orderOfArrival)) {
            found = child;
        }
    }
    return found;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->m_parent != this) return;
    child->m_zOrder = zOrder;
    // A new arrival number puts the child last among those of equal z-order, even when zOrder is
    // unchanged. The sort itself waits for the next visit.
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    m_childrenSorted = false;
}

void Node::setZOrder(int zOrder) {
    if (m_parent) {
        m_parent->reorderChild(this, zOrder);
    } else {
        m_zOrder = zOrder;
    }
}

void Node::sortChildrenIfNeeded() const {
    if (m_childrenSorted) return;
    // Insertion sort: stable and fast on the nearly sorted lists of real scenes.
    for (std::size_t i = 1; i < m_children.size(); ++i) {
        // The item is held out while greater neighbours move right. For z-orders 0, 2, 1 the last
        // round moves 2 to the end and puts 1 in the middle.
        Node* item = m_children[i];
        std::size_t j = i;
        while (j > 0 && (m_children[j - 1]->m_zOrder > item->m_zOrder ||
                         (m_children[j - 1]->m_zOrder == item->m_zOrder &&
                          m_children[j - 1]->m_orderOfArrival > item->m_orderOfArrival))) {
            m_children[j] = m_children[j - 1];
            --j;
        }
        m_children[j] = item;
    }
    m_childrenSorted = true;
}

// typeid on *this gives the type of the actual object, so a subclass reports its own name. The
// demangled text is allocated with malloc and therefore freed with std::free; if demangling fails,
// the mangled name is used. "engine::Scene" comes back as "Scene".
std::string Node::getTypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    const std::string prefix = "engine::";
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return name;
}

// ---- geometry -----------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchorPoint = anchor;
    markTransformDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    markTransformDirty();
}

void Node::setScaleX(float scale) {
    m_scaleX = scale;
    markTransformDirty();
}

void Node::setScaleY(float scale) {
    m_scaleY = scale;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    markTransformDirty();
}

// Recomputed after a setter has marked it dirty. It depends on this node's fields alone, so moving
// a parent does not make it stale.
AffineTransform Node::nodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    // Scale and rotation act about the anchor point; the anchor sits at the position
    // (or, ignoring the anchor, the content origin does). Clockwise with y up.
    const Vec2 anchor(m_anchorPoint.x * m_contentSize.width,
                      m_anchorPoint.y * m_contentSize.height);
    float cosR = 1, sinR = 0;
    if (m_rotation != 0) {
        const float radians = degreesToRadians(m_rotation);
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    AffineTransform t;
    // At 90 degrees with scale 1, a is 0 and b is -1: the node's x axis points down, which is the
    // clockwise turn.
    t.a = cosR * m_scaleX;
    t.b = -sinR * m_scaleX;
    t.c = sinR * m_scaleY;
    t.d = cosR * m_scaleY;
    Vec2 origin = m_position;
    if (m_ignoreAnchor) origin += anchor;
    // Chosen so that the anchor lands on origin. Size 100x40, anchor (0.5, 0.5), position (200,
    // 100), unscaled: the anchor is (50, 20), giving tx 150 and ty 80. With the anchor ignored,
    // origin becomes (250, 120) and the translation is (200, 100).
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    m_transform = t;
    m_transformDirty = false;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // The node's own transform applies first, then that of each parent up to the root. The product
    // is not cached, so each call walks the whole chain.
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = t.then(p->nodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    // Needs non-zero scales from this node up to the root, as a transform flattened by a zero
    // scale has no inverse.
    return nodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

// Given in the parent's coordinates and built from this node's content size alone; children that
// stick out do not widen it.
Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(
        Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// ---- life in the running scene ------------------------------------------------------

void Node::onEnter() {
    for (auto& child : snapshot(m_children)) {
        // A sibling's onEnter may have removed this child or already brought it in, hence both
        // tests.
        if (child->m_parent == this && !child->m_running) child->onEnter();
    }
    m_running = true;
    resumeSchedulerAndActions();
    // A child added while the others were entering (a screen opening a box on its scene
    // from its own onEnter) found this node not yet running: it enters now.
    if (std::none_of(m_children.begin(), m_children.end(),
                     [](const Node* child) { return !child->m_running; }))
        return;
    // m_running is true by now, so a child added during this second pass is entered by addChild
    // itself.
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this && !child->m_running) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExit() {
    // What a node schedules off the stage starts paused (schedule() passes !m_running), so
    // the scheduler keeps a pause state only for a node it knows already: most nodes of a
    // screen have no callback, and leaving costs them no entry.
    if (Scheduler* s = scheduler(); s && s->knowsTarget(this)) s->pauseTarget(this);
    // Needs no such check: pausing here just sets a mark on the node and creates no entry.
    if (ActionManager* a = actionManager()) a->pauseTarget(this);
    // Cleared before the children leave, so a child added from one of their onExit calls is not
    // entered.
    m_running = false;
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this && child->m_running) child->onExit();
    }
}

// Ends the actions and callbacks of the whole subtree but leaves the tree itself intact.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (auto& child : snapshot(m_children))
        child->cleanup();
}

// ---- actions ------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action ignored on a %s", getTypeName().c_str());
        return nullptr;
    }
    // Off the stage the action is added paused and starts moving when the node enters. The action
    // is returned even if the manager refuses it.
    if (ActionManager* a = actionManager()) a->addAction(action, this, !m_running);
    return action;
}

void Node::stopAction(Action* action) {
    // The target check keeps a node from stopping an action that belongs to another node.
    if (ActionManager* a = actionManager(); a && action && action->getOriginalTarget() == this)
        a->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* a = actionManager()) a->removeActionByTag(tag, this);
}

void Node::stopAllActions() {
    if (ActionManager* a = actionManager()) a->removeAllActionsFromTarget(this);
}

Action* Node::getActionByTag(int tag) const {
    ActionManager* a = actionManager();
    return a ? a->getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    ActionManager* a = actionManager();
    return a ? a->getNumberOfRunningActionsInTarget(this) : 0;
}

// ---- scheduled callbacks ------------------------------------------------------------

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    // If the key is still pending, the scheduler changes the interval and drops the new callback,
    // repeat and delay.
    if (Scheduler* s = scheduler())
        s->schedule(std::move(callback), this, key, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay) {
    // Repeat 0 means no firing after the first. With delay 0 as well, the callback runs at the
    // next scheduler update that reaches it unpaused.
    schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = scheduler()) s->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    Scheduler* s = scheduler();
    return s && s->isScheduled(key, this);
}

void Node::unscheduleAllSelectors() {
    // Only the callbacks go: the pause state stays.
    if (Scheduler* s = scheduler()) s->unscheduleCallbacksOf(this);
}

void Node::scheduleUpdate() {
    // The lambda holds a bare this, so it depends on the destructor to unschedule it. A second
    // call replaces the callback and adds no second entry.
    if (Scheduler* s = scheduler())
        s->scheduleUpdate([this](float dt) { update(dt); }, this, 0, !m_running);
}

void Node::unscheduleUpdate() {
    if (Scheduler* s = scheduler()) s->unscheduleUpdate(this);
}

// Affects this node alone; its children keep running.
void Node::pauseSchedulerAndActions() {
    if (Scheduler* s = scheduler()) s->pauseTarget(this);
    if (ActionManager* a = actionManager()) a->pauseTarget(this);
}

// onEnter calls this too, so a pause set by hand before entering does not outlast the entry.
void Node::resumeSchedulerAndActions() {
    if (Scheduler* s = scheduler()) s->resumeTarget(this);
    if (ActionManager* a = actionManager()) a->resumeTarget(this);
}

// ---- drawing ------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // Hides the whole subtree, since the children are reached from here.
    if (!m_visible) return;
    sortChildrenIfNeeded();
    const AffineTransform toWorld = nodeToParentTransform().then(parentToWorld);
    std::size_t i = 0;
    // Children with negative z-order are drawn beneath the node, the rest above it, with i
    // carrying on where it stopped. For -1, 0, 3 that is one child, the node, then two children.
    // The split relies on the sort above.
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i)
        m_children[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (; i < m_children.size(); ++i)
        m_children[i]->visit(renderer, toWorld);
}

void Node::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    (void)renderer;
    (void)nodeToWorld;
}

}  // namespace engine
