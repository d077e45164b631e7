// The frame hands HTTP replies to their callbacks at its start, after the input and
// before the timers, and never outside a frame. Talks to a scripted server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "EngineFixture.h"
#include "ScriptedHttpServer.h"
#include "engine/HttpClient.h"

using namespace engine;

namespace {

class DirectorHttpTest : public EngineFixture {
protected:
    void TearDown() override {
        HttpClient::getInstance().shutdown();
        EngineFixture::TearDown();
    }
    int timerFirings = 0;
};

}  // namespace

TEST_F(DirectorHttpTest, RepliesArriveAtTheStartOfAFrame) {
    testsupport::ScriptedHttpServer server;
    server.enqueueReply(testsupport::ScriptedReply::ok("{\"code\":\"1\"}"));
    Scene* scene = runScene(Scene::create());
    scene->schedule([this](float) { ++timerFirings; }, "timer");

    bool replied = false;
    std::uint64_t replyFrame = 0;
    int firingsBeforeReply = -1;
    HttpRequest request;
    request.url = server.baseUrl() + "/ping";
    request.tag = "ping";
    request.callback = [&](const HttpResponse& response) {
        replied = true;
        replyFrame = director().getTotalFrames();
        firingsBeforeReply = timerFirings;
        EXPECT_TRUE(response.succeed);
        EXPECT_EQ(response.body, "{\"code\":\"1\"}");
    };
    HttpClient& client = HttpClient::getInstance();
    client.send(std::move(request));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.repliesQueued() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(client.repliesQueued(), 1u);
    EXPECT_FALSE(replied);  // answered, but only a frame delivers it

    runFrames(1);
    ASSERT_TRUE(replied) << "the first frame after the reply came delivers it";
    const std::uint64_t framesWithTimer = replyFrame - 1;  // the scene entered in frame 1
    EXPECT_EQ(firingsBeforeReply, static_cast<int>(framesWithTimer) - 1);
}
