// The login and registration screens: the login form's checks and what it stores, every
// registration check in order (a mismatch empties only the two password fields), a
// registration and a login against the reference server, the back keys, and the rule
// that the password lives in the credential store only.

#include <sys/stat.h>

#include "../http/ReferenceServer.h"
#include "ScreensFixture.h"
#include "accounts/AccountStore.h"
#include "accounts/GameRegist.h"
#include "accounts/LoginForm.h"
#include "engine/CredentialStore.h"
#include "menus/GameLogin.h"

namespace {

// Drives the login and registration screens through their own widgets: a test opens a scene, fills
// fields, taps a button, then reads the message box, the running scene's tag and what
// AccountStore, GameGlobal and the HTTP client hold. The helpers open a screen and submit the
// registration form. Tests that need replies start a ReferenceServer and set serverBaseUrl to it
// before submitting, then pump frames until the result shows. The form-check tests instead expect
// no request in flight.
class AccountFormsTest : public ScreensFixture {
protected:
    // Null when the running scene's first child is not a GameLogin.
    GameLogin* openLogin() {
        runScene(GameLogin::scene());
        return screen<GameLogin>();
    }
    GameRegist* openRegist() {
        runScene(GameRegist::scene());
        return screen<GameRegist>();
    }
    // Fills the registration form as the player types it and presses confirm.
    void fillAndConfirm(GameRegist* regist, const std::string& phone, const std::string& name,
                        const std::string& password, const std::string& confirm) {
        engine::Node* panel = regist->m_registBg;
        const std::pair<int, std::string> values[] = {{GameRegist::kPhoneTag, phone},
                                                      {GameRegist::kNameTag, name},
                                                      {GameRegist::kPasswordTag, password},
                                                      {GameRegist::kConfirmTag, confirm}};
        for (const auto& [tag, text] : values) {
            // Emptied first so that typed text does not join what the field already held; an empty
            // value then leaves the field blank without giving it the focus.
            field(panel, tag)->setText("");
            if (!text.empty()) type(field(panel, tag), text);
        }
        // An ASSERT failing inside tapNode or type ends only that helper, so the calling test runs
        // on after it.
        tapNode(panel->getChildByTag(GameRegist::kSureBtnTag));
    }
};

}  // namespace

TEST_F(AccountFormsTest, TheLoginFormShowsTheStoredAccountWithThePasswordAsDots) {
    // Saved before the scene is built, because the form is expected to come up already filled.
    AccountStore::save("13811112222", "hunter22");
    GameLogin* login = openLogin();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(login->m_loginBg, nullptr);
    EXPECT_EQ(login->m_loginBg->getPictureName(), "GameLogin/LoginBg.png");
    EXPECT_EQ(centreOf(login->m_loginBg), engine::Vec2(240, 450));
    engine::EditBox* phone = field(login->m_loginBg, LoginForm::kPhoneTag);
    engine::EditBox* password = field(login->m_loginBg, LoginForm::kPasswordTag);
    ASSERT_NE(phone, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(phone->getText(), "13811112222");
    EXPECT_EQ(password->getText(), "hunter22");
    // One dot for each of the eight characters of "hunter22"; getText above still returns the
    // plain password.
    EXPECT_EQ(password->getDisplayText(), "●●●●●●●●");
    EXPECT_EQ(phone->getContentSize(), engine::Size(240, 50));
    // With this anchor the position below names the middle of the field's left edge, not its
    // centre.
    EXPECT_EQ(phone->getAnchorPoint(), engine::Vec2(0, 0.5f));
    const engine::Size panel = login->m_loginBg->getContentSize();  // the picture's size
    EXPECT_EQ(phone->getPosition(), engine::Vec2(panel.width * 0.4f, panel.height * 0.595f));
}

TEST_F(AccountFormsTest, TheLoginButtonChecksThePhoneThenThePasswordAndStoresNothingOnARefusal) {
    // The first phone has 11 digits but begins with 2, the second begins with 1 but has 10 digits,
    // and the third is accepted, so the empty password is what gets reported.
    struct Case {
        std::string phone, password, message;
    } const cases[] = {
        {"23800001111", "abcdef", LoginForm::kBadPhoneMsg},
        {"1380000111", "abcdef", LoginForm::kBadPhoneMsg},
        {"13800001111", "", LoginForm::kNoPasswordMsg},
    };
    for (const Case& c : cases) {
        // A new scene for each case: box() looks only in the running scene, so the previous case's
        // message cannot be read again.
        GameLogin* login = openLogin();
        field(login->m_loginBg, LoginForm::kPhoneTag)->setText(c.phone);
        field(login->m_loginBg, LoginForm::kPasswordTag)->setText(c.password);
        tapNode(login->m_loginBg->getChildByTag(LoginForm::kLoginBtnTag));
        EXPECT_EQ(boxText(), c.message) << c.phone << "/" << c.password;
        EXPECT_EQ(AccountStore::getAccount(), "");
        EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 0u);
        EXPECT_EQ(GameGlobal::getInstance()->m_isOnline, 0);
    }
}

TEST_F(AccountFormsTest, EveryRegistrationCheckRunsInOrder) {
    // Each row passes the checks before its own, and the early rows also break later ones to prove
    // the order: row two has an empty name and a three-letter password, yet the name is reported.
    // Name length counts UTF-8 bytes, three per Chinese character, so five characters make 15 and
    // are refused while four make 12 and pass.
    struct Case {
        std::string phone, name, password, confirm, message;
    } const cases[] = {
        {"2390000111", "", "", "", LoginForm::kBadPhoneMsg},  // the phone is checked first
        {"13900001111", "", "abc", "", GameRegist::kBadNameMsg},
        {"13900001111", "五个汉字啊", "abcdef", "abcdef", GameRegist::kBadNameMsg},  // 15 bytes
        {"13900001111", "四个汉字", "abcde", "abcde", GameRegist::kShortPasswordMsg},
        {"13900001111", "abcdefghijkl", "abcdef", "abcdeg", GameRegist::kMismatchMsg},
    };
    for (const Case& c : cases) {
        GameRegist* regist = openRegist();
        fillAndConfirm(regist, c.phone, c.name, c.password, c.confirm);
        EXPECT_EQ(boxText(), c.message) << c.phone << "/" << c.name << "/" << c.password;
        EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 0u);
    }
    // Both limits met exactly, with checkForm called directly and no screen; an empty string means
    // the form is accepted.
    EXPECT_EQ(GameRegist::checkForm("13900001111", "四个汉字", "abcdef", "abcdef"), "")
        << "12 bytes of name and 6 of password pass";
}

TEST_F(AccountFormsTest, APasswordMismatchEmptiesOnlyTheTwoPasswordFields) {
    GameRegist* regist = openRegist();
    fillAndConfirm(regist, "13900001111", "小猪", "abcdef", "abcdeX");
    EXPECT_EQ(boxText(), GameRegist::kMismatchMsg);
    engine::Node* panel = regist->m_registBg;
    EXPECT_EQ(field(panel, GameRegist::kPhoneTag)->getText(), "13900001111");
    EXPECT_EQ(field(panel, GameRegist::kNameTag)->getText(), "小猪");
    EXPECT_EQ(field(panel, GameRegist::kPasswordTag)->getText(), "");
    EXPECT_EQ(field(panel, GameRegist::kConfirmTag)->getText(), "");
}

TEST_F(AccountFormsTest, RegisteringFillsTheLoginScreenWhichThenLogsIn) {
    httptest::ReferenceServer server;
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    GameRegist* regist = openRegist();
    // The "&" separates pairs in a form-encoded body, so a password sent unescaped would be cut to
    // "pass".
    fillAndConfirm(regist, "13700001234", "新猪", "pass&word", "pass&word");
    ASSERT_TRUE(pumpUntil([] { return box() != nullptr; }));
    EXPECT_EQ(boxText(), GameRegist::kRegisteredMsg);
    EXPECT_EQ(AccountStore::getAccount(), "13700001234");
    EXPECT_EQ(AccountStore::getPassword(), "pass&word");
    closeBox();
    runFrames(1);

    ASSERT_EQ(runningTag(), SceneTag::kGameLogin);
    // Fetched anew because the scene has changed; regist belongs to the one left behind.
    GameLogin* login = screen<GameLogin>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(field(login->m_loginBg, LoginForm::kPhoneTag)->getText(), "13700001234");
    EXPECT_EQ(field(login->m_loginBg, LoginForm::kPasswordTag)->getText(), "pass&word");

    tapNode(login->m_loginBg->getChildByTag(LoginForm::kLoginBtnTag));
    ASSERT_TRUE(pumpUntil([] { return runningTag() == SceneTag::kChooseLayer; }));
    EXPECT_EQ(GameGlobal::getInstance()->m_isOnline, 1);
    // The name was typed only on the registration form, so the login has to bring it back from the
    // server.
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.name, "新猪");
    // Lets the requests still open after the login finish, so that the log searched below includes
    // their lines.
    ASSERT_TRUE(pumpUntilAnswered());

    // The password is in the credential file (this user's only), never in the settings
    // store or the log.
    EXPECT_EQ(settingsText().find("pass&word"), std::string::npos) << settingsText();
    expectNotLogged("pass&word");
    struct stat info {};
    ASSERT_EQ(::stat(engine::CredentialStore::path().c_str(), &info), 0);
    // st_mode also carries the file type; the mask keeps the permission bits, and 0600 is read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AccountFormsTest, ARegistrationTheServerRefusesShowsItsMessageAndStaysOnTheForm) {
    httptest::ReferenceServer server;
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    // The first pass registers the phone and closes the success box; the second sends the same
    // phone again, and its box stays open for the check after the loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        GameRegist* regist = openRegist();
        fillAndConfirm(regist, "13700005555", "猪猪", "abcdef", "abcdef");
        ASSERT_TRUE(pumpUntil([] { return box() != nullptr; }));
        if (attempt == 0) closeBox();
    }
    EXPECT_EQ(boxText(), "该手机号已注册，请直接登录");
    EXPECT_EQ(runningTag(), SceneTag::kGameRegist);
}

TEST_F(AccountFormsTest, BackKeysLeadFromRegistrationToLoginToTheTitlePage) {
    openRegist();
    pressBack();
    // The tag is read after a frame has run, so that the scene change has taken effect.
    runFrames(1);
    EXPECT_EQ(runningTag(), SceneTag::kGameLogin);
    pressBack();
    runFrames(1);
    EXPECT_EQ(runningTag(), SceneTag::kFirstPage);
}

TEST_F(AccountFormsTest, TheRegisterButtonOpensTheRegistrationScreen) {
    GameLogin* login = openLogin();
    tapNode(login->m_loginBg->getChildByTag(LoginForm::kRegistBtnTag));
    runFrames(1);
    EXPECT_EQ(runningTag(), SceneTag::kGameRegist);
    GameRegist* regist = screen<GameRegist>();
    ASSERT_NE(regist, nullptr);
    // 540 * 0.7f is 378, and the name field sits one kFieldStep below that height. The comparison
    // is exact, so the expected value is computed in float as well.
    EXPECT_EQ(field(regist->m_registBg, GameRegist::kNameTag)->getPosition().y,
              540 * 0.7f - GameRegist::kFieldStep);
}
