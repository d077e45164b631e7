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
    HttpClient::getInstance().send(std::move(request));
    ASSERT_TRUE(server.waitForRequests(1, 5.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(replied);  // answered by now, but only a frame delivers it

    for (int i = 0; i < 500 && !replied; ++i) {
        runFrames(1);
        if (!replied) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(replied);
    const std::uint64_t framesWithTimer = replyFrame - 1;  // the scene entered in frame 1
    EXPECT_EQ(firingsBeforeReply, static_cast<int>(framesWithTimer) - 1);
}
