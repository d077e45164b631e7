#pragma once
// The base of every menu screen: a full-window layer that hears the back key, built in a
// fixed order (layer, back key on, m_winSize and content size, background, the screen's
// own content), wrapped by scene() in a scene of its own whose tag (the same on the
// screen layer) lets server replies find the screen. It also holds the quit handler that
// a screen gives to its quit confirmation. GameLogin itself is the login screen; its form
// is the screen's own content.
//
// Screens are made by create() and scene() and owned by their scene; the Director owns
// the running scene. Set-up runs inside create(); everything else runs on the main
// thread in the Director's input step (back key, touches).

#include <string>

#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "frame/Tags.h"

namespace engine {
class Sprite;
}

class GameLogin : public engine::Layer {
public:
    static constexpr int kSceneTag = SceneTag::kGameLogin;
    static constexpr const char* kQuitQuestion = "确定退出游戏吗？";

    static GameLogin* create();
    static engine::Scene* scene();

    // Layer initialisation, then managerUI(), then showUI().
    bool init() override;
    // Back key on, m_winSize from the window, content size m_winSize.
    virtual void managerUI();
    // showBg(), then showSomething().
    virtual void showUI();
    // "UiBg1.jpg" at the centre of the screen.
    virtual void showBg();
    // The screen's own content (placed over the background); here the login form
    // (LoginForm) and the reply route of "Login" on the login screen.
    virtual void showSomething();
    // To the title page, through SceneFlow (the title page stands on a higher floor).
    void keyBackClicked() override;

    // The close callback of a quit confirmation: on the confirm button (m_result 1) saves
    // the guest's progress when playing without an account and the guest's save was
    // loaded in this process (GameGlobal::m_guestSaveLoaded), then ends the game.
    void whetherQuiteGame(engine::Node* node);
    // The window closed (or the process was told to stop): what a confirmed quit does,
    // without the question; the Director ends the game right after. The base saves a
    // guest's progress like whetherQuiteGame; a screen whose own quit does something else
    // (the title page quits without saving) overrides it, doing the same as its confirm.
    bool quitWithoutAsking() override;

    // Opens the quit confirmation ("确定退出游戏吗？", confirm and cancel) with
    // whetherQuiteGame as its callback. False when a message box already stands.
    bool showQuitConfirmation();

    // The login form's buttons: login (checks, stores the account, sends "Login") and
    // register (the registration screen).
    void onBtnClick(engine::Node* node);
    // The "Login" reply (LoginForm::takeLoginReply).
    void reciveHttpInfo(const std::string& text);

    engine::Size m_winSize;               // design units
    engine::Sprite* m_loginBg = nullptr;  // the login form's panel, a child (login screen only)

protected:
    // Allocates a screen, runs its initialisation and autoreleases it; null (the screen
    // destroyed) when the initialisation fails. Every screen's create() uses it.
    template <typename Screen>
    static Screen* createScreen() {
        return engine::createAutoreleased<Screen>();
    }
    // A scene tagged `tag` holding a new screen with the same tag; null (logged) when the
    // screen cannot be built, so the caller keeps the current scene. Every screen's
    // scene() uses it.
    template <typename Screen>
    static engine::Scene* sceneOf(int tag, const char* name) {
        engine::Scene* holder = engine::Scene::create();
        Screen* screen = holder ? Screen::create() : nullptr;
        if (!screen) return refuseScene(name);
        holder->setTag(tag);
        screen->setTag(tag);
        holder->addChild(screen);
        return holder;
    }
    static engine::Scene* refuseScene(const char* name);
    // What a confirmed quit keeps: a guest's player record and prop levels (nothing after
    // an account login, whose progress lives on the server).
    static void saveGuestProgress();
};
