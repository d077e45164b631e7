#pragma once
// Director: runs the game, one frame per mainLoop(dt) call from the front end. It owns
// the scene stack (the running scene and those pushed under it), the Scheduler, the
// ActionManager, the touch and keypad dispatchers and the input queue, and knows the
// frame (pixels) and the design resolution (the game's window size, design units).
//
// One frame, in this order:
//   1. HttpClient::dispatchPending() (replies of requests finished before the frame began:
//      a request sent while this frame's input is handled is answered next frame at the
//      earliest, however fast the server);
//   2. deliver the input queued since the last frame (touches, back key, game keys, a
//      quit request);
//   3. scheduler update (update callbacks, timers, actions) unless paused;
//   4. switch scene if one was asked for: the old scene's onExit (and cleanup when it
//      left the stack), then the new one's onEnter;
//   5. draw unless paused or without a renderer: beginFrame, scene visit, endFrame;
//   6. drain the autorelease pool.
// Scene changes asked at any time (run, replace, push, pop, end) take effect at step 4
// of the frame that follows or is running. The only process-wide singleton of the engine
// core; main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/KeypadDispatcher.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class ActionManager;
class Renderer;
class Scene;
class Scheduler;
class Touch;
class TouchDispatcher;

class Director {
public:
    static Director& getInstance();
    // Null once the process is tearing the Director down (for destructors of nodes that
    // outlive it).
    static Director* getInstanceIfAlive();

    // Back to the state of a fresh start, for tests: the scenes exit and are released,
    // timers, actions, handlers and queued input dropped, the pool drained, counters,
    // sizes, pause and end cleared. The service objects stay the same objects.
    void reset();

    // ---- scenes ---------------------------------------------------------------------
    // The first scene (replaceScene when one already runs).
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Keeps the running scene under the new one (it exits, without cleanup).
    void pushScene(Scene* scene);
    // Back to the scene under the top one; with one scene left, ends the game.
    void popScene();
    // Ends the game: isEnded() turns true at once; the scenes exit at the frame boundary
    // and later frames do nothing but drain the pool.
    void end();
    bool isEnded() const { return m_ended; }
    // The scene being shown (null before the first frame after runWithScene).
    Scene* getRunningScene() const { return m_runningScene.get(); }
    std::size_t getSceneCount() const { return m_sceneStack.size(); }

    // While paused: no timers, no actions, no drawing; input is still delivered.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // ---- sizes ----------------------------------------------------------------------
    // The output's size in pixels (default 480 × 900).
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return m_frameSize; }
    // Show-all: the whole design area is visible, aspect kept, centred (letterboxed).
    // Until set, the design size is the frame size.
    void setDesignResolutionSize(float width, float height);
    // The design resolution: what the game calls the window size.
    Size getWinSize() const { return m_designSize; }
    Size getVisibleSize() const { return m_designSize; }
    Vec2 getVisibleOrigin() const { return {}; }
    // The letterboxed design area inside the frame, in frame pixels (top left origin).
    Rect getViewport() const;
    // Frame pixels per design unit.
    float getDesignScale() const;
    // Frame pixel (y down) -> design point (y up), and back.
    Vec2 convertFrameToDesign(const Vec2& pixel) const;
    Vec2 convertDesignToFrame(const Vec2& point) const;
    // Design point y down <-> y up.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    // Seconds between frames the front end aims for (default 1/60).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }

    // ---- services (owned by the Director, never null) -----------------------------
    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return m_keypadDispatcher.get(); }
    // Not owned; null: nothing is drawn.
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* getRenderer() const { return m_renderer; }

    // ---- input (design points, y up), delivered at the start of the next frame ------
    void queueTouchBegan(const Vec2& point, int id = 0);
    void queueTouchMoved(const Vec2& point, int id = 0);
    void queueTouchEnded(const Vec2& point, int id = 0);
    void queueTouchCancelled(const Vec2& point, int id = 0);
    void queueBackKey();
    void queueMenuKey();
    void queueGameKey(GameKey key);
    // The app closes without asking (window closed, SIGTERM): at the next frame's input
    // step the keypad delegates are asked quitWithoutAsking() (the running screen saves
    // what its quit question would save) and then the game ends, answered or not.
    void queueQuitRequest();
    std::size_t getQueuedInputCount() const { return m_input.size(); }

    // ---- the frame ------------------------------------------------------------------
    // One frame of dt seconds (see the top of this file).
    void mainLoop(float dt);
    // Draws the running scene now (steps 5 without the pause check), e.g. for pictures.
    void drawScene(Renderer& renderer);
    std::uint64_t getTotalFrames() const { return m_totalFrames; }
    // Sum of every dt given to mainLoop, seconds.
    double getTotalTime() const { return m_totalTime; }
    float getDeltaTime() const { return m_deltaTime; }

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director();

    // kind: 0 began, 1 moved, 2 ended, 3 cancelled, 4 back key, 5 menu key, 6 game key
    // (`id` holds the GameKey), 7 quit request.
    struct InputEvent {
        int kind = 0;
        Vec2 point;
        int id = 0;
    };
    void deliverInput();
    void deliverTouch(int kind, const Vec2& point, int id);
    void switchSceneIfAsked();
    void dropUnrun(Scene* scene);
    void teardownScenes();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<TouchDispatcher> m_touchDispatcher;
    std::unique_ptr<KeypadDispatcher> m_keypadDispatcher;
    Renderer* m_renderer = nullptr;

    std::vector<RefPtr<Scene>> m_sceneStack;
    RefPtr<Scene> m_runningScene;
    bool m_ended = false;
    bool m_scenesTornDown = false;
    bool m_paused = false;

    Size m_frameSize{480, 900};
    Size m_designSize{480, 900};
    bool m_designSizeSet = false;
    double m_animationInterval = 1.0 / 60;

    std::vector<InputEvent> m_input;
    std::vector<RefPtr<Touch>> m_touches;  // touches in progress

    std::uint64_t m_totalFrames = 0;
    double m_totalTime = 0;
    float m_deltaTime = 0;
};

}  // namespace engine
