/*
 * Builds the login panel and carries a login from typed fields to the chapter map. Checked fields
 * are stored and passed to sendLogin, which the title page also calls directly with the stored
 * account. Either way the reply ends in takeLoginReply, which turns the JSON into a PlayerInfo,
 * puts it in GameGlobal, opens the map and reports the login. The field and button makers also
 * serve the registration form, and fieldText reads values back by panel and tag.
 */
#include "accounts/LoginForm.h"

#include <optional>

#include "accounts/AccountStore.h"
#include "accounts/GameRegist.h"
#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "frame/UiTools.h"
#include "menus/ChooseLayer.h"
#include "menus/GameLogin.h"
#include "net/ServerApi.h"

namespace {

// A picture of the panel at a point of the panel.
void addPicture(engine::Node* panel, const char* file, float x, float y) {
    // A missing picture is left out, and the rest of the panel is still built.
    if (engine::Sprite* picture = engine::Sprite::create(file)) {
        picture->setPosition(x, y);
        panel->addChild(picture);
    }
}

// The record of a "Login" reply's results; none when one of its values is not a string.
std::optional<PlayerInfo> playerFrom(const engine::Json& results) {
    PlayerInfo player;
    // The two arrays run in parallel: entry i of keys fills entry i of fields, so a new value
    // needs a place in both and a higher loop bound.
    std::string* fields[] = {&player.id,   &player.name,  &player.curpoints,
                             &player.gold, &player.score, &player.resurrection};
    const char* keys[] = {"id", "name", "curpoints", "gold", "score", "resurrection"};
    for (int i = 0; i < 6; ++i) {
        engine::Json value = results.get(keys[i]);
        // Numbers are not converted: a gold value of 100 without quotes rejects the whole record,
        // as does a missing key if its value is not a string. The half-filled local record is
        // dropped, so the caller never sees it.
        if (!value.isString()) return std::nullopt;
        *fields[i] = value.asString();
    }
    return player;
}

}  // namespace

engine::EditBox* LoginForm::createField(const std::string& placeholder, bool password, int tag) {
    engine::EditBox* field = engine::EditBox::create(
        {kFieldWidth, kFieldHeight}, engine::Scale9Sprite::create("GameLogin/EditBg.png"));
    if (!field) return nullptr;
    // The anchor is the middle of the left edge, so setPosition gives where the field begins:
    // placed at x = 192, it reaches to 432.
    field->setAnchorPoint({0, 0.5f});
    field->setFontColor(kFieldTextColor);
    field->setPlaceHolder(placeholder);
    field->setPlaceholderFontColor({100, 100, 100});
    if (password) field->setInputFlag(engine::EditBox::InputFlag::Password);
    field->setTag(tag);
    return field;
}

// Returns null when the button cannot be made, which callers test before placing it. The action
// gets the pressed node, so one handler can serve several buttons by their tags.
engine::ControlButton* LoginForm::createButton(const std::string& normal,
                                               const std::string& pressed, int tag,
                                               std::function<void(engine::Node*)> action) {
    engine::ControlButton* button = UiTools::createPictureButton(normal, pressed);
    if (!button) return nullptr;
    button->setTag(tag);
    button->addTargetWithActionForControlEvents(std::move(action),
                                                engine::Control::kEventTouchUpInside);
    return button;
}

engine::Sprite* LoginForm::build(GameLogin* screen) {
    MyLog("in LoginForm::build");
    engine::Sprite* panel = engine::Sprite::create("GameLogin/LoginBg.png");
    // Without the background there is nothing to hold the form, so nothing is added to the screen
    // and the caller gets null.
    if (!panel) return nullptr;
    panel->setPosition(screen->m_winSize.width / 2, screen->m_winSize.height / 2);
    screen->addChild(panel);
    const engine::Size size = panel->getContentSize();
    const float w = size.width;
    const float h = size.height;

    addPicture(panel, "GameLogin/GameLoginText.png", w * 0.5f, h * 0.9f);
    // The store is read while this table is filled, so the form shows the account as it was when
    // the panel was built.
    struct Field {
        const char* placeholder;
        bool password;
        int tag;
        float y;
        const char* label;
        std::string text;
    } fields[] = {
        {"请输入账号", false, kPhoneTag, h * 0.595f, "GameLogin/TelephoneNumberText.png",
         AccountStore::getAccount()},
        {"请输入密码", true, kPasswordTag, h * 0.455f, "GameLogin/PasswordText.png",
         AccountStore::getPassword()},
    };
    for (const Field& f : fields) {
        if (engine::EditBox* box = createField(f.placeholder, f.password, f.tag)) {
            box->setText(f.text);
            box->setPosition(w * 0.4f, f.y);
            panel->addChild(box);
        }
        addPicture(panel, f.label, w * 0.25f, f.y);
    }

    // The raw screen pointer is usable here because the buttons sit in the panel, which is a child
    // of that same screen.
    auto onClick = [screen](engine::Node* button) { screen->onBtnClick(button); };
    if (auto* login = createButton("GameLogin/LoginBtnBg1.png", "GameLogin/LoginBtnBg2.png",
                                   kLoginBtnTag, onClick)) {
        login->setPosition(w * 0.25f, h * 0.1f);
        panel->addChild(login);
    }
    if (auto* regist = createButton("GameLogin/RegistBtnBg1.png", "GameLogin/RegistBtnBg2.png",
                                    kRegistBtnTag, onClick)) {
        regist->setPosition(w * 0.75f, h * 0.1f);
        panel->addChild(regist);
    }
    MyLog("in LoginForm::build end");
    return panel;
}

std::string LoginForm::fieldText(engine::Node* panel, int tag) {
    // A null panel, an unused tag and a node that is not an edit box all give "", the same as an
    // empty field.
    auto* field = panel ? dynamic_cast<engine::EditBox*>(panel->getChildByTag(tag)) : nullptr;
    return field ? field->getText() : std::string();
}

// Stops at the first failing check, before anything is stored or sent, so a mistyped number does
// not replace the stored account.
void LoginForm::login(engine::Node* panel) {
    MyLog("in LoginForm::login");
    const std::string phone = fieldText(panel, kPhoneTag);
    const std::string password = fieldText(panel, kPasswordTag);
    GameGlobal* global = GameGlobal::getInstance();
    if (!MyTools::isTephonenumber(phone)) {
        global->showMsg(kBadPhoneMsg);
        return;
    }
    if (password.empty()) {
        global->showMsg(kNoPasswordMsg);
        return;
    }
    // Stored before any reply: a refused login keeps them for the next auto-login.
    AccountStore::save(phone, password);
    sendLogin(phone, password);
    MyLog("in LoginForm::login end");
}

void LoginForm::sendLogin(const std::string& account, const std::string& password) {
    // Sets online mode when the request goes out, not when it succeeds. The token must be set up
    // before send, so that this very request can carry it.
    GameGlobal::getInstance()->m_isOnline = 1;
    AccountStore::keepDeviceToken();
    ServerApi::send(ServerApi::login(account, password));
}

void LoginForm::takeLoginReply(const std::string& text) {
    MyLog("in GameLogin::reciveHttpInfo");
    std::optional<engine::Json> json = engine::Json::parse(text);
    if (!json) return;
    const std::string code = json->getString("code");
    engine::logDebug("code = %s", code.c_str());
    // On a refusal, results holds the message to show; on success, it holds the player's record
    // and the gift.
    const engine::Json results = json->get("results");
    GameGlobal* global = GameGlobal::getInstance();
    if (code != "1") {
        global->showMsg(results.getString("message"));
        return;
    }
    // The record is complete or not used at all: GameGlobal keeps its former player when one value
    // is unsuitable.
    std::optional<PlayerInfo> player = playerFrom(results);
    if (!player) {
        engine::log("GameLogin: a login reply whose record is not all text was ignored");
        return;
    }
    // Set before the map is built, so the new scene finds the server's record in GameGlobal.
    global->m_playerInfo = *player;
    // A reply without "givegold" passes "0", the same value a guest start uses.
    if (engine::Scene* map = ChooseLayer::scene(results.getString("givegold", "0"), false))
        engine::Director::getInstance().replaceScene(map);
    // Sent after the map has been put in place, and also when the map could not be built, since
    // the login itself succeeded.
    commitInfo(*player);
}

// Also called for guests when a network is available, so the record may come from the local save
// as well as from a login reply.
void LoginForm::commitInfo(const PlayerInfo& player) {
    ServerApi::send(ServerApi::changelog(player));
}
