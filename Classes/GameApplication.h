#pragma once
// The program's application object. The front end makes one per process with the frame
// size (pixels of the screen or window), calls applicationDidFinishLaunching() once
// before the first frame, and the background/foreground hooks when the app is hidden and
// shown again. It has no state of its own: it configures the Director and the settings
// store and starts the first scene.

#include "engine/Types.h"

namespace engine {
class Scene;
}

class GameApplication {
public:
    // Frame size in pixels.
    GameApplication(float frameWidth, float frameHeight);
    ~GameApplication() = default;
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // Start in the layout editor instead of the title page (before launching).
    void setStartInEditor(bool editor) { m_startInEditor = editor; }

    // Fits the design resolution, sets the 1/60 s frame interval, writes the first-run
    // sound settings and runs the first scene. False (logged) when the frame size is not
    // a usable screen.
    bool applicationDidFinishLaunching();
    // Pauses the Director (timers, actions, drawing) and the background music.
    void applicationDidEnterBackground();
    // Resumes both.
    void applicationWillEnterForeground();

    // The design resolution for a frame: the frame's aspect ratio, containing 480 x 900,
    // either 480 wide or 900 high (design units). Zero when the frame has no area.
    static engine::Size designResolutionFor(const engine::Size& frame);
    // Writes the first-run defaults unless "IsFirstSoundsSet" is already true.
    static void applyFirstRunSettings();
    // Fills SceneFlow with the screens that lower floors return to (title page, chapter
    // map). Done at launch; test fixtures call it too. Until the title page exists, its
    // place is taken by startAsGuest.
    static void registerScenes();
    // The guest start of the title page: guest mode, the guest's save read into GameGlobal
    // (LocalData::initLocalData), the menus' music, and a new chapter map on the chapter
    // strip. The first scene of the game and the login screen's way back.
    static engine::Scene* startAsGuest();

    static constexpr float kDesignWidth = 480;
    static constexpr float kDesignHeight = 900;

private:
    engine::Size m_frameSize;
    bool m_startInEditor = false;
};
