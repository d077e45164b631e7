// A won level played by a player with a server account, against the reference server on
// 127.0.0.1: the confirm uploads the signed score, the server keeps the new score and
// level, and the game takes the server's values and returns to the chapter map; with the
// server stopped, or behind a listener that never answers, the player is told
// "提交数据失败" (the latter within the configured time-out) and led back as well.

#include <chrono>
#include <memory>

#include "../http/HttpFixture.h"
#include "../http/ReferenceServer.h"
#include "LevelEndFixture.h"
#include "ScriptedHttpServer.h"
#include "engine/Json.h"
#include "net/ServerApi.h"
#include "persistence/ScoreSignature.h"
#include "run/PigFactory.h"

namespace {

class ScoreUploadTest : public LevelEndHelpers<HttpFixture> {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        setUpLevelEnd(std::make_shared<SharingSide>());
    }
    void TearDown() override {
        HttpFixture::TearDown();
        tearDownLevelEnd();
    }

    // Sends the request while a screen of `sceneTag` runs and returns the reply's JSON.
    engine::Json exchange(const ServerRequest& request, int sceneTag) {
        runScreen(sceneTag, sceneTag);
        std::string text;
        Http::getInstance()->setReceiver(
            request.tag, sceneTag,
            [&text](engine::Node*, const std::string& reply, const std::string&) { text = reply; });
        EXPECT_TRUE(ServerApi::send(request));
        EXPECT_TRUE(pumpUntilAnswered());
        Http::getInstance()->setReceiver(request.tag, sceneTag, nullptr);
        auto json = engine::Json::parse(text);
        EXPECT_TRUE(json) << request.tag << ": " << text;
        return json ? *json : engine::Json();
    }
    // A new account, logged in: its session is the HTTP client's from now on, and the
    // game plays it (as the login screen leaves it).
    void logIn(const std::string& phone) {
        ASSERT_EQ(exchange(ServerApi::regist(phone, "secret-9", "跑者"), 2).getString("code"), "1");
        engine::Json reply = exchange(ServerApi::login(phone, "secret-9"), 1);
        ASSERT_EQ(reply.getString("code"), "1");
        GameGlobal* global = GameGlobal::getInstance();
        global->m_isOnline = 1;
        const engine::Json record = reply.get("results");
        global->m_playerInfo.id = record.getString("id");
        global->m_playerInfo.name = record.getString("name");
        global->m_playerInfo.curpoints = record.getString("curpoints");
        global->m_playerInfo.gold = record.getString("gold");
        global->m_playerInfo.score = record.getString("score");
    }
    // Plays level 1 (the furthest reached) until the level complete panel has popped up.
    GameOver* winLevelOne() {
        runLevel(1);
        EXPECT_TRUE(pumpUntil([this] { return panel<GameOver>() != nullptr; }, 30));
        runSeconds(GameOver::kPopUpSeconds);
        return panel<GameOver>();
    }
    void confirm(GameOver* shown) {
        ASSERT_NE(shown, nullptr);
        tap(centreOf(shown->getChildByTag(GameOver::kConfirmBtnTag)));
    }
};

}  // namespace

TEST_F(ScoreUploadTest, TheServerKeepsTheWonLevelAndTheGameTakesItsValues) {
    httptest::ReferenceServer server;
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    logIn("13700000001");
    GameGlobal* global = GameGlobal::getInstance();
    ASSERT_EQ(global->m_playerInfo.curpoints, "1");
    const std::string goldBefore = global->m_playerInfo.gold;

    GameOver* shown = winLevelOne();
    const int bones = global->m_runBones;
    const std::string score = std::to_string(bones * 10 + 100);
    global->m_scoreListLoaded = false;  // the chapter map will ask for the leaderboard
    confirm(shown);
    ASSERT_TRUE(pumpUntil([] { return runningSceneTag() == SceneTag::kChooseLayer; }));
    ASSERT_NE(chapterMap()->getPicker(), nullptr);
    EXPECT_EQ(chapterMap()->getPicker()->m_bigPoints, 1);
    EXPECT_EQ(global->m_playerInfo.score, score);
    EXPECT_EQ(global->m_playerInfo.curpoints, "2");
    EXPECT_EQ(global->m_playerInfo.gold, std::to_string(std::stoi(goldBefore) + bones));
    // The upload's signature (of the values sent, which the server gave back) is never
    // logged, nor the constant it is made with.
    expectNotLogged(
        ScoreSignature::appKey(global->m_playerInfo.id, global->m_playerInfo.gold, score, "2"));
    expectNotLogged(GameConfig().scoreSigningKey);

    // What the server holds: the leaderboard the chapter map asked for, and a new login.
    ASSERT_TRUE(pumpUntil([global] { return global->m_scoreListLoaded; }));
    ASSERT_EQ(global->m_rankingList.size(), 1u);
    EXPECT_EQ(global->m_rankingList[0].score, score);
    const engine::Json again = exchange(ServerApi::login("13700000001", "secret-9"), 1);
    EXPECT_EQ(again.get("results").getString("score"), score);
    EXPECT_EQ(again.get("results").getString("curpoints"), "2");
    EXPECT_EQ(again.get("results").getString("gold"), global->m_playerInfo.gold);
}

TEST_F(ScoreUploadTest, WithTheServerStoppedThePlayerIsToldAndLedBack) {
    auto server = std::make_unique<httptest::ReferenceServer>();
    GameConfig::getInstance().serverBaseUrl = server->baseUrl();
    logIn("13700000002");
    const PlayerInfo before = GameGlobal::getInstance()->m_playerInfo;
    GameOver* shown = winLevelOne();
    server.reset();
    confirm(shown);
    ASSERT_TRUE(pumpUntil([this] { return box() != nullptr; }));
    EXPECT_EQ(boxText(), "提交数据失败");
    EXPECT_EQ(countChildren(NodeTag::kLoading), 0u);
    runSeconds(0.5);
    tap(centreOf(box()->getOneBtn()));
    runFrames(1);
    EXPECT_EQ(runningSceneTag(), SceneTag::kChooseLayer);
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.score, before.score);
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.curpoints, before.curpoints);
}

TEST_F(ScoreUploadTest, AServerThatNeverAnswersFailsWithinTheTimeOut) {
    testsupport::ScriptedHttpServer silent;
    silent.setDefaultReply(testsupport::ScriptedReply::neverAnswer());
    GameConfig& config = GameConfig::getInstance();
    config.serverBaseUrl = silent.baseUrl();
    config.httpConnectTimeout = 1;
    config.httpTotalTimeout = 1.5;
    GameGlobal* global = GameGlobal::getInstance();
    global->m_isOnline = 1;
    global->m_playerInfo.id = "41";

    GameOver* shown = winLevelOne();
    confirm(shown);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(silent.waitForRequests(1, 5.0));
    EXPECT_EQ(silent.requests()[0].target.rfind("/pig/score.json?userid=41&", 0), 0u);
    EXPECT_EQ(countChildren(NodeTag::kLoading), 1u) << "the upload covers the panel meanwhile";
    ASSERT_TRUE(pumpUntil([this] { return box() != nullptr; }, config.httpTotalTimeout + 3));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_GE(waited, config.httpTotalTimeout - 0.2) << "it was the time-out that ended it";
    EXPECT_EQ(boxText(), "提交数据失败");
    runSeconds(0.5);
    tap(centreOf(box()->getOneBtn()));
    runFrames(1);
    EXPECT_EQ(runningSceneTag(), SceneTag::kChooseLayer);
}
