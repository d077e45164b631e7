#pragma once
// GameScene: the layer of a run, one level played from start to end. It builds the run's
// objects in a fixed order (background, road, HUD, speed control, spawner, runner, and
// the first-run guide) and registers each in GameGlobal; turns horizontal swipes into
// lane changes of the runner (the desktop keys and the game controller come through the
// same operations); asks before quitting on the back key; and takes the server replies
// that arrive while a run is on screen (the score upload, the chest panel's requests).
// Road objects live on this layer at z-order 2, the runner at 3, the HUD at 10.
//
// Made by scene(level) (a scene tagged 8 holding the layer, also tagged 8) whenever a
// level starts, always by replacing the running scene; registered as the game layer and
// owned by its scene. Touches: a handler at the modal priority that does not swallow, so
// that the panels standing over the run take their touches first (a level end panel at
// the same priority registers later and is served first; the message box claims one step
// before the modal priority) and swallow them.

#include <string>

#include "engine/Layer.h"
#include "engine/ModalLayer.h"
#include "frame/Tags.h"

namespace engine {
class Scene;
}

class GameScene : public engine::Layer {
public:
    static constexpr int kTag = SceneTag::kGameScene;
    static constexpr int kTouchPriority = engine::ModalLayer::kModalTouchPriority;
    static constexpr float kSwipeDistance = 5;  // design units a swipe must exceed
    // z-orders of the run's layers of objects.
    static constexpr int kRoadObjectZ = 2;
    static constexpr int kPersonZ = 3;
    static constexpr int kInterfaceZ = 10;

    // A new scene (tag 8) holding a new run of `level` (1-25); null when it cannot be
    // built (a level outside the table).
    static engine::Scene* scene(int level);
    static GameScene* create(int level);
    bool init(int level);
    using engine::Layer::init;
    // Builds the run's objects in their order (see the source).
    void initScene();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void keyBackClicked() override;
    // Left / Right: the lane change of a swipe; Action: the charge button; Pause: the
    // pause button, and while the pause box stands its go-on button (the key toggles).
    // Otherwise ignored while a modal panel covers the run, as touches are.
    void keyGameClicked(engine::GameKey key) override;

    // Server replies while the run is on screen ("PutScore"; the chest panel's tags).
    void reciveHttpInfo(const std::string& reply, const std::string& tag);
    void reciveHttpInfoFailed(const std::string& tag);
    // Message box callbacks: the back key's question; the failed upload's notice.
    void whetherQuiteGame(engine::Node* box);
    void quiteGame(engine::Node* box);

    // The chapter (1-5) of a level.
    static int chapterOf(int level) { return (level - 1) / 5 + 1; }

    int m_level = 1;
    bool m_isTouchOnUI = false;
    engine::Vec2 m_touchBeganPos;

private:
    // The lane change of a qualifying swipe: dx > 5 right, dx < -5 left; nothing while
    // the game is paused.
    void swipeLane(float dx);
    // True while a modal panel (message box, level end panel, loading overlay) or the
    // first-run guide page stands in the running scene, so that nothing of the run may be
    // touched.
    bool isCoveredByModal() const;
    void buildRunner();
    static void registerRoutes();
};
