#pragma once
// The title page, the game's first screen (scene and layer tag 0): after a 1.9 s intro it
// shows the start and switch-account buttons. Start logs in with the account stored on
// the device (the page stays until the "Login" reply) or, with none, starts a guest from
// the local save store and opens the chapter map. Switch account opens the login screen.
// The back key asks before quitting; quitting here saves nothing.
//
// Made by scene(), owned by its scene. The intro runs on the Director's actions; buttons,
// the back key and the "Login" reply (routed here by Http) arrive on the main thread.

#include <string>

#include "frame/Tags.h"
#include "menus/GameLogin.h"

class FirstPage : public GameLogin {
public:
    static constexpr int kSceneTag = SceneTag::kFirstPage;
    static constexpr int kStartBtnTag = 0;
    static constexpr int kSwitchAccBtnTag = 1;
    // Tag of the title picture, which appears with the buttons.
    static constexpr int kTitleTag = 100;

    static FirstPage* create();
    static engine::Scene* scene();

    // The menu music, then the intro's first animation ("FirstPage/Effect/%d.png", 17
    // frames of 0.1 s); the reply route of "Login" on the title page.
    void showSomething() override;
    // The intro's second animation ("FirstPage/Effect/Other%d.png", 2 frames of 0.1 s).
    void showTheSecondEffect();
    // The title, the start button with its glow, the switch-account button.
    void showBtn();
    void onBtnClick(engine::Node* node);
    // The "Login" reply of the auto-login (as the login screen takes it).
    void reciveHttpInfo(const std::string& text);

    // The quit confirmation, handled by whetherQuiteGame.
    void keyBackClicked() override;
    // Ends the game on the confirm button, saving nothing; other buttons close the box.
    void whetherQuiteGame(engine::Node* node);
    // The window closed (or the process was told to stop): the title page's quit saves
    // nothing, so neither does this (the screen base would save a guest's progress).
    bool quitWithoutAsking() override;

private:
    void start();
};
