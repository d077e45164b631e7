// The server API and the data handlers: what goes on the wire, the game against the
// reference server (accounts, a signed score upload, the leaderboard and prop levels, the
// login report), the stored copies when the server cannot be reached, and how a props
// reply is applied.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HttpFixture.h"
#include "ReferenceServer.h"
#include "ScriptedHttpServer.h"
#include "engine/Json.h"
#include "frame/MsgBox.h"
#include "net/DataHandlers.h"
#include "net/ServerApi.h"
#include "persistence/LocalData.h"
#include "persistence/ScoreSignature.h"

namespace {

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedReply;

constexpr const char* kChannelName = "%E5%A2%A8%E5%B7%9D%E7%BD%91%E7%9B%9F";  // 墨川网盟

class ServerApiTest : public HttpFixture {
protected:
    // Sends the request while a screen of `sceneTag` runs, with a receiver in the row
    // (request tag, rowScene: sceneTag unless given); returns the reply text ("" when none
    // came).
    std::string exchange(const ServerRequest& request, int sceneTag, int rowScene = -2) {
        if (rowScene == -2) rowScene = sceneTag;
        runScreen(sceneTag, sceneTag);
        std::string text;
        bool answered = false;
        Http::getInstance()->setReceiver(
            request.tag, rowScene,
            [&](engine::Node*, const std::string& reply, const std::string&) {
                text = reply;
                answered = true;
            });
        EXPECT_TRUE(ServerApi::send(request));
        EXPECT_TRUE(pumpUntilAnswered());
        EXPECT_TRUE(answered) << request.tag << " got no reply";
        Http::getInstance()->setReceiver(request.tag, rowScene, nullptr);
        return text;
    }
    // Sends the request through the engine's HTTP client alone, past the channel and its
    // routing; returns the reply text ("" when the request failed or no reply came).
    static std::string sendAlone(const ServerRequest& request) {
        struct Outcome {
            bool done = false;
            std::string text;
        };
        auto outcome = std::make_shared<Outcome>();
        engine::HttpRequest http;
        http.url = request.url;
        http.type = request.type == Http::kPost ? engine::HttpRequest::Type::Post
                                                : engine::HttpRequest::Type::Get;
        http.body = request.params;
        http.tag = request.tag;
        http.callback = [outcome](const engine::HttpResponse& reply) {
            outcome->done = true;
            if (reply.succeed) outcome->text = reply.body;
        };
        engine::HttpClient::getInstance().send(std::move(http));
        EXPECT_TRUE(pumpUntil([outcome] { return outcome->done; })) << request.tag;
        return outcome->text;
    }
    // Waits, without running a frame, until the HTTP client holds a reply for the next frame.
    static bool waitForQueuedReply(double seconds = 10.0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (engine::HttpClient::getInstance().repliesQueued() == 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The paths of the requests `server` received, in order.
    static std::vector<std::string> paths(const ScriptedHttpServer& server) {
        std::vector<std::string> list;
        for (const testsupport::RecordedRequest& request : server.requests())
            list.push_back(request.path);
        return list;
    }
    static engine::Json parse(const std::string& text) {
        auto json = engine::Json::parse(text);
        EXPECT_TRUE(json) << text;
        return json ? *json : engine::Json();
    }
    static std::string result(const engine::Json& reply, const char* key) {
        return reply.get("results").getString(key);
    }
    static std::string level(const char* id) {
        for (const PropsInfo& prop : GameGlobal::getInstance()->m_propsList)
            if (prop.id == id) return prop.level + "/" + prop.gold;
        return "missing";
    }
};

TEST_F(ServerApiTest, EveryValueIsPercentEncodedOnTheWire) {
    EXPECT_EQ(ServerApi::encode("AZaz09-._~"), "AZaz09-._~");
    // A space becomes %20 and not +, a literal + becomes %2B, and 中 becomes its three UTF-8 bytes,
    // each escaped on its own.
    EXPECT_EQ(ServerApi::encode("p&w+ d=%中"), "p%26w%2B%20d%3D%25%E4%B8%AD");
    // The length 5 keeps the zero byte inside the string; built from the literal alone, it would
    // end after "a".
    EXPECT_EQ(ServerApi::encode(std::string("a\0/?#", 5)), "a%00%2F%3F%23");

    ScriptedHttpServer server;
    server.setDefaultReply(ScriptedReply::ok(R"({"code":"1"})"));
    // The added slash must not show up in the targets below, which still begin with a single one.
    GameConfig::getInstance().serverBaseUrl = server.baseUrl() + "/";
    runScreen(2, 2);
    PlayerInfo player;
    // Sent unencoded, this id would end at the & and add a second gold field to the request.
    player.id = "7&gold=9";
    ASSERT_TRUE(ServerApi::send(ServerApi::regist("13800000000", "p&w+ d=%中", "猪 &+")));
    ASSERT_TRUE(ServerApi::send(ServerApi::proplist(player.id)));
    ASSERT_TRUE(ServerApi::send(ServerApi::changelog(player)));
    ASSERT_TRUE(pumpUntilAnswered());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u) << "the accepted login report is followed by the login log";
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/pig/register.json");
    EXPECT_EQ(requests[0].body,
              "acc=13800000000&psw=p%26w%2B%20d%3D%25%E4%B8%AD&name=%E7%8C%AA%20%26%2B"
              "&imei=&imsi=&channelid=1115&channelname=" +
                  std::string(kChannelName));
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/pig/proplist.json?userid=7%26gold%3D9");
    // Apart from the id, these are the defaults of a new PlayerInfo: score 0, 300 bones, level 1.
    EXPECT_EQ(requests[2].body,
              "userid=7%26gold%3D9&score=0&gold=300&curpoints=1&version=1&imsi=&imei="
              "&channelid=1115&channelname=" +
                  std::string(kChannelName));
    EXPECT_EQ(requests[3].target, "/pig/loginlog.json");
    // The login log carries user id 0 and not the id given to changelog, as that player was never
    // put into GameGlobal.
    EXPECT_EQ(requests[3].body,
              "userid=0&imsi=&imei=&channelid=1115&channelname=" + std::string(kChannelName));

    // Each builder accepts only tags of its own kind; with a foreign one it returns the empty
    // request, which send then refuses.
    EXPECT_EQ(ServerApi::propupgrade("1", "1001", "Login"), ServerRequest{});
    EXPECT_EQ(ServerApi::score(player, "CommitInfo"), ServerRequest{});
    EXPECT_FALSE(ServerApi::send(ServerRequest{}));
}

TEST_F(ServerApiTest, TheGamePlaysAnAccountAgainstTheReferenceServer) {
    httptest::ReferenceServer server;
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    const std::string phone = "13912345678";
    const std::string name = "猪 &+=%";         // 8 bytes: fits the 12-byte nickname limit
    const std::string password = "p&w+ d=%中";  // would cut the body short unencoded

    engine::Json reply = parse(exchange(ServerApi::regist(phone, password, name), 2));
    ASSERT_EQ(reply.getString("code"), "1") << reply.dump();
    reply = parse(exchange(ServerApi::login(phone, "p&w+ d=%"), 1));
    EXPECT_EQ(reply.getString("code"), "0") << "the password arrived whole, so a prefix fails";
    reply = parse(exchange(ServerApi::login(phone, password), 1));
    ASSERT_EQ(reply.getString("code"), "1") << reply.dump();
    EXPECT_EQ(result(reply, "name"), name) << "byte for byte";

    GameGlobal* global = GameGlobal::getInstance();
    global->m_isOnline = 1;
    global->m_playerInfo.id = result(reply, "id");
    global->m_playerInfo.name = result(reply, "name");
    global->m_playerInfo.gold = result(reply, "gold");
    global->m_playerInfo.score = "420";
    global->m_playerInfo.curpoints = "2";

    // The score upload, signed with the game's default constant.
    reply = parse(exchange(ServerApi::score(global->m_playerInfo, ServerApi::kPutScoreTag), 8));
    ASSERT_EQ(reply.getString("code"), "1") << reply.dump();
    EXPECT_EQ(result(reply, "score"), "420");
    EXPECT_EQ(result(reply, "curpoints"), "2");
    EXPECT_EQ(result(reply, "gold"), global->m_playerInfo.gold);
    // The upload's signature is never logged: with the record's numbers it would let anyone
    // who reads the log search for the signing constant.
    expectNotLogged(
        ScoreSignature::appKey(global->m_playerInfo.id, global->m_playerInfo.gold, "420", "2"));
    GameConfig::getInstance().scoreSigningKey = "Xx0000Xx";
    PlayerInfo more = global->m_playerInfo;
    more.score = "500";
    reply = parse(
        exchange(ServerApi::score(more, ServerApi::kPutScoreForUpbloodTag), 8, Http::kAnyScene));
    EXPECT_EQ(reply.getString("code"), "0") << "another constant is refused";
    GameConfig::getInstance().scoreSigningKey = GameConfig().scoreSigningKey;

    // The prop unlock costs 300 bones at level 0.
    reply = parse(exchange(
        ServerApi::propupgrade(global->m_playerInfo.id, "1003", ServerApi::kPropsUpgradeTag), 7));
    ASSERT_EQ(reply.getString("code"), "1") << reply.dump();
    EXPECT_EQ(result(reply, "number"), "1003");
    EXPECT_EQ(result(reply, "curr_grade"), "1");

    // The chapter map's visit: the leaderboard, then (with an account) the prop levels.
    runScreen(3, 3);
    dataLoadScoreList();
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_EQ(global->m_rankingList.size(), 1u);
    EXPECT_EQ(global->m_rankingList[0].name, name);
    EXPECT_EQ(global->m_rankingList[0].score, "420");
    EXPECT_EQ(global->m_rankingList[0].rank, 1);
    EXPECT_TRUE(global->m_scoreListLoaded);
    EXPECT_TRUE(global->m_propsListLoaded);
    EXPECT_EQ(level("1001"), "3/500");
    EXPECT_EQ(level("1002"), "1/230");
    EXPECT_EQ(level("1003"), "1/450");
    auto& settings = engine::UserDefault::getInstance();
    EXPECT_EQ(parse(settings.getStringForKey(kScoreListInfoKey)).getString("code"), "1");
    EXPECT_EQ(parse(settings.getStringForKey(kPropsListInfoKey)).getString("code"), "1");
    dataLoadScoreList();
    dataLoadPropsList();
    EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 0u) << "loaded once per process";

    // The login report and the login log, as the game builds them: the server takes both.
    EXPECT_EQ(parse(sendAlone(ServerApi::changelog(global->m_playerInfo))).getString("code"), "1");
    EXPECT_EQ(parse(sendAlone(ServerApi::loginlog(global->m_playerInfo.id))).getString("code"),
              "1");
    // Through the channel: the report taken, the game follows it with the login log, whose
    // reply goes to nobody and leaves the screen as it was.
    ASSERT_TRUE(ServerApi::send(ServerApi::changelog(global->m_playerInfo)));
    ASSERT_TRUE(waitForQueuedReply());
    runFrames(1);
    EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 1u) << "the login log went out";
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(countChildren(Loading::kTag), 0u);
    EXPECT_EQ(director().getRunningScene()->getChildByTag(MsgBox::kTag), nullptr);

    expectNotLogged(password);
    expectNotLogged(GameConfig().scoreSigningKey);
}

TEST_F(ServerApiTest, WithoutTheServerTheListsComeFromTheStoredCopies) {
    // A server that takes each request and closes the connection without a word: every
    // request fails, and what was asked for is on record.
    ScriptedHttpServer silent;
    silent.setDefaultReply(ScriptedReply::closeWithoutAnswer());
    GameConfig::getInstance().serverBaseUrl = silent.baseUrl();
    GameGlobal* global = GameGlobal::getInstance();
    runScreen(3, 3);

    // Nothing stored: the lists stay as they were.
    global->m_isOnline = 1;
    global->m_rankingList = {RankingInfo{}};
    PropsInfo sentinel;
    sentinel.id = "x";
    global->m_propsList = {sentinel};
    dataLoadScoreList();
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(global->m_rankingList, std::vector<RankingInfo>{RankingInfo{}});
    EXPECT_EQ(global->m_propsList.size(), 1u);
    EXPECT_EQ(paths(silent),
              (std::vector<std::string>{"/pig/userscoretop.json", "/pig/proplist.json"}))
        << "the prop levels are asked for after the leaderboard failed";

    const std::string board =
        R"({"code":"1","results":[{"username":"阿猪","score":"900"},{"username":7,"score":"1"},)"
        R"({"username":"Bo","score":"300"}]})";
    const std::string props = R"({"code":"1","results":[{"number":"1002","curr_grade":"4"}]})";
    auto& settings = engine::UserDefault::getInstance();
    settings.setStringForKey(kScoreListInfoKey, board);
    settings.setStringForKey(kPropsListInfoKey, props);
    dataLoadScoreList();
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_EQ(global->m_rankingList.size(), 2u) << "the row with a number for a name is skipped";
    EXPECT_EQ(global->m_rankingList[0], (RankingInfo{"阿猪", "900", 1, 0}));
    EXPECT_EQ(global->m_rankingList[1], (RankingInfo{"Bo", "300", 3, 0}));
    EXPECT_EQ(level("1002"), "4/470");
    EXPECT_EQ(level("1001"), "3/500");
    EXPECT_FALSE(global->m_scoreListLoaded);
    EXPECT_FALSE(global->m_propsListLoaded);
    EXPECT_EQ(settings.getStringForKey(kScoreListInfoKey), board);

    // A guest: the next visit asks again, but not for prop levels.
    global->m_isOnline = 0;
    const std::size_t asked = silent.requestCount();
    dataLoadScoreList();
    ASSERT_TRUE(pumpUntilAnswered());
    const std::vector<std::string> sent = paths(silent);
    ASSERT_EQ(sent.size(), asked + 1) << "the leaderboard alone";
    EXPECT_EQ(sent.back(), "/pig/userscoretop.json");
}

// A props reply and what the cache holds after it (level/price), with prop 1001 stored at
// level 5 on this device.
struct PropsCase {
    const char* reply;
    const char* p1001;
    const char* p1002;
    const char* p1003;
    // Tells whether the reply is accepted, which decides both the loaded flag and whether the text
    // is stored.
    bool loaded;
};

TEST_F(ServerApiTest, APropsReplyUpdatesOnlyTheMatchingProps) {
    std::vector<PropsInfo> local = LocalData::getLocalPropsInfoList();
    ASSERT_EQ(local.size(), 3u);
    local[0].level = "5";
    // Saved before any load, so that the cache, which is rebuilt from the local list for each
    // case, starts with 1001 at level 5.
    LocalData::saveLocalPropsInfoList(local);

    // In the first case only 1003 changes: 9999 is unknown, and 1001 comes as a number instead of
    // a string. In the second, level 10 has no further price, while "-1" and the bare 2 are
    // ignored. A refusal and a reply that is not JSON leave all three at their local levels.
    const PropsCase cases[] = {
        {R"({"code":"1","results":[{"number":"1003","curr_grade":"3"},)"
         R"({"number":"9999","curr_grade":"7"},{"number":1001,"curr_grade":"8"}]})",
         "5/700", "1/230", "3/750", true},
        {R"({"code":"1","results":[{"number":"1002","curr_grade":"10"},)"
         R"({"number":"1001","curr_grade":"-1"},{"number":"1003","curr_grade":2}]})",
         "5/700", "10/", "0/300", true},
        {R"({"code":"0","results":{"message":"请先登录"}})", "5/700", "1/230", "0/300", false},
        {"<html>", "5/700", "1/230", "0/300", false},
    };
    ScriptedHttpServer server;
    GameConfig::getInstance().serverBaseUrl = server.baseUrl();
    runScreen(7, 7);
    GameGlobal* global = GameGlobal::getInstance();
    auto& settings = engine::UserDefault::getInstance();
    for (const PropsCase& c : cases) {
        SCOPED_TRACE(c.reply);
        // The reply stored by an accepted case would otherwise serve as the fallback of the
        // failing ones, and the loaded flag would keep the next request from being sent.
        settings.setStringForKey(kPropsListInfoKey, "");
        global->m_propsListLoaded = false;
        global->m_propsList.clear();
        server.enqueueReply(ScriptedReply::ok(c.reply));
        dataLoadPropsList();
        ASSERT_TRUE(pumpUntilAnswered());
        EXPECT_EQ(level("1001"), c.p1001);
        EXPECT_EQ(level("1002"), c.p1002);
        EXPECT_EQ(level("1003"), c.p1003);
        EXPECT_EQ(global->m_propsListLoaded, c.loaded);
        EXPECT_EQ(settings.getStringForKey(kPropsListInfoKey), c.loaded ? c.reply : "");
    }
    // The record never got an account id here, so its default of 0 is sent.
    EXPECT_EQ(server.requests().back().target, "/pig/proplist.json?userid=0");
}

}  // namespace
