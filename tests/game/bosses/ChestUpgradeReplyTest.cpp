// The chest award's last step with a server account: the upgrade reply. Its level becomes
// the prop's level only when it is a level in digits; any other reply is the server's
// refusal (the player is told, the prop keeps its level, the lent price is back). Found
// by the screens' replies fuzz target: a reply without "curr_grade" left prop "1001" with
// an empty level, which is the runner's blood.

#include <gtest/gtest.h>

#include "../run/RunFixture.h"
#include "ScriptedHttpServer.h"
#include "engine/HttpClient.h"
#include "frame/GameConfig.h"
#include "levelend/ChestUI.h"
#include "net/Http.h"
#include "persistence/LocalData.h"

namespace {

class ChestUpgradeReplyTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        // The award's requests stay in flight: the test hands the chest its replies.
        m_server.setDefaultReply(testsupport::ScriptedReply::neverAnswer());
        std::string error;
        ASSERT_TRUE(GameConfig::getInstance().set("serverBaseUrl", m_server.baseUrl(), &error));
        Http::destroyInstance();
        global()->m_propsList = LocalData::getLocalPropsInfoList();  // 1001 at 3 of 10
        global()->m_isOnline = 1;
        global()->m_playerInfo.id = "7";
        global()->m_playerInfo.gold = "300";
    }
    void TearDown() override {
        engine::HttpClient::getInstance().shutdown();
        Http::destroyInstance();
        RunFixture::TearDown();
        GameConfig::getInstance().reset();
    }

    static void reply(const char* tag, const std::string& body) {
        engine::HttpResponse response;
        response.tag = tag;
        response.succeed = true;
        response.responseCode = 200;
        response.body = body;
        Http::getInstance()->recive(nullptr, &response);
    }

    testsupport::ScriptedHttpServer m_server;
};

}  // namespace

TEST_F(ChestUpgradeReplyTest, OnlyALevelInDigitsBecomesThePropsLevel) {
    struct Case {
        const char* results;
        const char* level;  // of prop 1001 afterwards
        const char* told;
    } cases[] = {
        {R"("number":"1001","curr_grade":"4")", "4", ChestUI::kAwardText},
        {R"("number":"1001")", "3", ChestUI::kRefusedText},
        {R"("number":"1001","curr_grade":"")", "3", ChestUI::kRefusedText},
        {R"("number":"1001","curr_grade":"four")", "3", ChestUI::kRefusedText},
        {R"("number":"1001","curr_grade":"-1")", "3", ChestUI::kRefusedText},
        {R"("number":"1001","curr_grade":" 4")", "3", ChestUI::kRefusedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        global()->m_propsList = LocalData::getLocalPropsInfoList();
        global()->m_playerInfo.gold = "300";
        global()->m_runChests = 0;
        global()->m_plannedChestAward = 1;
        startRun(2);
        ChestUI* chest = ChestUI::create();
        ASSERT_NE(chest, nullptr);
        ASSERT_EQ(chest->getAwardType(), 1);
        chest->onGetBtn(chest->getGetBtn());
        reply(RequestTag::kPutScoreForUpblood, R"({"code":"1","results":{}})");
        reply(RequestTag::kChestUpgradeBlood,
              std::string(R"({"code":"1","results":{)") + c.results + "}}");
        runSeconds(0.5);
        EXPECT_EQ(global()->getPropsById("1001").level, c.level);
        EXPECT_EQ(global()->m_playerInfo.gold, "300") << "the lent price is taken back";
        ASSERT_NE(openBox(), nullptr);
        EXPECT_EQ(textOf(openBox()), c.told);
    }
}
