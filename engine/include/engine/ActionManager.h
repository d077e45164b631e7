#pragma once
// ActionManager: runs every action of every node. Per target a list of running actions
// in order of starting; update(dt) steps them after the timers of the frame (targets in
// order of their first action) and stops and releases the finished ones. A running
// action is retained, and so is its target while it has actions. Adding, removing and
// pausing during update() are safe: an action added during update() first steps in the
// next frame; a removed one is not stepped again. Pausing a target (also before it has
// actions) holds all its actions. The Director owns the one instance.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"

namespace engine {

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target (startWithTarget at once). `paused` applies when the
    // target has no pause state yet. Null arguments are refused with a log line.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    // The first running action with the tag; null when none.
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Drops the pause state of a target that is going away.
    void forgetTarget(Node* target);

    // One frame: dt in seconds.
    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;        // retained while the element lives
        std::vector<Action*> actions;  // retained; null = removed during update
        bool paused = false;
        bool dead = false;
    };

    Element* find(const Node* target) const;
    void removeAt(Element& element, std::size_t index);
    void destroyElement(Element& element);
    void compact();
    void markPaused(Node* target, bool paused);

    std::vector<std::unique_ptr<Element>> m_elements;
    std::unordered_map<const Node*, Element*> m_index;
    // A target is paused when its mark (Node::m_actionsPausedIn) is this generation;
    // removeAllActions() forgets every pause by starting the next.
    std::uint64_t m_pauseGeneration = 1;
    bool m_updating = false;
    bool m_needsCompact = false;
};

}  // namespace engine
