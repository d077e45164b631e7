/*
 * Steps the running actions of nodes, grouped in one element per target. m_index finds an element
 * by its node, while m_elements owns the elements and sets the order they are stepped in. The
 * manager retains each action, and the target once per element, and gives both back on removal.
 * While update walks the lists, removal just empties a slot or marks an element dead; compact
 * erases these after the walk. The pause mark sits on the node itself, so a node without actions
 * can be paused too.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

ActionManager::~ActionManager() {
    for (auto& element : m_elements) {
        for (Action* action : element->actions) {
            if (action) action->release();
        }
        // A dead element has already handed its target reference to the autorelease pool in
        // destroyElement.
        if (!element->dead) element->target->release();
    }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = m_index.find(target);
    return it == m_index.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: null %s refused", action ? "target" : "action");
        return;
    }
    // An action that has a target counts as running, which keeps one action object from being
    // listed twice.
    if (action->getTarget()) {
        log("ActionManager::addAction: the action is already running; refused");
        return;
    }
    Element* element = find(target);
    if (!element) {
        auto made = std::make_unique<Element>();
        element = made.get();
        element->target = target;
        target->retain();
        // paused matters just for a target that gets a new element. Passing false does not lift an
        // earlier pause: the next line reads the mark that pauseTarget may have left.
        if (paused) markPaused(target, true);
        element->paused = isTargetPaused(target);
        m_index.emplace(target, element);
        m_elements.push_back(std::move(made));
    }
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

// Takes the action out of the books before stop() runs, so code called from there no longer finds
// it. During update the slot is emptied instead of erased: {A, B, C} without B becomes {A, null,
// C}, and C keeps index 2. The element may be freed by compact, so it is not touched after stop().
void ActionManager::removeAt(Element& element, std::size_t index) {
    Action* action = element.actions[index];
    if (!action) return;
    if (m_updating) {
        element.actions[index] = nullptr;
        m_needsCompact = true;
    } else {
        element.actions.erase(element.actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    bool anyLeft = std::any_of(element.actions.begin(), element.actions.end(),
                               [](Action* a) { return a != nullptr; });
    if (!anyLeft) destroyElement(element);
    action->stop();
    action->release();
    if (!m_updating && m_needsCompact) compact();
}

void ActionManager::destroyElement(Element& element) {
    if (element.dead) return;
    element.dead = true;
    // Gone from the index at once, so an action added to the same target later in this frame gets
    // a fresh element.
    m_index.erase(element.target);
    m_needsCompact = true;
    // Deferred to the end of the frame: the target may be the object whose method asked
    // for the removal.
    element.target->autorelease();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end())
        removeAt(*element, static_cast<std::size_t>(it - element->actions.begin()));
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    // The earliest added match goes; others with the same tag keep running.
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        Action* action = element->actions[i];
        if (action && action->getTag() == tag) {
            removeAt(*element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    // The copy takes over the manager's references. With the slots emptied first, a removal made
    // from stop() cannot release the same action twice.
    std::vector<Action*> actions = element->actions;
    std::fill(element->actions.begin(), element->actions.end(), nullptr);
    destroyElement(*element);
    for (Action* action : actions) {
        if (!action) continue;
        action->stop();
        action->release();
    }
    if (!m_updating) compact();
}

void ActionManager::removeAllActions() {
    // Targets are collected first because each removal may compact m_elements, which would upset a
    // walk over it.
    std::vector<Node*> targets;
    for (auto& element : m_elements) {
        if (!element->dead) targets.push_back(element->target);
    }
    for (Node* target : targets)
        removeAllActionsFromTarget(target);
    // Makes earlier pause marks stale without visiting the nodes: a mark of 3 no longer matches
    // once the generation is 4.
    ++m_pauseGeneration;
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Element* element = find(target)) {
        for (Action* action : element->actions) {
            if (action && action->getTag() == tag) return action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    return static_cast<std::size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                                  [](Action* a) { return a != nullptr; }));
}

// 0 stands for not paused, so the generation itself must not be 0.
void ActionManager::markPaused(Node* target, bool paused) {
    target->m_actionsPausedIn = paused ? m_pauseGeneration : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (!target) return;
    markPaused(target, true);
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (!target) return;
    markPaused(target, false);
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    return target && target->m_actionsPausedIn == m_pauseGeneration;
}

void ActionManager::forgetTarget(Node* target) {
    if (target) markPaused(target, false);
}

// Must not run while update walks the lists, since it shifts slots and frees elements.
void ActionManager::compact() {
    for (auto& element : m_elements) {
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    }
    m_elements.erase(
        std::remove_if(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->dead; }),
        m_elements.end());
    m_needsCompact = false;
}

void ActionManager::update(float dt) {
    m_updating = true;
    // Elements and actions added during the walk are appended; nothing moves until
    // compaction, so walking by index up to the counts at the start is safe and leaves
    // the newcomers for the next frame.
    const std::size_t elementCount = m_elements.size();
    for (std::size_t i = 0; i < elementCount; ++i) {
        Element* element = m_elements[i].get();
        if (element->dead || element->paused) continue;
        // An action may remove the element and so give up its hold on the target; this reference
        // keeps the node alive until its actions are through.
        RefPtr<Node> keepTarget(element->target);
        const std::size_t actionCount = element->actions.size();
        for (std::size_t j = 0; j < actionCount; ++j) {
            Action* action = element->actions[j];
            if (!action) continue;
            RefPtr<Action> keepAction(action);
            action->step(dt);
            // step may have removed the action itself, leaving the slot null; the comparison
            // prevents a second removal.
            if (element->actions[j] == action && action->isDone()) removeAt(*element, j);
            // A pause or removal made by one action takes effect before the next one is stepped.
            if (element->dead || element->paused) break;
        }
    }
    m_updating = false;
    if (m_needsCompact) compact();
}

}  // namespace engine
