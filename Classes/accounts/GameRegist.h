#pragma once
// The registration screen (scene and layer tag 2): phone number, nickname, password and
// its confirmation on the login screen's panel, and a confirm button. The fields are
// checked in order (the first failing check shows its message; a mismatch of the two
// passwords empties both); a valid form sends "Regist". On success the account is stored
// and, once the player closes the "registered" box, the login screen opens filled in with
// it. The back key returns to the login screen.
//
// Made by scene(), owned by its scene; buttons, the back key and the "Regist" reply
// (routed here by Http) arrive on the main thread.

#include <string>

#include "frame/Tags.h"
#include "menus/GameLogin.h"

namespace engine {
class Sprite;
}

class GameRegist : public GameLogin {
public:
    static constexpr int kSceneTag = SceneTag::kGameRegist;
    // Tags in the panel.
    static constexpr int kPhoneTag = 0;
    static constexpr int kNameTag = 1;
    static constexpr int kPasswordTag = 2;
    static constexpr int kConfirmTag = 3;
    static constexpr int kSureBtnTag = 5;
    // Fields stand this far apart (design units): half a field's height plus 50.
    static constexpr float kFieldStep = 75;
    // Longest nickname in bytes: four Chinese characters in UTF-8.
    static constexpr std::size_t kMaxNameBytes = 12;
    static constexpr std::size_t kMinPasswordBytes = 6;

    static constexpr const char* kBadNameMsg = "昵称输入有误，限制四个汉字";
    static constexpr const char* kShortPasswordMsg = "请输6位以上入密码";
    static constexpr const char* kMismatchMsg = "您两次输入的密码不一样，请重新输入";
    static constexpr const char* kRegisteredMsg = "注册成功，赶紧登陆吧";

    static GameRegist* create();
    static engine::Scene* scene();

    // The form on its own panel; the reply route of "Regist".
    void showSomething() override;
    // To the login screen.
    void keyBackClicked() override;
    // The confirm button: checks the form, then sends "Regist".
    void onBtnClick(engine::Node* node);
    // The "Regist" reply: a refusal shows the server's message; success stores the
    // account and opens the "registered" box.
    void reciveHttpInfo(const std::string& text);
    // The "registered" box closed: on its single button, the login screen.
    void onLoginSure(engine::Node* node);

    // The message of the first check the form fails, in the order of the form; "" when it
    // passes. Lengths are in bytes, the comparison of the two passwords byte for byte.
    static std::string checkForm(const std::string& phone, const std::string& name,
                                 const std::string& password, const std::string& confirm);

    engine::Sprite* m_registBg = nullptr;  // the form's panel, a child
};
