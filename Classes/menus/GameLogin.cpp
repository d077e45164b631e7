/*
 * Runs the set-up that menu screens share and, for the login screen itself, the form and its
 * traffic. init() calls managerUI() and then showUI(), and a derived screen changes the result by
 * overriding these steps or showBg() and showSomething(). A click goes through onBtnClick() to
 * LoginForm, and the server's answer returns to reciveHttpInfo() by the route showSomething()
 * registers. A confirmed quit and a closed window both save through saveGuestProgress().
 */
#include "menus/GameLogin.h"

#include "accounts/GameRegist.h"
#include "accounts/LoginForm.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "frame/SceneFlow.h"
#include "frame/Tags.h"
#include "net/Http.h"
#include "persistence/LocalData.h"

GameLogin* GameLogin::create() {
    return createScreen<GameLogin>();
}

engine::Scene* GameLogin::scene() {
    return sceneOf<GameLogin>(kSceneTag, "GameLogin");
}

engine::Scene* GameLogin::refuseScene(const char* name) {
    engine::log("%s: the screen could not be built; the current scene stays", name);
    return nullptr;
}

bool GameLogin::init() {
    MyLog("in GameLogin::init");
    // The layer must stand before the steps below add children to it; on failure nothing of the
    // screen is built.
    if (!Layer::init()) return false;
    managerUI();
    showUI();
    MyLog("in GameLogin::init end");
    return true;
}

void GameLogin::managerUI() {
    MyLog("in GameLogin::managerUI");
    setKeypadEnabled(true);
    // Set before showUI(), because the background and the screen's content are placed by
    // m_winSize.
    m_winSize = engine::Director::getInstance().getWinSize();
    setContentSize(m_winSize);
    MyLog("in GameLogin::managerUI end");
}

void GameLogin::showUI() {
    MyLog("in GameLogin::showUI");
    // The background goes in first, so the content added after it is drawn on top.
    showBg();
    showSomething();
    MyLog("in GameLogin::showUI end");
}

void GameLogin::showBg() {
    MyLog("in GameLogin::showBg");
    engine::Sprite* background = engine::Sprite::create("UiBg1.jpg");
    if (background) {
        background->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        addChild(background);
    }
    MyLog("in GameLogin::showBg end");
}

void GameLogin::showSomething() {
    MyLog("in GameLogin::showSomething");
    // Kept because the login button hands this panel back to LoginForm::login().
    m_loginBg = LoginForm::build(this);
    // The route is tied to the request's tag and the login scene's tag, so scene() must tag the
    // screen with that same value.
    Http::getInstance()->setReceiver<GameLogin>(RequestTag::kLogin, SceneTag::kGameLogin,
                                                &GameLogin::reciveHttpInfo);
    MyLog("in GameLogin::showSomething end");
}

void GameLogin::onBtnClick(engine::Node* node) {
    MyLog("in GameLogin::onBtnClick");
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    // A tag that is neither of the two only makes the click sound.
    if (node->getTag() == LoginForm::kLoginBtnTag) {
        LoginForm::login(m_loginBg);
    } else if (node->getTag() == LoginForm::kRegistBtnTag) {
        // When the registration screen cannot be built, the login form stays up.
        if (engine::Scene* regist = GameRegist::scene())
            engine::Director::getInstance().replaceScene(regist);
    }
    MyLog("in GameLogin::onBtnClick end");
}

void GameLogin::reciveHttpInfo(const std::string& text) {
    LoginForm::takeLoginReply(text);
}

void GameLogin::keyBackClicked() {
    MyLog("in GameLogin::keyBackClicked");
    SceneFlow::replaceScene(SceneFlow::titlePage());
    MyLog("in GameLogin::keyBackClicked end");
}

bool GameLogin::showQuitConfirmation() {
    MyLog("in GameLogin::showQuitConfirmation");
    // ask() gives null when no box was opened, which becomes false for the caller.
    return MsgBox::ask(MsgBox::withText(kQuitQuestion, 2), this, &GameLogin::whetherQuiteGame) !=
           nullptr;
}

void GameLogin::whetherQuiteGame(engine::Node* node) {
    MyLog("in GameLogin::whetherQuiteGame");
    auto* box = dynamic_cast<MsgBox*>(node);
    // Only the confirm button goes on; any other result closes the question without a save.
    if (!box || box->m_result != MsgBox::kSureBtnTag) return;
    MyLog("in GameLogin::whetherQuiteGame msg_surebtn");
    // The save comes first, since ending the game leaves no later step to do it.
    saveGuestProgress();
    engine::Director::getInstance().end();
}

void GameLogin::saveGuestProgress() {
    GameGlobal* global = GameGlobal::getInstance();
    // Only a game that loaded the guest's save may write it: a record that was never read
    // from it would replace the player's progress with a new guest's.
    if (global->m_isOnline == 0 && global->m_guestSaveLoaded) {
        LocalData::saveLocalPlayerInfo(global->m_playerInfo);
        LocalData::saveLocalPropsInfoList(global->m_propsList);
    }
}

bool GameLogin::quitWithoutAsking() {
    MyLog("in GameLogin::quitWithoutAsking");
    // Keeps the same progress as whetherQuiteGame(); a change to what one of them saves belongs in
    // the shared helper.
    saveGuestProgress();
    return true;
}
