#pragma once
// The login screen's form and the login reply, shared by the screens that log in. The
// form (a panel "GameLogin/LoginBg.png" at the screen's centre holding the phone and
// password fields, filled from the stored account, and the login and register buttons)
// is built into a GameLogin by its showSomething. The login button checks the fields,
// stores the account and sends "Login"; the reply, whether the login screen or the title
// page sent it, makes the server's record the player's and opens the chapter map.
//
// The edit fields and buttons of both account forms are made here too, in one look.
// Static operations only; the widgets are children of the caller's panel. Main thread.

#include <functional>
#include <string>

#include "engine/Types.h"
#include "frame/PlayerInfo.h"

namespace engine {
class ControlButton;
class EditBox;
class Node;
class Sprite;
}  // namespace engine
class GameLogin;

class LoginForm {
public:
    // Tags in the login panel.
    static constexpr int kPhoneTag = 0;
    static constexpr int kPasswordTag = 1;
    static constexpr int kLoginBtnTag = 2;
    static constexpr int kRegistBtnTag = 3;
    // Field size (design units) and placeholder colour of both account forms.
    static constexpr float kFieldWidth = 240;
    static constexpr float kFieldHeight = 50;
    // Typed text is dark brown, not white: the field picture is light, and white text on
    // it cannot be read.
    static constexpr engine::Color3B kFieldTextColor{90, 50, 20};

    static constexpr const char* kBadPhoneMsg = "手机号输入有误，请重新输入";
    static constexpr const char* kNoPasswordMsg = "请输入密码";

    // Builds the form into `screen` and returns its panel (a child of the screen).
    static engine::Sprite* build(GameLogin* screen);

    // An edit field of the account forms: 240 x 50 on "GameLogin/EditBg.png", anchor
    // (0, 0.5), white text, grey placeholder; dots instead of the text when `password`.
    static engine::EditBox* createField(const std::string& placeholder, bool password, int tag);
    // A picture button of the account forms: `normal` / `pressed` backgrounds, the normal
    // picture's size, no zoom, `action` on touch-up-inside.
    static engine::ControlButton* createButton(const std::string& normal,
                                               const std::string& pressed, int tag,
                                               std::function<void(engine::Node*)> action);
    // The text of the field tagged `tag` in `panel`; "" when there is none.
    static std::string fieldText(engine::Node* panel, int tag);

    // The login button: the phone and password of `panel` are checked (the first failing
    // check shows its message and stops); then online mode, the account stored, "Login" sent.
    static void login(engine::Node* panel);
    // Online mode and the "Login" request with these values, carrying the device token.
    static void sendLogin(const std::string& account, const std::string& password);
    // The "Login" reply: a refusal shows the server's message; a success makes the reply's
    // record GameGlobal's player, opens the chapter map with the day's gift and reports
    // the login ("CommitInfo"). Text that does not parse is ignored.
    static void takeLoginReply(const std::string& text);
    // The "CommitInfo" report of the player's values.
    static void commitInfo(const PlayerInfo& player);
};
