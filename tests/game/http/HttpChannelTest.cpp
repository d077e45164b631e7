// The request channel: overlays per request, routing of replies by tag and by the scene
// running when they arrive, the failure rules and the time-out, over real HTTP to a
// scripted server on 127.0.0.1 (so a test decides when and how a reply comes).

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "HttpFixture.h"
#include "ScriptedHttpServer.h"
#include "engine/Sprite.h"
#include "frame/MsgBox.h"

namespace {

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedReply;

// One entry is enough here: the two-request test knows the first reply has been handled when the
// ranking list stops being empty, so the results array must hold at least one row.
constexpr const char* kLeaderboard =
    R"({"code":"1","results":[{"username":"林间客","score":"420"}]})";

// Walks the tree depth first, the given node included, and stops at the first match. The whole
// text has to be equal, not just contain the wanted words. Searching the subtree spares the tests
// from knowing where in a message box its label hangs.
bool subtreeShowsText(engine::Node* node, const std::string& text) {
    if (node->getDisplayText() == text) return true;
    for (engine::Node* child : node->getChildren())
        if (subtreeShowsText(child, text)) return true;
    return false;
}

// Each test gets a fresh fixture from googletest, and so an empty record and its own server with
// no replies left over. Receivers made by recorder() write into m_calls; a test that runs several
// cases clears it between them.
class HttpChannelTest : public HttpFixture {
protected:
    // A receiver for an open row that records what it got.
    Http::ReplyReceiver recorder(const std::string& name) {
        // One call becomes one string, so a single comparison checks the receiver, tag, reply text
        // and layer together: a "Login" reply taken by "login" with layer 1 ends in "|layer 1",
        // and a null layer gives "|layer -1". The lambda holds a plain pointer to the fixture and
        // must not be called after the test has ended.
        return [this, name](engine::Node* layer, const std::string& text, const std::string& tag) {
            m_calls.push_back(name + "|" + tag + "|" + text + "|layer " +
                              std::to_string(layer ? layer->getTag() : -1));
        };
    }
    std::vector<std::string> m_calls;
    ScriptedHttpServer m_server;
};

TEST_F(HttpChannelTest, OverlayCoversTheSceneTurningAndLeavesWithItsDimmingLayer) {
    EXPECT_EQ(Loading::create(), nullptr) << "no scene to cover";

    TouchCounter* screen = runScreen(5, 5);
    // The reference is kept to the end of the test, so when the overlay is removed below, it is
    // still alive. The dimming layer therefore has to go on removal from the scene and cannot wait
    // for the overlay's destruction.
    engine::RefPtr<Loading> overlay(Loading::create());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->getTag(), Loading::kTag);
    EXPECT_EQ(overlay->getParent(), director().getRunningScene());
    EXPECT_FALSE(overlay->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(overlay->getPosition(), engine::Vec2(240, 450));
    ASSERT_EQ(overlay->getChildrenCount(), 1u);
    auto* flash = dynamic_cast<engine::Sprite*>(overlay->getChildren()[0]);
    ASSERT_TRUE(flash);
    EXPECT_EQ(flash->getPictureName(), Loading::kPicture);
    EXPECT_EQ(overlay->getContentSize(), flash->getContentSize());
    EXPECT_GT(flash->getContentSize().width, 0);
    EXPECT_EQ(flash->getPosition(),
              engine::Vec2(flash->getContentSize().width / 2, flash->getContentSize().height / 2));
    ASSERT_TRUE(overlay->getMakeBlack());
    EXPECT_EQ(overlay->getMakeBlack()->getParent(), director().getRunningScene());
    EXPECT_EQ(overlay->getMakeBlack()->getPosition(), engine::Vec2(0, 0));

    // The sprite turns by -360 degrees a second, so a quarter of a second gives -90.
    runSeconds(0.25);
    EXPECT_NEAR(flash->getRotation(), -90, 1.0);
    runSeconds(1.0);
    // A further second is one whole turn: -450 in total, and fmod keeps the sign, so the remainder
    // is -90 again. An action that stopped after one turn would stand at -360 and leave 0.
    EXPECT_NEAR(std::fmod(flash->getRotation(), 360.0f), -90, 1.0) << "turns for ever";

    tap({240, 450});
    tap({10, 10});
    EXPECT_EQ(screen->m_began, 0) << "the overlay swallows every touch";

    overlay->removeFromParent();
    EXPECT_EQ(countChildrenOf<MakeBlack>(), 0u);
    tap({10, 10});
    EXPECT_EQ(screen->m_began, 1);
}

TEST_F(HttpChannelTest, TwoRequestsInFlightKeepTheScreenBlockedUntilTheSecondReply) {
    TouchCounter* screen = runScreen(5, 5);
    m_server.enqueueReply(ScriptedReply::ok(kLeaderboard));
    // Holding the second reply back for half a second leaves a stretch in which the first is
    // answered and the second is not, which is the state the middle of the test examines.
    m_server.enqueueReply(ScriptedReply::ok(R"({"code":"0"})").delay(0.5));
    Http* http = Http::getInstance();
    ASSERT_TRUE(http->send(m_server.baseUrl() + "/pig/userscoretop.json?pages=1&pagesize=30",
                           Http::kGet, "GetScoreList", ""));
    ASSERT_TRUE(http->send(m_server.baseUrl() + "/pig/changelog.json", Http::kPost, "CommitInfo",
                           "userid=0 中&"));
    // Overlays are not shared: every request in flight puts up its own, with its own dimming
    // layer.
    EXPECT_EQ(countChildren(Loading::kTag), 2u);
    EXPECT_EQ(countChildrenOf<MakeBlack>(), 2u);

    // Waits for the effect of the first reply alone; pumpUntilAnswered() would run on until the
    // second had arrived too.
    ASSERT_TRUE(pumpUntil([] { return !GameGlobal::getInstance()->m_rankingList.empty(); }));
    EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 1u) << "the second is still out";
    EXPECT_EQ(countChildren(Loading::kTag), 1u);
    EXPECT_EQ(countChildrenOf<MakeBlack>(), 1u);
    tap({240, 450});
    EXPECT_EQ(screen->m_began, 0) << "still blocked after the first reply";

    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(countChildren(Loading::kTag), 0u);
    EXPECT_EQ(countChildrenOf<MakeBlack>(), 0u);
    tap({240, 450});
    EXPECT_EQ(screen->m_began, 1) << "free after the second";
    ASSERT_EQ(m_server.requests().size(), 2u);
    // The space, the Chinese character and the trailing ampersand would all look different if the
    // channel escaped the body, so any encoding has to be done by the caller before send().
    EXPECT_EQ(m_server.requests()[1].body, "userid=0 中&") << "the channel sends bodies as given";
}

// Each case: the running scene's tag, the layers it holds, the request's tag, and who
// takes the reply ("" = dropped).
struct RouteCase {
    // The scene's tag and the layer's tag vary separately because a row can depend on both: the
    // scene picks the row, and the layer is what the receiver is handed.
    int sceneTag;
    int layerTag;
    const char* tag;
    const char* receiver;
};

TEST_F(HttpChannelTest, RepliesGoToTheRowOfTheirTagAndTheRunningScene) {
    Http* http = Http::getInstance();
    ASSERT_TRUE(http->setReceiver("Regist", 2, recorder("regist")));
    ASSERT_TRUE(http->setReceiver("Login", 1, recorder("login")));
    ASSERT_TRUE(http->setReceiver("Login", 0, recorder("firstpage")));
    ASSERT_TRUE(http->setReceiver("PutScore", 8, recorder("gamescene")));
    ASSERT_TRUE(http->setReceiver("PropsUpgrade", 7, recorder("propshouse")));
    for (const char* chest :
         {"PutScoreForUpblood", "ChestUpgradeBlood", "PutScoreForUpRun", "ChestUpgradeRun"})
        ASSERT_TRUE(http->setReceiver(chest, Http::kAnyScene, recorder("chest")));
    EXPECT_FALSE(http->setReceiver("GetScoreList", Http::kAnyScene, recorder("x")))
        << "the data handlers' rows are not open";
    // A row is found by tag and scene together: "Login" has open rows for scenes 1 and 0, but none
    // for 5.
    EXPECT_FALSE(http->setReceiver("Login", 5, recorder("x"))) << "no such row";

    // The chest rows accept any scene but still need a layer tagged 8. So scene 3 with layer 8 is
    // served, while scene 3 with layer 3 is dropped. "PutScore" in scene 8 is dropped as well when
    // the layer with that tag is not there.
    const RouteCase cases[] = {
        {2, 2, "Regist", "regist"},
        {1, 1, "Regist", ""},
        {1, 1, "Login", "login"},
        {0, 0, "Login", "firstpage"},
        {2, 2, "Login", ""},
        {8, 8, "PutScore", "gamescene"},
        {7, 7, "PutScore", ""},
        {8, -1, "PutScore", ""},
        {7, 7, "PropsUpgrade", "propshouse"},
        {3, 8, "PutScoreForUpblood", "chest"},
        {8, 8, "ChestUpgradeRun", "chest"},
        {3, 3, "ChestUpgradeBlood", ""},
        {8, 8, "Whatever", ""},
    };
    m_server.setDefaultReply(ScriptedReply::ok(R"({"code":"1"})"));
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " in scene " + std::to_string(c.sceneTag));
        runScreen(c.sceneTag, c.layerTag);
        m_calls.clear();
        ASSERT_TRUE(http->send(m_server.baseUrl() + "/x", Http::kGet, c.tag, ""));
        ASSERT_TRUE(pumpUntilAnswered());
        if (*c.receiver) {
            ASSERT_EQ(m_calls.size(), 1u);
            EXPECT_EQ(m_calls[0], std::string(c.receiver) + "|" + c.tag +
                                      "|{\"code\":\"1\"}|layer " + std::to_string(c.layerTag));
        } else {
            // Googletest evaluates the streamed message only when the expectation fails, so
            // m_calls[0] is not read while the vector is empty.
            EXPECT_TRUE(m_calls.empty()) << m_calls[0];
        }
        // The overlay must go even when nobody takes the reply, or a dropped reply would leave the
        // screen blocked.
        EXPECT_EQ(countChildren(Loading::kTag), 0u);
    }
}

TEST_F(HttpChannelTest, AReplyAfterItsSceneWasReplacedIsRoutedByTheNewScene) {
    Http* http = Http::getInstance();
    ASSERT_TRUE(http->setReceiver("Login", 1, recorder("login")));
    ASSERT_TRUE(http->setReceiver("Login", 0, recorder("firstpage")));
    ASSERT_TRUE(http->setReceiver("Regist", 2, recorder("regist")));
    const std::string reply = R"({"code":"0","results":{"message":"密码错误"}})";
    // The delay gives the test time to replace the scene while the request is still out.
    m_server.setDefaultReply(ScriptedReply::ok(reply).delay(0.5));

    // Sent on the login screen, answered on the title page: the title page takes it.
    runScreen(1, 1);
    ASSERT_TRUE(http->send(m_server.baseUrl() + "/pig/login.json", Http::kPost, "Login", "acc=1"));
    runScreen(0, 0);
    EXPECT_EQ(countChildren(Loading::kTag), 0u) << "the overlay left with its scene";
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0], "firstpage|Login|" + reply + "|layer 0");

    // Answered on the registration screen: nobody there takes a login reply.
    runScreen(1, 1);
    ASSERT_TRUE(http->send(m_server.baseUrl() + "/pig/login.json", Http::kPost, "Login", "acc=1"));
    TouchCounter* regist = runScreen(2, 2);
    // The first half of the test left its record here, which would hide whether this reply was
    // dropped.
    m_calls.clear();
    ASSERT_TRUE(pumpUntilAnswered());
    // Scene 2 does have a receiver, but for "Regist"; a matching scene alone is not enough.
    EXPECT_TRUE(m_calls.empty());
    tap({240, 450});
    EXPECT_EQ(regist->m_began, 1) << "the new scene was never covered";
}

// Each case: the running scene, the request's tag, whether the server fails it, and the
// "dropped" line the channel logs for it ("" = none).
struct DroppedLineCase {
    int sceneTag;
    const char* tag;
    bool fails;
    const char* line;
};

TEST_F(HttpChannelTest, OnlyTheLoginLogsReplyGoesToNobodyWithoutADroppedLine) {
    Http* http = Http::getInstance();
    EXPECT_FALSE(http->setReceiver("recordLogin", Http::kAnyScene, recorder("x")))
        << "the login log's row is fixed";
    // The fixed row takes a successful login log silently in whichever scene runs, but it covers
    // replies only: a failure of the same request is still logged as dropped.
    const DroppedLineCase cases[] = {
        {3, "recordLogin", false, ""},
        {0, "recordLogin", false, ""},
        // The title page's open row, which no title page filled.
        {0, "Login", false, "Http: reply \"Login\" dropped: nobody takes it in scene 0"},
        {3, "Login", false, "Http: reply \"Login\" dropped: nobody takes it in scene 3"},
        {3, "recordLogin", true,
         "Http: failure of \"recordLogin\" dropped: nobody takes it in scene 3"},
    };
    for (const DroppedLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " in scene " + std::to_string(c.sceneTag));
        m_server.setDefaultReply(c.fails ? ScriptedReply::withStatus(500, "oops")
                                         : ScriptedReply::ok(R"({"code":"1"})"));
        runScreen(c.sceneTag, c.sceneTag);
        // Cleared after the scene is up, so only lines logged from the request onwards are
        // compared.
        clearLog();
        ASSERT_TRUE(
            http->send(m_server.baseUrl() + "/pig/loginlog.json", Http::kPost, c.tag, "userid=1"));
        ASSERT_TRUE(pumpUntilAnswered());
        std::vector<std::string> dropped;
        for (const std::string& line : logLines())
            if (line.find("dropped") != std::string::npos) dropped.push_back(line);
        // Comparing whole lists also catches a line logged twice, and an empty expected line means
        // that no dropped line may appear at all.
        EXPECT_EQ(dropped, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        EXPECT_EQ(countChildren(Loading::kTag), 0u);
    }
}

// Each case: the request's tag, the scene it fails in, and what the player sees.
struct FailureCase {
    const char* tag;
    int sceneTag;
    bool message;        // "链接失败， 请检查网络"
    bool failureCalled;  // the run scene's failure handler (for PutScore, ChestUpgradeBlood)
};

TEST_F(HttpChannelTest, FailuresFollowTheirRules) {
    Http* http = Http::getInstance();
    std::vector<std::string> failed;
    // Records tag and layer, such as "PutScore@8"; a null layer would show as "@-1".
    const Http::FailureReceiver record = [&](engine::Node* layer, const std::string& tag) {
        failed.push_back(tag + "@" + std::to_string(layer ? layer->getTag() : -1));
    };
    ASSERT_TRUE(http->setFailureReceiver("PutScore", 8, record));
    ASSERT_TRUE(http->setFailureReceiver("ChestUpgradeBlood", Http::kAnyScene, record));
    EXPECT_FALSE(http->setFailureReceiver("Login", Http::kAnyScene, nullptr));
    // A failed reply never reaches the rows that take replies.
    ASSERT_TRUE(http->setReceiver("PutScore", 8, recorder("gamescene")));
    for (const char* chest : {"PutScoreForUpblood", "ChestUpgradeRun", "ChestUpgradeBlood"})
        ASSERT_TRUE(http->setReceiver(chest, Http::kAnyScene, recorder("chest")));

    // Three outcomes appear: the link message, the failure handler, or neither. "Login" shows the
    // message in scene 4 too, so that rule is not tied to its own screen. "ChestUpgradeBlood" is
    // registered for any scene, yet in scene 3 its handler stays silent because there is no layer
    // 8.
    const FailureCase cases[] = {
        {"Login", 1, true, false},
        {"Login", 4, true, false},
        {"Regist", 2, true, false},
        {"PropsUpgrade", 7, true, false},
        {"PutScore", 8, false, true},
        {"PutScore", 4, false, false},
        {"CommitInfo", 0, false, false},
        {"PutScoreForUpblood", 8, false, false},
        {"ChestUpgradeRun", 8, false, false},
        {"ChestUpgradeBlood", 8, false, true},
        {"ChestUpgradeBlood", 3, false, false},
    };
    m_server.setDefaultReply(ScriptedReply::withStatus(500, "oops"));
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " in scene " + std::to_string(c.sceneTag));
        runScreen(c.sceneTag, c.sceneTag);
        failed.clear();
        m_calls.clear();
        ASSERT_TRUE(http->send(m_server.baseUrl() + "/x", Http::kGet, c.tag, ""));
        ASSERT_TRUE(pumpUntilAnswered());
        runFrames(1);
        EXPECT_TRUE(m_calls.empty()) << m_calls[0];
        engine::Node* box = director().getRunningScene()->getChildByTag(MsgBox::kTag);
        EXPECT_EQ(box != nullptr, c.message);
        if (box) {
            EXPECT_TRUE(subtreeShowsText(box, Http::kLinkFailedMsg));
        }
        EXPECT_EQ(failed.size(), c.failureCalled ? 1u : 0u);
        if (c.failureCalled && !failed.empty()) {
            // The fixed "@8" holds because both cases that expect the handler run with layer 8.
            EXPECT_EQ(failed[0], std::string(c.tag) + "@8");
        }
        EXPECT_EQ(countChildren(Loading::kTag), 0u);
    }
}

TEST_F(HttpChannelTest, AServerThatNeverAnswersEndsInTheFailurePathWithinTheTimeOut) {
    // Both limits are shortened to one second, so the test ends quickly and the bounds below can
    // be tight.
    GameConfig::getInstance().httpConnectTimeout = 1.0;
    GameConfig::getInstance().httpTotalTimeout = 1.0;
    m_server.enqueueReply(ScriptedReply::neverAnswer());
    runScreen(1, 1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Http::getInstance()->send(m_server.baseUrl() + "/pig/login.json", Http::kPost,
                                          "Login", "acc=13800000000&psw=x"));
    // The five seconds only limit how long the test waits; they lie well above the time-out being
    // measured.
    ASSERT_TRUE(pumpUntilAnswered(5.0));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the request really waited for the time-out and did not fail at
    // once; 0.9 leaves some slack for timer precision.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 2.5);
    runFrames(1);
    engine::Node* box = director().getRunningScene()->getChildByTag(MsgBox::kTag);
    ASSERT_TRUE(box);
    EXPECT_TRUE(subtreeShowsText(box, Http::kLinkFailedMsg));
    EXPECT_EQ(countChildren(Loading::kTag), 0u);
    // A request that timed out is not sent again.
    EXPECT_EQ(m_server.requests().size(), 1u);
}

TEST_F(HttpChannelTest, ABadRequestIsRefusedWithoutAnOverlay) {
    runScreen(1, 1);
    Http* http = Http::getInstance();
    // Each call breaks one thing only: the method, then the address, then the tag.
    EXPECT_FALSE(http->send(m_server.baseUrl(), 2, "Login", ""));
    EXPECT_FALSE(http->send("", Http::kGet, "Login", ""));
    EXPECT_FALSE(http->send(m_server.baseUrl(), Http::kGet, "", ""));
    EXPECT_EQ(countChildren(Loading::kTag), 0u);
    EXPECT_EQ(engine::HttpClient::getInstance().inFlight(), 0u);
    // A reply without client or response is ignored and not treated as a failed link, so no
    // message box appears.
    http->recive(nullptr, nullptr);
    EXPECT_EQ(director().getRunningScene()->getChildByTag(MsgBox::kTag), nullptr);
}

}  // namespace
