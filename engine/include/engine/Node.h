#pragma once
// Node: the element of the scene tree. A node has a tag, a z-order, an int user value, a
// position, an anchor point, a content size, scale, rotation (degrees, clockwise),
// visibility, colour/opacity and flips; it owns (retains) its children, draws them by
// z-order then by order of adding, and runs actions and scheduled callbacks through the
// Director's ActionManager and Scheduler. onEnter/onExit run when the node joins or leaves
// the running scene. Everything here runs on the main thread, inside the Director's frame.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class NodeState;
class Renderer;
class Scheduler;
class ActionManager;

// Repeat count meaning "for ever" for schedule().
constexpr unsigned kRepeatForever = 0xffffffffu - 1;
// Tag of a node or action that has none.
constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    static Node* create();
    // Subclasses override init() (calling the base first) and are made by create().
    virtual bool init();
    Node();
    ~Node() override;

    // ---- tree -------------------------------------------------------------------------
    // Adding retains the child; a child can have one parent (asserts otherwise).
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    // Removing with cleanup also stops the child's actions and scheduled callbacks.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // The first child with that tag, in order of adding; null when none.
    Node* getChildByTag(int tag) const;
    // In drawing order: z-order, then order of adding.
    const std::vector<Node*>& getChildren() const {
        sortChildrenIfNeeded();
        return m_children;
    }
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    void reorderChild(Node* child, int zOrder);

    // ---- identity ---------------------------------------------------------------------
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int getZOrder() const { return m_zOrder; }
    void setZOrder(int zOrder);
    int getUserValue() const { return m_userValue; }
    void setUserValue(int value) { m_userValue = value; }
    // Class name for diagnostics and the automation dump ("Sprite", "GameScene").
    std::string getTypeName() const;
    // The picture a node shows (file or frame name) and its text, for the dump; empty
    // when it shows none.
    virtual std::string getPictureName() const { return {}; }
    virtual std::string getDisplayText() const { return {}; }
    // The node's game state for the dump (see NodeState.h); most nodes have none.
    virtual void describeState(NodeState& state) const { (void)state; }

    // ---- geometry (design units, parent's space) -------------------------------------
    const Vec2& getPosition() const { return m_position; }
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    virtual void setAnchorPoint(const Vec2& anchor);
    // When true the node's origin (bottom left) sits at its position whatever the anchor;
    // layers and scenes start with it true.
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
    void ignoreAnchorPointForPosition(bool ignore);
    const Size& getContentSize() const { return m_contentSize; }
    virtual void setContentSize(const Size& size);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    float getScale() const { return m_scaleX; }
    void setScale(float scale) {
        setScaleX(scale);
        setScaleY(scale);
    }
    void setScaleX(float scale);
    void setScaleY(float scale);
    float getRotation() const { return m_rotation; }
    void setRotation(float degrees);

    // The content rectangle transformed into the parent's space.
    Rect boundingBox() const;
    // Node (content) space -> parent space, and -> world (scene) space. A node scaled to
    // nothing (scale 0 here or in an ancestor) gives NaN from convertToNodeSpace.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // ---- looks ------------------------------------------------------------------------
    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    const Color3B& getColor() const { return m_color; }
    virtual void setColor(const Color3B& color) { m_color = color; }
    std::uint8_t getOpacity() const { return m_opacity; }
    virtual void setOpacity(std::uint8_t opacity) { m_opacity = opacity; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }
    virtual void setFlipX(bool flip) { m_flipX = flip; }
    virtual void setFlipY(bool flip) { m_flipY = flip; }

    // ---- life in the running scene -------------------------------------------------
    bool isRunning() const { return m_running; }
    // Called when the node (with its subtree) joins / leaves the running scene. Overrides
    // must call the base version. onEnter resumes the node's timers and actions; onExit
    // pauses them.
    virtual void onEnter();
    // After onEnter, once the node is fully on stage (its whole subtree is told).
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and its subtree.
    virtual void cleanup();

    // ---- actions ----------------------------------------------------------------------
    // Starts the action on this node (retained until it ends); returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- scheduled callbacks ----------------------------------------------------------
    // A callback is known by (this node, key). It fires when the time gathered since its
    // last firing reaches `interval` seconds (0: every frame), receiving that time as dt.
    // `repeat` extra firings after the first (kRepeatForever: no end), first firing after
    // `delay`. Scheduling a key that is still pending keeps the pending one (only its
    // interval is updated).
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();
    // Member-function forms: schedule(&PigFactory::tick, 1.0f). The key is the member.
    template <typename T>
    void schedule(void (T::*method)(float), float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule([self, method](float dt) { (self->*method)(dt); }, memberKey(method), interval,
                 repeat, delay);
    }
    template <typename T>
    void scheduleOnce(void (T::*method)(float), float delay) {
        schedule(method, 0, 0, delay);
    }
    template <typename T>
    void unschedule(void (T::*method)(float)) {
        unschedule(memberKey(method));
    }
    template <typename T>
    bool isScheduled(void (T::*method)(float)) const {
        return isScheduled(memberKey(method));
    }
    // Per-frame update(dt) of this node, before the timers of the same frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // Pauses / resumes every timer and action of this node (not of its children).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // ---- drawing (called by the Director; see Renderer.h) -----------------------------
    // Draws this node and its subtree: children with z < 0, this node's draw(), the
    // other children. `parentToWorld` maps the parent's space into the scene's.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Draws this node's own content; `nodeToWorld` maps its content space to the scene's.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

protected:
    // Children sorted for drawing (z, then order of adding); sorts lazily.
    void sortChildrenIfNeeded() const;

    template <typename M>
    static std::string memberKey(M method) {
        std::string key(sizeof method, '\0');
        std::memcpy(key.data(), &method, sizeof method);
        return key;
    }

private:
    friend class ActionManager;

    void detachChild(Node* child, bool cleanup);

    void markTransformDirty() { m_transformDirty = true; }

    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children;
    mutable bool m_childrenSorted = true;
    unsigned m_orderOfArrival = 0;
    int m_tag = kInvalidTag;
    int m_zOrder = 0;
    int m_userValue = 0;
    Vec2 m_position;
    Vec2 m_anchorPoint;
    bool m_ignoreAnchor = false;
    Size m_contentSize;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;
    bool m_visible = true;
    Color3B m_color;
    std::uint8_t m_opacity = 255;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_running = false;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_transform;
    // The ActionManager's pause state of this node: the generation of pauses it was paused
    // in (0: not paused). Kept here, not in a set, since every node leaving the stage is
    // paused and forgotten when it dies.
    std::uint64_t m_actionsPausedIn = 0;
};

}  // namespace engine
