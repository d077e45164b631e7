/*
 * Collects a new account's data and carries it through registration. The confirm button reads the
 * four fields by tag, checkForm either names the first problem or lets the request go out, and the
 * reply returns through the route set in showSomething. A success saves the phone number and
 * password and opens a one-button box, and closing that leads to the login screen. The panel is
 * the shared state: fields are found in it by tag both when sending and when the reply arrives.
 */
#include "accounts/GameRegist.h"

#include <optional>

#include "accounts/AccountStore.h"
#include "accounts/LoginForm.h"
#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "net/Http.h"
#include "net/ServerApi.h"

GameRegist* GameRegist::create() {
    return createScreen<GameRegist>();
}

engine::Scene* GameRegist::scene() {
    return sceneOf<GameRegist>(kSceneTag, "GameRegist");
}

void GameRegist::showSomething() {
    MyLog("in GameRegist::showSomething");
    Http::getInstance()->setReceiver<GameRegist>(RequestTag::kRegist, SceneTag::kGameRegist,
                                                 &GameRegist::reciveHttpInfo);
    m_registBg = engine::Sprite::create("GameLogin/LoginBg.png");
    if (!m_registBg) return;
    m_registBg->setPosition(m_winSize.width / 2, m_winSize.height / 2);
    addChild(m_registBg);
    // Children are placed in the panel's own coordinates, so these fractions are of the panel
    // picture, not of the window.
    const float w = m_registBg->getContentSize().width;
    const float h = m_registBg->getContentSize().height;

    if (engine::Sprite* title = engine::Sprite::create("GameRegist/AccountRegistText.png")) {
        title->setPosition(w * 0.5f, h * 0.9f);
        m_registBg->addChild(title);
    }
    // One row per field, listed from top to bottom; the tags here are the ones onBtnClick looks up
    // later.
    struct Field {
        const char* placeholder;
        bool password;
        int tag;
        const char* label;
    } const fields[] = {
        {"请输入手机号", false, kPhoneTag, "GameLogin/TelephoneNumberText.png"},
        {"请输入昵称", false, kNameTag, "GameRegist/NameText.png"},
        {"请输入密码", true, kPasswordTag, "GameLogin/PasswordText.png"},
        {"请确认密码", true, kConfirmTag, "GameRegist/SurePasswordText.png"},
    };
    // y is the centre line of the current row and falls by kFieldStep each time. On a panel 600
    // high the rows would stand at 420, 345, 270 and 195.
    float y = h * 0.7f;
    for (const Field& f : fields) {
        if (engine::EditBox* box = LoginForm::createField(f.placeholder, f.password, f.tag)) {
            box->setPosition(w * 0.4f, y);
            m_registBg->addChild(box);
        }
        if (engine::Sprite* label = engine::Sprite::create(f.label)) {
            label->setPosition(w * 0.25f, y);
            m_registBg->addChild(label);
        }
        // Stepped even when a field or label could not be made, so the remaining rows keep their
        // places.
        y -= kFieldStep;
    }
    if (auto* sure =
            LoginForm::createButton("GameRegist/SureRegist1.png", "GameRegist/SureRegist2.png",
                                    kSureBtnTag, [this](engine::Node* b) { onBtnClick(b); })) {
        sure->setPosition(w * 0.5f, h / 7);
        m_registBg->addChild(sure);
    }
    MyLog("in GameRegist::showSomething end");
}

// Leaves without storing anything typed so far. If the login scene cannot be built, this screen
// stays.
void GameRegist::keyBackClicked() {
    MyLog("in GameRegist::keyBackClicked");
    if (engine::Scene* login = GameLogin::scene())
        engine::Director::getInstance().replaceScene(login);
}

std::string GameRegist::checkForm(const std::string& phone, const std::string& name,
                                  const std::string& password, const std::string& confirm) {
    if (!MyTools::isTephonenumber(phone)) return LoginForm::kBadPhoneMsg;
    // size() counts bytes: four Chinese characters of 3 bytes each make 12 and pass, five make 15
    // and are refused, while twelve ASCII letters also pass.
    if (name.empty() || name.size() > kMaxNameBytes) return kBadNameMsg;
    if (password.size() < kMinPasswordBytes) return kShortPasswordMsg;
    // Compared last, so a mismatch is reported only when the first password is long enough.
    if (password != confirm) return kMismatchMsg;
    return "";
}

void GameRegist::onBtnClick(engine::Node* node) {
    MyLog("in GameRegist::onBtnClick");
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    if (node->getTag() != kSureBtnTag) return;
    const std::string phone = LoginForm::fieldText(m_registBg, kPhoneTag);
    const std::string name = LoginForm::fieldText(m_registBg, kNameTag);
    const std::string password = LoginForm::fieldText(m_registBg, kPasswordTag);
    const std::string confirm = LoginForm::fieldText(m_registBg, kConfirmTag);
    const std::string refusal = checkForm(phone, name, password, confirm);
    if (!refusal.empty()) {
        GameGlobal::getInstance()->showMsg(refusal);
        // The message doubles as the reason code: std::string compares its text with the constant,
        // so checkForm must return exactly kMismatchMsg here. Other refusals leave the fields as
        // typed for the player to correct.
        if (refusal == kMismatchMsg) {
            for (int tag : {kPasswordTag, kConfirmTag}) {
                if (auto* box = dynamic_cast<engine::EditBox*>(m_registBg->getChildByTag(tag)))
                    box->setText("");
            }
        }
        return;
    }
    // Reached only with a form that passed all checks. Note the argument order: the password comes
    // before the nickname, unlike in checkForm.
    ServerApi::send(ServerApi::regist(phone, password, name));
    MyLog("in GameRegist::onBtnClick end");
}

void GameRegist::reciveHttpInfo(const std::string& text) {
    MyLog("in GameRegist::reciveHttpInfo");
    // The reply carries the new account's record: its size only.
    engine::logDebug("httpinfo: %zu bytes", text.size());
    std::optional<engine::Json> json = engine::Json::parse(text);
    // Text that does not parse ends here without a message, and the form stays open for another
    // try.
    if (!json) return;
    // The code is compared as text, with "1" for success; other values are treated as a refusal
    // and stay on this screen.
    if (json->getString("code") != "1") {
        GameGlobal::getInstance()->showMsg(json->get("results").getString("message"));
        return;
    }
    // Saved before the box opens, because the login form fills its fields from the store when it
    // is built.
    AccountStore::save(LoginForm::fieldText(m_registBg, kPhoneTag),
                       LoginForm::fieldText(m_registBg, kPasswordTag));
    MsgBox::ask(MsgBox::withText(kRegisteredMsg, 1), this, &GameRegist::onLoginSure);
}

void GameRegist::onLoginSure(engine::Node* node) {
    MyLog("in GameRegist::onLoginSure");
    auto* box = dynamic_cast<MsgBox*>(node);
    // Only the single button's result moves on; a box closed with another result leaves the player
    // on this screen, with the account already stored.
    if (!box || box->m_result != MsgBox::kOneBtnTag) return;
    if (engine::Scene* login = GameLogin::scene())
        engine::Director::getInstance().replaceScene(login);
}
