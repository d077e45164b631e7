// The title page: the intro before the buttons, the guest start with the local save
// store's defaults, the auto-login with the stored account against the reference server,
// a refused login, the device token that outlives a restart and keeps the owner in when
// strangers have run up the account's failed logins, the switch to the login screen and
// the quit confirmation.

#include <sys/stat.h>

#include "../http/ReferenceServer.h"
#include "LoopbackPeers.h"
#include "ScreensFixture.h"
#include "ServerTables.h"
#include "accounts/AccountStore.h"
#include "accounts/FirstPage.h"
#include "engine/CredentialStore.h"
#include "menus/GameLogin.h"
#include "net/ServerApi.h"
#include "persistence/LocalData.h"

namespace {

class FirstPageTest : public ScreensFixture {
protected:
    FirstPage* openTitlePage() {
        runScene(FirstPage::scene());
        return screen<FirstPage>();
    }
    // The page's control buttons (none before the intro has ended).
    std::vector<engine::ControlButton*> buttons(FirstPage* page) {
        std::vector<engine::ControlButton*> found;
        for (engine::Node* child : page->getChildren())
            if (auto* button = dynamic_cast<engine::ControlButton*>(child)) found.push_back(button);
        return found;
    }
    engine::ControlButton* button(FirstPage* page, int tag) {
        for (engine::ControlButton* b : buttons(page))
            if (b->getTag() == tag) return b;
        return nullptr;
    }
    // An account on the reference server, made through the game's own request.
    void registerAccount(const std::string& phone, const std::string& password) {
        runScreen(SceneTag::kGameRegist, SceneTag::kGameRegist);
        bool done = false;
        Http::getInstance()->setReceiver(
            RequestTag::kRegist, SceneTag::kGameRegist,
            [&](engine::Node*, const std::string& text, const std::string&) {
                done = text.find("\"code\":\"1\"") != std::string::npos;
            });
        ServerApi::send(ServerApi::regist(phone, password, "小猪"));
        ASSERT_TRUE(pumpUntilAnswered());
        ASSERT_TRUE(done);
        Http::getInstance()->setReceiver(RequestTag::kRegist, SceneTag::kGameRegist, nullptr);
    }
    // The game starts again (its HTTP client and its cookies fresh) and the player presses
    // start on the title page; runs until the chapter map or a message box shows.
    void restartAndPressStart() {
        engine::HttpClient::getInstance().shutdown();
        FirstPage* page = openTitlePage();
        runSeconds(2);
        tapNode(button(page, FirstPage::kStartBtnTag));
        ASSERT_TRUE(pumpUntil([] { return runningTag() == SceneTag::kChooseLayer || box(); }));
        ASSERT_TRUE(pumpUntilAnswered());
    }
};

}  // namespace

TEST_F(FirstPageTest, TheButtonsAppearOnceTheIntroHasRunItsOnePointNineSeconds) {
    // The music setting has to be in place before the page opens, because the music is expected as
    // soon as the scene runs.
    engine::UserDefault::getInstance().setBoolForKey("IsTurnOnMusic", true);
    FirstPage* page = openTitlePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(runningTag(), SceneTag::kFirstPage);
    EXPECT_EQ(page->getTag(), SceneTag::kFirstPage);
    EXPECT_TRUE(audioCalled("playBackgroundMusic Music/ui.mp3 loop")) << "music on";

    // The two waits bracket the end of the intro: at 1.85 s there are no buttons and no title, and
    // at 1.95 s both are there.
    runSeconds(1.85);
    EXPECT_TRUE(buttons(page).empty());
    EXPECT_EQ(page->getChildByTag(FirstPage::kTitleTag), nullptr);
    tap({240, 225});  // where start will be: nothing there yet
    EXPECT_EQ(runningTag(), SceneTag::kFirstPage);

    runSeconds(0.1);
    ASSERT_EQ(buttons(page).size(), 2u);
    EXPECT_EQ(centreOf(button(page, FirstPage::kStartBtnTag)), engine::Vec2(240, 225));
    EXPECT_EQ(centreOf(button(page, FirstPage::kSwitchAccBtnTag)), engine::Vec2(240, 112.5f));
    EXPECT_NE(page->getChildByTag(FirstPage::kTitleTag), nullptr);
}

TEST_F(FirstPageTest, StartWithoutAStoredAccountPlaysAGuestFromTheDefaults) {
    engine::UserDefault::getInstance().setBoolForKey("IsTurnOnEffect", true);
    FirstPage* page = openTitlePage();
    runSeconds(2);
    // Drops the calls recorded while the page opened, so that the effect found below must come
    // from the tap.
    engine::AudioEngine::getInstance().clearRecentCalls();
    tapNode(button(page, FirstPage::kStartBtnTag));
    runFrames(1);

    EXPECT_TRUE(audioCalled("playEffect Music/btn.wav"));
    EXPECT_EQ(runningTag(), SceneTag::kChooseLayer);
    ASSERT_NE(chapterMap(), nullptr);
    EXPECT_EQ(chapterMap()->m_loginGift, "0");
    EXPECT_FALSE(chapterMap()->m_showLevels);
    GameGlobal* global = GameGlobal::getInstance();
    EXPECT_EQ(global->m_isOnline, 0);
    // A guest's player data equals a default-constructed PlayerInfo, so a new field or a changed
    // default there changes what a guest starts with.
    EXPECT_EQ(global->m_playerInfo, PlayerInfo());
    EXPECT_EQ(global->m_propsList.size(), 3u) << "the props table of the assets";
    EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 0u) << "no network: nothing sent";
}

TEST_F(FirstPageTest, StartWithAStoredAccountLogsInAgainstTheReferenceServer) {
    httptest::ReferenceServer server({"--daily-gift", "50"});
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    registerAccount("13900001111", "secret77");
    AccountStore::save("13900001111", "secret77");

    FirstPage* page = openTitlePage();
    runSeconds(2);
    clearLog();
    tapNode(button(page, FirstPage::kStartBtnTag));
    EXPECT_EQ(runningTag(), SceneTag::kFirstPage) << "the page waits for the reply";
    EXPECT_NE(running()->getChildByTag(NodeTag::kLoading), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return runningTag() == SceneTag::kChooseLayer; }));
    ASSERT_TRUE(pumpUntilAnswered());

    GameGlobal* global = GameGlobal::getInstance();
    EXPECT_EQ(global->m_isOnline, 1);
    EXPECT_NE(global->m_playerInfo.id, "0");
    EXPECT_EQ(global->m_playerInfo.name, "小猪");
    EXPECT_EQ(global->m_playerInfo.gold, "350") << "300 for a new account, 50 the day's gift";
    ASSERT_NE(chapterMap(), nullptr);
    EXPECT_EQ(chapterMap()->m_loginGift, "50");
    runSeconds(0.4);
    EXPECT_EQ(boxText(), "今天第一次登陆，奖励你50金币");
    // The server stored the login report with the player's values, and the login log that
    // follows the accepted report; the log's reply, read by nobody, is no "dropped" line.
    const std::string& id = global->m_playerInfo.id;
    EXPECT_EQ(servertables::rows(server,
                                 "SELECT user_id, score, gold, curpoints, version, "
                                 "channel_id FROM change_log"),
              std::vector<std::string>{id + "|0|350|1|1|1115"});
    EXPECT_EQ(servertables::rows(server, "SELECT user_id, channel_id FROM login_log"),
              std::vector<std::string>{id + "|1115"});
    EXPECT_FALSE(logged("dropped: nobody takes it"));
    expectNotLogged("secret77");
}

TEST_F(FirstPageTest, ARefusedLoginShowsTheServersMessageAndStaysOnThePage) {
    httptest::ReferenceServer server;
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    registerAccount("13900002222", "secret77");
    // The phone exists on the server but the password is wrong, so the refusal is the server's and
    // not one of a form check.
    AccountStore::save("13900002222", "wrongpass");

    FirstPage* page = openTitlePage();
    runSeconds(2);
    tapNode(button(page, FirstPage::kStartBtnTag));
    ASSERT_TRUE(pumpUntil([] { return box() != nullptr; }));
    EXPECT_EQ(boxText(), "账号或密码错误");
    EXPECT_EQ(runningTag(), SceneTag::kFirstPage);
    // m_isOnline is 1 even though the login was refused, so it must not be read as a sign that a
    // player is logged in.
    EXPECT_EQ(GameGlobal::getInstance()->m_isOnline, 1);
    EXPECT_EQ(AccountStore::getPassword(), "wrongpass") << "kept for the next try";
}

// Strangers' wrong passwords from many addresses hold the account for every device the
// server does not know; the owner's game, restarted on another network, is let in by the
// device token it stored at its last good login, and the same game without it is not.
TEST_F(FirstPageTest, TheStoredDeviceTokenKeepsTheOwnerInWhileStrangersHoldTheAccount) {
    httptest::ReferenceServer server;
    loopback::SourceRelay home(server.port(), "127.0.0.2");
    loopback::SourceRelay away(server.port(), "127.0.0.3");
    GameConfig::getInstance().serverBaseUrl = home.baseUrl();
    const std::string phone = "13900003333";
    registerAccount(phone, "secret77");
    AccountStore::save(phone, "secret77");
    restartAndPressStart();
    ASSERT_EQ(runningTag(), SceneTag::kChooseLayer);
    struct stat info {};
    ASSERT_EQ(::stat(engine::CredentialStore::path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto& credentials = engine::CredentialStore::getInstance();
    const std::string token = credentials.get(AccountStore::kDeviceTokenName).value_or("");
    ASSERT_NE(token.find("\thc_device\t" + GameGlobal::getInstance()->m_playerInfo.id + "."),
              std::string::npos)
        << token;

    std::string lastReply;
    for (int stranger = 10; stranger < 15; ++stranger) {
        for (int guess = 0; guess < 5; ++guess) {
            lastReply = loopback::postFrom(
                "127.0.0." + std::to_string(stranger), server.port(), "/pig/login.json",
                ServerApi::login(phone, "guess" + std::to_string(guess)).params);
        }
    }
    ASSERT_NE(lastReply.find("登录失败次数过多，请稍后再试"), std::string::npos) << lastReply;

    GameConfig::getInstance().serverBaseUrl = away.baseUrl();
    ASSERT_TRUE(credentials.remove(AccountStore::kDeviceTokenName));
    restartAndPressStart();
    EXPECT_EQ(runningTag(), SceneTag::kFirstPage) << "no token: held like a stranger";
    runSeconds(0.4);
    EXPECT_EQ(boxText(), "登录失败次数过多，请稍后再试");

    ASSERT_TRUE(credentials.set(AccountStore::kDeviceTokenName, token));
    restartAndPressStart();
    EXPECT_EQ(runningTag(), SceneTag::kChooseLayer) << "the stored token lets the owner in";
    const std::string mac = token.substr(token.rfind('.') + 1, 64);  // HMAC-SHA256, hex
    expectNotLogged(mac);
}

TEST_F(FirstPageTest, SwitchAccountOpensTheLoginScreen) {
    FirstPage* page = openTitlePage();
    runSeconds(2);
    tapNode(button(page, FirstPage::kSwitchAccBtnTag));
    runFrames(1);
    EXPECT_EQ(runningTag(), SceneTag::kGameLogin);
    EXPECT_NE(screen<GameLogin>(), nullptr);
}

TEST_F(FirstPageTest, TheQuitConfirmationEndsTheGameWithoutSavingAGuest) {
    openTitlePage();
    // A marker value: had quitting saved the player, the gold key would turn up in the settings
    // store, which is where the save store keeps its items when there is no SD path.
    GameGlobal::getInstance()->m_playerInfo.gold = "999";
    // Back is pressed without waiting for the intro, so the confirmation must work before the
    // buttons exist.
    pressBack();
    runSeconds(0.4);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(boxText(), "确定退出游戏吗？");
    tapNode(box()->getCancelBtn());
    EXPECT_FALSE(director().isEnded());
    // Cancel removes the box at once and leaves the game running, and a second press of back must
    // bring up a new box.
    EXPECT_EQ(box(), nullptr);

    pressBack();
    runSeconds(0.4);
    tapNode(box()->getSureBtn());
    EXPECT_TRUE(director().isEnded());
    EXPECT_FALSE(engine::UserDefault::getInstance().hasKey(LocalData::kGoldKey))
        << "the title page quits without saving";
}
