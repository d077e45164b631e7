// The chest award panel on a real run: the draw by prop levels, the countdown that closes
// the panel 5.3 s after it starts, each award for a guest (bones; one prop level with the
// price of the next), the get button's one award (double press, press during the
// delivery, press as the countdown ends), and a prop award with a server account against
// the reference server, which leaves the bones where they were; a failed request closes
// the panel and the run goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../http/ReferenceServer.h"
#include "../run/RunFixture.h"
#include "ScriptedHttpServer.h"
#include "engine/ControlButton.h"
#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/LabelAtlas.h"
#include "engine/Layer.h"
#include "frame/GameConfig.h"
#include "frame/Tags.h"
#include "levelend/ChestUI.h"
#include "net/DataHandlers.h"
#include "net/Http.h"
#include "net/ServerApi.h"
#include "persistence/LocalData.h"
#include "run/RoadRun.h"

namespace {

class ChestUITest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        GameConfig::getInstance().reset();
        Http::destroyInstance();
        global()->m_propsList = LocalData::getLocalPropsInfoList();  // 1001 at 3, 1002 at 1
        ASSERT_FALSE(global()->m_propsList.empty());
    }
    void TearDown() override {
        engine::HttpClient::getInstance().shutdown();
        Http::destroyInstance();
        RunFixture::TearDown();
        GameConfig::getInstance().reset();
    }

    static void setLevel(const char* id, const std::string& level) {
        PropsInfo prop = global()->getPropsById(id);
        prop.level = level;
        prop.gold = LocalData::getPropsGold(prop);
        global()->setPropsById(prop, id);
    }
    static ChestUI* panel() {
        return dynamic_cast<ChestUI*>(layer()->getChildByTag(NodeTag::kChestUI));
    }
    // A panel with the award `type`: panels of other draws are closed at once.
    static ChestUI* openChest(int type) {
        for (int tries = 0; tries < 50; ++tries) {
            ChestUI* chest = ChestUI::create();
            if (!chest) return nullptr;
            if (chest->getAwardType() == type) return chest;
            chest->showZero(0);
        }
        return nullptr;
    }
    static void pressGet(ChestUI* chest) { tap(centreOf(chest->getGetBtn())); }
    // Closes the open message box with its single button.
    static void closeBox() {
        MsgBox* box = openBox();
        ASSERT_NE(box, nullptr);
        tapButton(dynamic_cast<engine::ControlButton*>(box->getChildByTag(MsgBox::kOneBtnTag)));
    }
    static bool pumpUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // An online player (id 7) opens a prop award and presses get: the price of the upgrade
    // is lent at once, and once the request has failed the box says `message`, the price
    // is taken back and the prop keeps its level. The panel goes to `chest`.
    static void pressGetAndFail(const std::string& message, ChestUI** chest) {
        global()->m_isOnline = 1;
        global()->m_playerInfo.id = "7";
        *chest = openChest(1);
        ASSERT_NE(*chest, nullptr);
        runSeconds(0.5);
        pressGet(*chest);
        EXPECT_EQ(global()->m_playerInfo.gold, "800") << "lent the price of the upgrade";
        ASSERT_TRUE(pumpUntil([] { return openBox() != nullptr; }));
        EXPECT_EQ(textOf(openBox()), message);
        EXPECT_EQ(global()->m_playerInfo.gold, "300");
        EXPECT_EQ(global()->getPropsById("1001").level, "3");
    }
};

struct DrawCase {
    const char* name;
    const char* bloodLevel;  // of 10
    const char* runLevel;    // of 10
    std::set<int> awards;
};

class ChestDrawTest : public ChestUITest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ChestDrawTest, OnlyPropsBelowTheirTopLevelCanBeDrawn) {
    setLevel("1001", GetParam().bloodLevel);
    setLevel("1002", GetParam().runLevel);
    std::set<int> drawn;
    for (int i = 0; i < 60; ++i)
        drawn.insert(
            ChestUI::drawAwardType(global()->getPropsById("1001"), global()->getPropsById("1002")));
    EXPECT_EQ(drawn, GetParam().awards);
}

INSTANTIATE_TEST_SUITE_P(Levels, ChestDrawTest,
                         ::testing::Values(DrawCase{"BothOpen", "3", "9", {0, 1, 2}},
                                           DrawCase{"BloodOpen", "9", "10", {0, 1}},
                                           DrawCase{"RunOpen", "10", "1", {0, 2}},
                                           DrawCase{"BothAtTop", "10", "10", {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChestUITest, WithoutAPressThePanelClosesFiveAndAThirdSecondsAfterTheCountdownStarts) {
    startRun(3);
    ClassPig* pig = ClassPig::create(0, 0);
    ChestUI* chest = ChestUI::create();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(panel(), chest);
    EXPECT_EQ(chest->getZOrder(), ChestUI::kZOrder);
    EXPECT_TRUE(hud()->m_isPause);
    const engine::Vec2 at = pig->getPosition();
    runSeconds(0.3 + 0.5);  // grown, then half a second of the countdown
    std::string shown = chest->getCountLabel()->getString();
    for (int second = 1; second < 5; ++second) {
        runSeconds(1);
        shown += chest->getCountLabel()->getString();
    }
    runSeconds(0.6);  // 5.4 s after the start: the 0 is up
    shown += chest->getCountLabel()->getString();
    EXPECT_EQ(shown, "543210");
    runSeconds(0.15);
    EXPECT_NE(panel(), nullptr) << "open until 0.3 s after the 0";
    EXPECT_TRUE(hud()->m_isPause);
    EXPECT_EQ(pig->getPosition(), at) << "the road stands while the panel is up";
    EXPECT_FALSE(global()->getRoadRun()->getNormalWind()->isVisible());
    runSeconds(0.1);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(hud()->m_isPause) << "the run goes on";
    EXPECT_TRUE(global()->getRoadRun()->getNormalWind()->isVisible());
    runFrames(1);
    EXPECT_NE(pig->getPosition(), at) << "the road objects move again";
    EXPECT_EQ(global()->m_runChests, 0) << "another chest may come";
}

TEST_F(ChestUITest, TheBonesAwardAddsTheChestBonesAndTheRunGoesOnAfterTheMessage) {
    startRun(3);
    GameConfig::getInstance().chestBoneAward = 120;
    ChestUI* chest = openChest(0);
    ASSERT_NE(chest, nullptr);
    runSeconds(1.3);
    pressGet(chest);
    EXPECT_EQ(global()->m_playerInfo.gold, "420");
    EXPECT_EQ(global()->m_runChests, 1);
    EXPECT_EQ(textOf(openBox()), "成功领取奖励");
    EXPECT_TRUE(hud()->m_isPause);
    closeBox();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(hud()->m_isPause);
}

TEST_F(ChestUITest, AGuestsPropAwardRaisesOneLevelAndItsPriceAndIsSaved) {
    startRun(3);
    ChestUI* chest = openChest(1);
    ASSERT_NE(chest, nullptr);
    runSeconds(0.5);
    pressGet(chest);
    pressGet(chest);  // a double press
    PropsInfo blood = global()->getPropsById("1001");
    EXPECT_EQ(blood.level, "4");
    EXPECT_EQ(blood.gold, "600");  // 200 + 100 x 4
    EXPECT_EQ(global()->m_playerInfo.gold, "300");
    EXPECT_EQ(global()->m_runChests, 1);
    closeBox();
    EXPECT_EQ(panel(), nullptr);
    const std::vector<PropsInfo> stored = LocalData::getLocalPropsInfoList();
    const auto saved = std::find_if(stored.begin(), stored.end(),
                                    [](const PropsInfo& prop) { return prop.id == "1001"; });
    ASSERT_NE(saved, stored.end()) << "the save store lists the blood prop";
    EXPECT_EQ(saved->level, "4");
}

TEST_F(ChestUITest, APressAfterTheCountdownHasRunOutGivesNothing) {
    startRun(3);
    ChestUI* chest = openChest(0);
    ASSERT_NE(chest, nullptr);
    engine::RefPtr<ChestUI> held(chest);
    runSeconds(0.3 + 5 + 0.1);
    EXPECT_EQ(chest->getCountdown(), 0);
    chest->onGetBtn(chest->getGetBtn());
    EXPECT_EQ(global()->m_playerInfo.gold, "300");
    EXPECT_EQ(global()->m_runChests, 0);
    runSeconds(0.3);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(openBox(), nullptr);
}

// ---- with a server account -------------------------------------------------------------

class ChestServerTest : public ChestUITest {
protected:
    // A screen of `tag` (scene and layer), as the account screens stand.
    static void onScreen(int tag) {
        engine::Scene* scene = engine::Scene::create();
        scene->setTag(tag);
        engine::Layer* screen = engine::Layer::create();
        screen->setTag(tag);
        scene->addChild(screen);
        runScene(scene);
    }
    // A new account on the server, logged in; the run is started afterwards.
    void signIn(httptest::ReferenceServer& server) {
        GameConfig::getInstance().serverBaseUrl = server.baseUrl();
        ASSERT_EQ(exchange(ServerApi::regist(kPhone, kPassword, "chest"), RequestTag::kRegist,
                           SceneTag::kGameRegist)
                      .getString("code"),
                  "1");
        const engine::Json results = serverRecord();
        global()->m_isOnline = 1;
        global()->m_playerInfo.id = results.getString("id");
        global()->m_playerInfo.gold = results.getString("gold");
        global()->m_playerInfo.score = results.getString("score");
        global()->m_playerInfo.curpoints = results.getString("curpoints");
    }
    // The account's record as the server holds it: the results of a new login.
    static engine::Json serverRecord() {
        return exchange(ServerApi::login(kPhone, kPassword), RequestTag::kLogin,
                        SceneTag::kGameLogin)
            .get("results");
    }
    // Sends the request from a screen of `sceneTag` and returns its JSON reply.
    static engine::Json exchange(const ServerRequest& request, const char* tag, int sceneTag) {
        std::string reply;
        Http::getInstance()->setReceiver(
            tag, sceneTag,
            [&reply](engine::Node*, const std::string& text, const std::string&) { reply = text; });
        onScreen(sceneTag);
        ServerApi::send(request);
        EXPECT_TRUE(pumpUntil([&] { return !reply.empty(); })) << tag;
        Http::getInstance()->setReceiver(tag, sceneTag, nullptr);
        std::optional<engine::Json> json = engine::Json::parse(reply);
        EXPECT_TRUE(json) << tag << ": " << reply;
        return json ? *json : engine::Json();
    }
    static constexpr const char* kPhone = "13912345678";
    static constexpr const char* kPassword = "secret1";
};

TEST_F(ChestServerTest, APropAwardThroughTheServerLeavesTheBonesWhereTheyWere) {
    httptest::ReferenceServer server;
    signIn(server);
    startRun(3);
    const std::string bones = global()->m_playerInfo.gold;
    ChestUI* chest = openChest(2);
    ASSERT_NE(chest, nullptr);
    runSeconds(0.5);
    pressGet(chest);
    pressGet(chest);  // during the delivery
    ASSERT_TRUE(pumpUntil([] { return openBox() != nullptr; }));
    EXPECT_EQ(textOf(openBox()), "成功领取奖励");
    EXPECT_EQ(global()->m_playerInfo.gold, bones);
    PropsInfo run = global()->getPropsById("1002");
    EXPECT_EQ(run.level, "2");
    EXPECT_EQ(run.gold, "310");  // 150 + 80 x 2
    EXPECT_EQ(global()->m_runChests, 1);
    closeBox();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(hud()->m_isPause);

    // The server kept the level: the props list brings it back.
    setLevel("1002", "1");
    global()->m_propsListLoaded = false;
    dataLoadPropsList();
    ASSERT_TRUE(pumpUntil([] { return engine::HttpClient::getInstance().inFlight() == 0; }));
    EXPECT_EQ(global()->getPropsById("1002").level, "2");
    // And the bones: the price the award gave (the score upload) paid for the upgrade.
    EXPECT_EQ(serverRecord().getString("gold"), bones);
}

TEST_F(ChestServerTest, AFailedRequestTakesThePriceBackAndTheRunGoesOn) {
    std::string unreachable;
    {
        httptest::ReferenceServer server;  // gone before the award is sent
        unreachable = server.baseUrl();
    }
    startRun(3);
    GameConfig::getInstance().serverBaseUrl = unreachable;
    ChestUI* chest = nullptr;
    ASSERT_NO_FATAL_FAILURE(pressGetAndFail("请检查网络", &chest));
    closeBox();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(hud()->m_isPause);
}

struct BadReplyCase {
    const char* name;
    std::vector<std::string> replies;  // of the score upload, then of the upgrade
    const char* message;
};

class ChestBadReplyTest : public ChestUITest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(ChestBadReplyTest, GivesNoPropAndTakesThePriceBack) {
    testsupport::ScriptedHttpServer server;
    for (const std::string& reply : GetParam().replies)
        server.enqueueReply(testsupport::ScriptedReply::ok(reply));
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    startRun(3);
    ChestUI* chest = nullptr;
    ASSERT_NO_FATAL_FAILURE(pressGetAndFail(GetParam().message, &chest));
    EXPECT_EQ(server.requests().size(), GetParam().replies.size());
    chest->reciveHttpInfo(R"({"code":"1","results":{"number":"1001","curr_grade":"4"}})",
                          RequestTag::kChestUpgradeBlood);
    EXPECT_EQ(global()->m_playerInfo.gold, "300") << "a late reply changes nothing";
    EXPECT_EQ(global()->getPropsById("1001").level, "3");
    closeBox();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_FALSE(hud()->m_isPause);
}

INSTANTIATE_TEST_SUITE_P(Replies, ChestBadReplyTest,
                         ::testing::Values(BadReplyCase{"NoJson", {"<html>"}, "请检查网络"},
                                           BadReplyCase{
                                               "UpgradeRefused",
                                               {R"({"code":"1","results":{}})",
                                                R"({"code":"0","results":{"message":"骨头不足"}})"},
                                               "骨头不足"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
