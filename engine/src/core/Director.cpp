/*
 * Drives the game one frame at a time: mainLoop runs pending HTTP work, queued input and scheduler
 * time, then switches scenes, draws and empties the autorelease pool. Scene and queue calls made
 * in between only record a wish, in m_sceneStack and m_input. The top of the stack is the scene
 * that is wanted and m_runningScene the one on stage; they may differ until switchSceneIfAsked
 * brings them together at the frame boundary. After end() the next pass through that method tears
 * the scenes down, and reset() puts the object back to its starting state.
 */
#include "engine/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionManager.h"
#include "engine/HttpClient.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

namespace engine {

namespace {

// Kept outside the singleton so that it can still be read once the Director has been destroyed.
bool g_directorAlive = false;

// deliverInput sends the four touch kinds through its default branch, so a new kind that is not a
// touch needs a case of its own there.
enum InputKind { kBegan = 0, kMoved, kEnded, kCancelled, kBack, kMenu, kGameKey, kQuit };

}  // namespace

Director& Director::getInstance() {
    static Director director;
    return director;
}

// Does not create the Director: the result is null before the first getInstance() as well as after
// destruction.
Director* Director::getInstanceIfAlive() {
    return g_directorAlive ? &getInstance() : nullptr;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()),
      m_touchDispatcher(std::make_unique<TouchDispatcher>()),
      m_keypadDispatcher(std::make_unique<KeypadDispatcher>()) {
    // The scheduler gets a plain pointer; ownership stays with m_actionManager.
    m_scheduler->setActionManager(m_actionManager.get());
    g_directorAlive = true;
}

// At process exit: no scene callbacks and no pool (which may be gone already); the
// members release what they hold, and nodes dying meanwhile see no Director.
Director::~Director() {
    g_directorAlive = false;
}

// Scenes go first, while the dispatchers and the scheduler still hold their entries, so that
// onExit and cleanup can unregister in the usual way. What is left in them is dropped afterwards.
void Director::reset() {
    teardownScenes();
    m_sceneStack.clear();
    m_runningScene.reset();
    m_touches.clear();
    m_input.clear();
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_touchDispatcher->removeAllDelegates();
    m_keypadDispatcher->removeAllDelegates();
    // Objects released by the pool may release others in turn; a few rounds settle it.
    for (int round = 0; round < 8 && AutoreleasePool::getInstance().size() > 0; ++round)
        AutoreleasePool::getInstance().clear();
    // mainLoop draws nothing while this is null.
    m_renderer = nullptr;
    m_ended = false;
    // teardownScenes has just set this; left true, it would make a later end() skip its teardown.
    m_scenesTornDown = false;
    m_paused = false;
    m_frameSize = {480, 900};
    m_designSize = {480, 900};
    m_designSizeSet = false;
    m_animationInterval = 1.0 / 60;
    m_totalFrames = 0;
    m_totalTime = 0;
    m_deltaTime = 0;
}

// ---- scenes -------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: null scene ignored");
        return;
    }
    if (!m_sceneStack.empty()) {
        replaceScene(scene);
        return;
    }
    // The scene is only stacked here; its onEnter comes from the next mainLoop.
    m_sceneStack.emplace_back(scene);
}

// Swaps the top entry and leaves the scenes below alone. With A running, replacing by B and then
// by C in the same frame means B never enters: it is cleaned up by dropUnrun, and the boundary
// switches from A straight to C.
void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: null scene ignored");
        return;
    }
    if (m_ended) return;
    if (m_sceneStack.empty()) {
        m_sceneStack.emplace_back(scene);
        return;
    }
    // This reference keeps the old top alive past the assignment below, which may release the
    // stack's last hold on it.
    RefPtr<Scene> dropped = m_sceneStack.back();
    m_sceneStack.back() = scene;
    dropUnrun(dropped.get());
}

// The covered scene stays on the stack, so the switch gives it onExit but no cleanup, and it can
// enter again after a pop.
void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("Director::pushScene: null scene ignored");
        return;
    }
    if (m_ended) return;
    m_sceneStack.emplace_back(scene);
}

// Popping the last scene ends the game instead of leaving an empty stack: [A, B] becomes [A],
// while [A] calls end().
void Director::popScene() {
    if (m_ended) return;
    if (m_sceneStack.size() <= 1) {
        end();
        return;
    }
    RefPtr<Scene> dropped = m_sceneStack.back();
    m_sceneStack.pop_back();
    dropUnrun(dropped.get());
}

// A scene that leaves the stack before it ever ran (replaced or popped while it waited
// for the frame boundary) is cleaned up here, since no switch will: the actions its nodes
// started while off stage would otherwise hold them, and their pictures, for good.
void Director::dropUnrun(Scene* scene) {
    // The running scene is left to switchSceneIfAsked, which calls onExit before cleanup.
    if (!scene || scene == m_runningScene.get()) return;
    // The same scene may be stacked twice; while one entry remains it can still run and must keep
    // its actions.
    for (const RefPtr<Scene>& stacked : m_sceneStack)
        if (stacked.get() == scene) return;
    scene->cleanup();
}

// Sets a flag only, so a handler inside the running scene may call this without having the scene
// torn down under it.
void Director::end() {
    m_ended = true;
}

// Compares the wanted scene with the running one, so several stack changes within a frame collapse
// into one switch, and a push followed by a pop results in none.
void Director::switchSceneIfAsked() {
    if (m_ended) {
        if (!m_scenesTornDown) teardownScenes();
        return;
    }
    Scene* next = m_sceneStack.empty() ? nullptr : m_sceneStack.back().get();
    if (next == m_runningScene.get()) return;
    // The old scene stays alive until the new one has entered.
    RefPtr<Scene> old = m_runningScene;
    if (old) {
        // A scene that was merely covered by a push keeps its actions and schedules; cleanup is
        // for one that has left the stack.
        const bool stillStacked =
            std::any_of(m_sceneStack.begin(), m_sceneStack.end(),
                        [&old](const RefPtr<Scene>& s) { return s.get() == old.get(); });
        if (old->isRunning()) old->onExit();
        if (!stillStacked) old->cleanup();
    }
    // Set before onEnter: if that call replaces the scene again, m_runningScene still holds this
    // one and dropUnrun leaves it alone. The new request waits for the next frame.
    m_runningScene = next;
    if (next && !next->isRunning()) next->onEnter();
    if (next) next->onEnterTransitionDidFinish();
}

// The running scene gets onExit and cleanup, the waiting ones cleanup alone. The loop skips the
// running scene because it is normally on the stack too.
void Director::teardownScenes() {
    if (RefPtr<Scene> old = m_runningScene) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    for (auto& scene : m_sceneStack) {
        if (scene.get() != m_runningScene.get()) scene->cleanup();
    }
    m_runningScene.reset();
    m_sceneStack.clear();
    // Stops switchSceneIfAsked from repeating the teardown on each frame after the end.
    m_scenesTornDown = true;
}

// Pausing stops scheduler updates and drawing. HTTP work, input and scene switches go on, so a key
// handler can still call resume().
void Director::pause() {
    m_paused = true;
}
void Director::resume() {
    m_paused = false;
}

// ---- sizes --------------------------------------------------------------------------

void Director::setFrameSize(float width, float height) {
    // Comparing with !(x > 0) also refuses NaN, for which x <= 0 would be false.
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        log("Director::setFrameSize: %g x %g refused", width, height);
        return;
    }
    m_frameSize = {width, height};
    // Until a design size is chosen it follows the frame, which gives a scale of 1.
    if (!m_designSizeSet) m_designSize = m_frameSize;
}

void Director::setDesignResolutionSize(float width, float height) {
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        log("Director::setDesignResolutionSize: %g x %g refused", width, height);
        return;
    }
    m_designSize = {width, height};
    m_designSizeSet = true;
}

// Takes the smaller ratio so that the whole design area fits. A 480 x 900 design in a 1080 x 1920
// frame has ratios 2.25 and 2.133, so the scale is 2.133.
float Director::getDesignScale() const {
    return std::min(m_frameSize.width / m_designSize.width,
                    m_frameSize.height / m_designSize.height);
}

// Centres the scaled design in the frame and leaves equal bars on the two sides with room to
// spare. In the 1080 x 1920 example the width is 1024, so the viewport starts at x = 28 and y = 0.
Rect Director::getViewport() const {
    const float scale = getDesignScale();
    const float w = m_designSize.width * scale;
    const float h = m_designSize.height * scale;
    return {(m_frameSize.width - w) / 2, (m_frameSize.height - h) / 2, w, h};
}

// Frame y grows downwards and design y upwards, hence the flip. In the same example pixel (540,
// 960) becomes (240, 450). A pixel in a bar lands outside the design area: x = 0 gives about -13.
Vec2 Director::convertFrameToDesign(const Vec2& pixel) const {
    const Rect viewport = getViewport();
    const float scale = getDesignScale();
    return {(pixel.x - viewport.origin.x) / scale,
            m_designSize.height - (pixel.y - viewport.origin.y) / scale};
}

// Exact reverse of convertFrameToDesign, apart from rounding; a change to one has to be made in
// the other.
Vec2 Director::convertDesignToFrame(const Vec2& point) const {
    const Rect viewport = getViewport();
    const float scale = getDesignScale();
    return {viewport.origin.x + point.x * scale,
            viewport.origin.y + (m_designSize.height - point.y) * scale};
}

// Flips y within design units, without scale or viewport: at height 900, y = 100 becomes 800.
// convertToUI is the same flip and so undoes it.
Vec2 Director::convertToGL(const Vec2& viewPoint) const {
    return {viewPoint.x, m_designSize.height - viewPoint.y};
}

Vec2 Director::convertToUI(const Vec2& glPoint) const {
    return {glPoint.x, m_designSize.height - glPoint.y};
}

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        log("Director::setAnimationInterval: %g refused", seconds);
        return;
    }
    // mainLoop does not read this; its time step comes in as dt.
    m_animationInterval = seconds;
}

// ---- input --------------------------------------------------------------------------

void Director::queueTouchBegan(const Vec2& point, int id) {
    // Points reach the Touch objects exactly as queued, with no conversion on the way. m_input has
    // no lock, so the queue calls belong on the thread that runs mainLoop.
    m_input.push_back({kBegan, point, id});
}
void Director::queueTouchMoved(const Vec2& point, int id) {
    m_input.push_back({kMoved, point, id});
}
void Director::queueTouchEnded(const Vec2& point, int id) {
    m_input.push_back({kEnded, point, id});
}
void Director::queueTouchCancelled(const Vec2& point, int id) {
    m_input.push_back({kCancelled, point, id});
}
void Director::queueBackKey() {
    m_input.push_back({kBack, {}, 0});
}
void Director::queueMenuKey() {
    m_input.push_back({kMenu, {}, 0});
}
void Director::queueGameKey(GameKey key) {
    // The key travels in the id field and is cast back in deliverInput.
    m_input.push_back({kGameKey, {}, static_cast<int>(key)});
}
void Director::queueQuitRequest() {
    m_input.push_back({kQuit, {}, 0});
}

// m_touches holds one Touch per id from Began until Ended or Cancelled, so the handlers get the
// same object throughout a gesture.
void Director::deliverTouch(int kind, const Vec2& point, int id) {
    auto it = std::find_if(m_touches.begin(), m_touches.end(),
                           [id](const RefPtr<Touch>& t) { return t->getId() == id; });
    if (kind == kBegan) {
        if (it != m_touches.end()) {
            // A new touch with the id of one in progress: the old one was lost.
            RefPtr<Touch> lost = *it;
            m_touches.erase(it);
            m_touchDispatcher->dispatch(TouchPhase::Cancelled, lost.get());
        }
        RefPtr<Touch> touch(new Touch(id, point));
        touch->release();  // the RefPtr holds the only reference
        m_touches.push_back(touch);
        m_touchDispatcher->dispatch(TouchPhase::Began, touch.get());
        return;
    }
    if (it == m_touches.end()) {
        log("Director: touch %d moved or ended without beginning; ignored", id);
        return;
    }
    // Keeps the touch alive through the dispatch, after its entry has been erased from m_touches.
    RefPtr<Touch> touch = *it;
    // Ended and Cancelled move the touch as well, so handlers see the final point.
    touch->moveTo(point);
    if (kind == kMoved) {
        m_touchDispatcher->dispatch(TouchPhase::Moved, touch.get());
        return;
    }
    m_touches.erase(it);
    m_touchDispatcher->dispatch(kind == kEnded ? TouchPhase::Ended : TouchPhase::Cancelled,
                                touch.get());
}

void Director::deliverInput() {
    std::vector<InputEvent> events;
    // Events queued by a handler go into the emptied m_input and wait for the next frame; the
    // vector being walked does not change.
    events.swap(m_input);
    for (const InputEvent& event : events) {
        // Once a handler has ended the game, the rest of the batch is dropped.
        if (m_ended) break;
        switch (event.kind) {
            case kBack:
                m_keypadDispatcher->dispatch(KeypadDispatcher::Key::Back);
                break;
            case kMenu:
                m_keypadDispatcher->dispatch(KeypadDispatcher::Key::Menu);
                break;
            case kGameKey:
                m_keypadDispatcher->dispatch(static_cast<GameKey>(event.id));
                break;
            case kQuit:
                // The running screen's own quit path (it saves what it saves), then the
                // end, whether or not a screen answered.
                m_keypadDispatcher->dispatchQuit();
                end();
                break;
            default:
                deliverTouch(event.kind, event.point, event.id);
                break;
        }
    }
}

// ---- the frame ----------------------------------------------------------------------

void Director::mainLoop(float dt) {
    // A bad time step counts as zero, so the frame still runs and m_totalTime stays finite and
    // does not go backwards.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    m_deltaTime = dt;
    ++m_totalFrames;
    m_totalTime += dt;
    if (!m_ended) {
        HttpClient::dispatchPending();
        deliverInput();
        // m_ended is tested again because input or HTTP work may just have set it.
        if (!m_paused && !m_ended) m_scheduler->update(dt);
    }
    // Runs after the handlers and scheduler callbacks have returned, so none of them is still
    // executing inside a scene that is being left.
    switchSceneIfAsked();
    if (!m_ended && !m_paused && m_renderer) drawScene(*m_renderer);
    // Comes last so that autoreleased objects made during the frame survive until it is drawn;
    // whatever must live longer needs a reference by now.
    AutoreleasePool::getInstance().clear();
}

// The frame is begun and ended even with no scene on stage.
void Director::drawScene(Renderer& renderer) {
    renderer.beginFrame();
    if (m_runningScene) m_runningScene->visit(renderer, AffineTransform::identity());
    renderer.endFrame();
}

}  // namespace engine
