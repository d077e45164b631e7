/*
 * Runs the title page as a chain: the first intro animation calls the second, which calls showBtn,
 * so the buttons exist only once the intro is over. Both buttons report to one click handler that
 * tells them apart by tag. Start either sends a login, whose reply comes back through Http and is
 * handed to LoginForm, or prepares a guest and replaces the scene at once. The back key opens a
 * question box whose result decides whether the Director ends.
 */
#include "accounts/FirstPage.h"

#include "accounts/AccountStore.h"
#include "accounts/LoginForm.h"
#include "engine/AudioEngine.h"
#include "engine/CompositeActions.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "menus/ChooseLayer.h"
#include "net/Http.h"
#include "persistence/LocalData.h"
#include "platform/TheThirdParty.h"

namespace {

constexpr float kFrameSeconds = 0.1f;

// A sprite of `first` at the bottom centre that plays `pattern` once, then calls `next`
// and goes.
void playIntroStep(FirstPage* page, const char* first, const char* pattern, int frames,
                   std::function<void()> next) {
    engine::Sprite* effect = engine::Sprite::create(first);
    engine::ActionInterval* animation =
        Actions::FrameAnimation(pattern, frames, kFrameSeconds, false);
    // With a picture or animation missing, the step is skipped and the chain goes on at once, so
    // the player still reaches the buttons.
    if (!effect || !animation) {
        next();
        return;
    }
    effect->setAnchorPoint({0.5f, 0});
    effect->setPosition(page->m_winSize.width * 0.5f, 0);
    page->addChild(effect);
    // The callback runs before the sprite removes itself, so the next step's sprite is already on
    // the page when this one goes.
    effect->runAction(engine::Sequence::create(animation, engine::CallFunc::create(std::move(next)),
                                               engine::RemoveSelf::create()));
}

}  // namespace

FirstPage* FirstPage::create() {
    return createScreen<FirstPage>();
}

engine::Scene* FirstPage::scene() {
    return sceneOf<FirstPage>(kSceneTag, "FirstPage");
}

void FirstPage::showSomething() {
    MyLog("in FirstPage::showSomething");
    // The route is set before the intro starts, so it is in place by the time the start button can
    // send a login.
    Http::getInstance()->setReceiver<FirstPage>(RequestTag::kLogin, SceneTag::kFirstPage,
                                                &FirstPage::reciveHttpInfo);
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnMusic"))
        engine::AudioEngine::getInstance().playBackgroundMusic("Music/ui.mp3", true);
    playIntroStep(this, "FirstPage/Effect/1.png", "FirstPage/Effect/%d.png", 17,
                  [this] { showTheSecondEffect(); });
    MyLog("in FirstPage::showSomething end");
}

void FirstPage::showTheSecondEffect() {
    MyLog("in FirstPage::showTheSecondEffect");
    playIntroStep(this, "FirstPage/Effect/Other1.png", "FirstPage/Effect/Other%d.png", 2,
                  [this] { showBtn(); });
}

void FirstPage::showBtn() {
    MyLog("in FirstPage::showBtn");
    const float w = m_winSize.width;
    const float h = m_winSize.height;
    if (engine::Sprite* title = engine::Sprite::create("FirstPage/Title.png")) {
        title->setPosition(w * 0.5f, h * 7 / 8);
        title->setTag(kTitleTag);
        addChild(title);
    }
    auto onClick = [this](engine::Node* button) { onBtnClick(button); };
    const engine::Vec2 startAt(w * 0.5f, h * 0.25f);
    if (auto* start =
            LoginForm::createButton("FirstPage/StartGameBtnBg1.png",
                                    "FirstPage/StartGameBtnBg2.png", kStartBtnTag, onClick)) {
        start->setPosition(startAt);
        addChild(start);
    }
    engine::Sprite* glow = engine::Sprite::create("FirstPage/BtnEffect/1.png");
    engine::ActionInterval* shine =
        Actions::FrameAnimation("FirstPage/BtnEffect/%d.png", 22, kFrameSeconds, false);
    // The glow is decoration and needs both its picture and its animation; without either, the
    // start button works alone. It loops for as long as its sprite lives, one round taking 22 x
    // 0.1 = 2.2 s.
    if (glow && shine) {
        glow->setPosition(startAt.x - 10, startAt.y + 28);
        addChild(glow);
        glow->runAction(engine::RepeatForever::create(shine));
    }
    if (auto* change = LoginForm::createButton(
            "FirstPage/SwitchAcc1.png", "FirstPage/SwitchAcc2.png", kSwitchAccBtnTag, onClick)) {
        change->setPosition(w * 0.5f, h * 0.125f);
        addChild(change);
    }
    MyLog("in FirstPage::showBtn end");
}

// The handler relies on the tag given in showBtn. If the login scene cannot be built, the page
// simply stays.
void FirstPage::onBtnClick(engine::Node* node) {
    MyLog("in FirstPage::onBtnClick");
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    if (node->getTag() == kSwitchAccBtnTag) {
        if (engine::Scene* login = GameLogin::scene())
            engine::Director::getInstance().replaceScene(login);
    } else if (node->getTag() == kStartBtnTag) {
        start();
    }
    MyLog("in FirstPage::onBtnClick end");
}

// Chooses between login and guest by what is stored, not by the network: a stored account is tried
// even when no network is reported. Connectivity decides only whether the grade is updated and
// whether a guest's values are reported.
void FirstPage::start() {
    const bool online = TheThirdParty::isNetworkAvailable();
    if (online) TheThirdParty::updateGrade();
    const std::string account = AccountStore::getAccount();
    const std::string password = AccountStore::getPassword();
    // One stored value is enough to try the login; the guest branch needs both to be empty.
    if (!account.empty() || !password.empty()) {
        // The page stays until the reply; the loading overlay takes every touch meanwhile.
        LoginForm::sendLogin(account, password);
        return;
    }
    GameGlobal* global = GameGlobal::getInstance();
    global->m_isOnline = 0;
    // The save must be read before commitInfo, which sends the player's values held in GameGlobal,
    // and before the map is built.
    LocalData::initLocalData();
    if (online) LoginForm::commitInfo(global->m_playerInfo);
    if (engine::Scene* map = ChooseLayer::scene("0", false))
        engine::Director::getInstance().replaceScene(map);
}

void FirstPage::reciveHttpInfo(const std::string& text) {
    LoginForm::takeLoginReply(text);
}

void FirstPage::keyBackClicked() {
    MyLog("in FirstPage::keyBackClicked");
    MsgBox::ask(MsgBox::withText(kQuitQuestion, 2), this, &FirstPage::whetherQuiteGame);
}

// Called when the box closes, whichever button did it. The cast guards against a node that is not
// a message box, and a result other than the confirm tag leaves the page as it was.
void FirstPage::whetherQuiteGame(engine::Node* node) {
    MyLog("in FirstPage::whetherQuiteGame");
    auto* box = dynamic_cast<MsgBox*>(node);
    if (box && box->m_result == MsgBox::kSureBtnTag) engine::Director::getInstance().end();
}

bool FirstPage::quitWithoutAsking() {
    MyLog("in FirstPage::quitWithoutAsking");
    return true;
}
