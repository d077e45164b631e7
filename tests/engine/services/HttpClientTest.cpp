/*
 * Drives the HTTP client against small local servers and checks both what callbacks receive and
 * what actually went over the wire. A test usually scripts the server's replies, sends requests
 * and then pumps dispatchPending(), the only place where callbacks run; they append to a list that
 * the test reads afterwards. Scripted replies are used up in the order requests reach the server,
 * so the order of enqueueing and of sending must match. The client is a singleton shared by the
 * tests, while its server is new for each one.
 */
#include "engine/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "EndlessHttpServer.h"
#include "ScriptedHttpServer.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedReply;
using Clock = std::chrono::steady_clock;

namespace {

// Holds a fresh server and an empty reply list for each test, next to the shared client.
class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Callbacks hold a pointer to this fixture, so the client has to drop the outstanding ones
        // before the fixture goes away. This also clears cookies, which would otherwise leak into
        // the next test.
        client.shutdown();
        // Some tests shorten the time-outs, so the usual ones are put back for the next test.
        client.setTimeouts(10, 30);
    }

    // Sends a request whose reply is appended to `replies`.
    void send(const std::string& path, HttpRequest::Type type = HttpRequest::Type::Get,
              const std::string& body = "", const std::string& tag = "") {
        HttpRequest request;
        request.url = server.baseUrl() + path;
        request.type = type;
        request.body = body;
        // Without a tag of its own a request is tagged with its path, query included.
        request.tag = tag.empty() ? path : tag;
        // Runs inside dispatchPending() on the test's own thread, so `replies` needs no lock.
        request.callback = [this](const HttpResponse& response) { replies.push_back(response); };
        client.send(std::move(request));
    }

    // Runs frames (dispatchPending, as the director does) until `count` replies arrived.
    bool pumpUntil(std::size_t count, double seconds = 10.0) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (replies.size() < count && Clock::now() < deadline) {
            HttpClient::dispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Judged by the count and not by the clock, so a reply delivered in the very last round
        // still counts. More than `count` may have arrived, since one dispatch can deliver
        // several.
        return replies.size() >= count;
    }

    // Waits, without delivering anything, until `count` replies are queued for delivery.
    bool waitForQueued(std::size_t count, double seconds = 5.0) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        // Does not call dispatchPending(), so a test can have several replies waiting and then see
        // them delivered together.
        while (client.repliesQueued() < count && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return client.repliesQueued() >= count;
    }

    ScriptedHttpServer server;
    HttpClient& client = HttpClient::getInstance();
    std::vector<HttpResponse> replies;
};

TEST_F(HttpClientTest, RepliesArriveOnDispatchInTheOrderSent) {
    // The first reply is held back by 0.3 s; if requests overtook each other, "second" and "third"
    // would be delivered before it.
    server.enqueueReply(ScriptedReply::ok("first").delay(0.3));
    server.enqueueReply(ScriptedReply::ok("second"));
    server.enqueueReply(ScriptedReply::ok("third"));
    send("/a", HttpRequest::Type::Get, "", "A");
    send("/b", HttpRequest::Type::Post, "x=1", "B");
    send("/c", HttpRequest::Type::Get, "", "C");
    EXPECT_EQ(client.inFlight(), 3u);

    ASSERT_TRUE(waitForQueued(3));
    EXPECT_TRUE(replies.empty()) << "callbacks run only inside dispatchPending";
    ASSERT_TRUE(pumpUntil(3));
    EXPECT_EQ(client.inFlight(), 0u);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].tag, "A");
    EXPECT_EQ(replies[0].body, "first");
    EXPECT_EQ(replies[1].tag, "B");
    EXPECT_EQ(replies[1].body, "second");
    EXPECT_EQ(replies[2].tag, "C");
    // The server's own record shows that the requests also went out in this order, not only that
    // the replies were sorted.
    std::vector<testsupport::RecordedRequest> seen = server.requests();
    EXPECT_EQ(seen[0].path, "/a");
    EXPECT_EQ(seen[1].path, "/b");
    EXPECT_EQ(seen[2].path, "/c");
}

TEST_F(HttpClientTest, OutcomesOfStatusesAndBrokenConnections) {
    struct Case {
        ScriptedReply reply;
        bool succeed;
        long code;
        std::string error;  // expected text, or "*" for "any non-empty text"
    };
    // Cases and replies are paired by position. The closed connection has to stay last: its resend
    // uses up a second scripted reply, which would otherwise be taken from the case after it. A
    // code of 0 means that no status line came.
    const Case cases[] = {
        {ScriptedReply::ok("{\"code\":\"1\"}"), true, 200, ""},
        {ScriptedReply::withStatus(204), true, 204, ""},
        {ScriptedReply::withStatus(404, "nope"), false, 404, "HTTP status 404"},
        {ScriptedReply::withStatus(500, "oops"), false, 500, "HTTP status 500"},
        {ScriptedReply::withStatus(302).header("Location", "/elsewhere"), false, 302,
         "HTTP status 302"},
        {ScriptedReply::closeWithoutAnswer(), false, 0, "*"},
    };
    for (const Case& c : cases)
        server.enqueueReply(c.reply);
    // libcurl resends once when a reused connection closes without a word; the second
    // close makes it give up.
    server.enqueueReply(ScriptedReply::closeWithoutAnswer());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        send("/case" + std::to_string(i));
    ASSERT_TRUE(pumpUntil(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replies[i].succeed, cases[i].succeed);
        EXPECT_EQ(replies[i].responseCode, cases[i].code);
        // This text comes from the transfer library and not from a status, so only its presence is
        // checked.
        if (cases[i].error == "*") {
            EXPECT_FALSE(replies[i].errorBuffer.empty());
        } else {
            EXPECT_EQ(replies[i].errorBuffer, cases[i].error);
        }
        if (cases[i].code == 404) {
            EXPECT_EQ(replies[i].body, "nope") << "error bodies are kept";
        }
    }
    for (const testsupport::RecordedRequest& request : server.requests()) {
        EXPECT_NE(request.path, "/elsewhere") << "redirects are not followed";
    }
}

TEST_F(HttpClientTest, RequestsGoOutExactlyAsGiven) {
    // Spaces, Chinese, form metacharacters, a NUL byte and a body longer than 1 KiB.
    using namespace std::string_literals;
    // The s suffix matters: it takes the literal's full length, whereas a conversion from a plain
    // C string would stop at the NUL and lose "end".
    const std::string body = "name=小猪 a&b=1+2%zz\0end"s + std::string(5000, 'x');
    send("/api/login?phone=123&pwd=a%20b", HttpRequest::Type::Post, body, "Login");
    send("/api/list?x=%41", HttpRequest::Type::Get, "ignored for GET", "List");
    // The URL is not repaired: one with a raw space is refused without contacting anyone.
    send("/api/list?name=a b", HttpRequest::Type::Get, "", "Bad");
    const auto start = Clock::now();
    ASSERT_TRUE(pumpUntil(3));
    // libcurl may announce a long POST with "Expect: 100-continue" and then wait up to a second
    // for the go-ahead. Finishing all three within 900 ms, along with the missing header checked
    // below, shows that this does not happen.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900)) << "no 100-continue wait";

    std::vector<testsupport::RecordedRequest> seen = server.requests();
    // Two and not three: the URL with the raw space never reached the server.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_FALSE(seen[0].hasHeader("Expect"));
    // The raw bytes must end in exactly the body, so nothing was escaped, cut at the NUL or added
    // after it.
    EXPECT_EQ(seen[0].raw.substr(seen[0].raw.size() - body.size()), body);
    EXPECT_EQ(seen[1].method, "GET");
    // %41 is an escaped "A"; it must arrive still escaped.
    EXPECT_EQ(seen[1].target, "/api/list?x=%41");
    EXPECT_TRUE(seen[1].body.empty());
    EXPECT_FALSE(replies[2].succeed);
    EXPECT_FALSE(replies[2].errorBuffer.empty());
}

TEST_F(HttpClientTest, SessionCookiesAreSentBackOnLaterRequests) {
    // Only the login has a scripted reply; the later requests get the server's default one, so the
    // cookie they carry can come only from the first.
    server.enqueueReply(
        ScriptedReply::ok("{}").header("Set-Cookie", "sid=abc123; Path=/; HttpOnly"));
    send("/login", HttpRequest::Type::Post, "u=1");
    send("/score", HttpRequest::Type::Post, "s=2");
    send("/list");
    ASSERT_TRUE(pumpUntil(3));
    std::vector<testsupport::RecordedRequest> seen = server.requests();
    // The first request left before any cookie was set.
    EXPECT_EQ(seen[0].cookie("sid"), "");
    EXPECT_EQ(seen[1].cookie("sid"), "abc123");
    EXPECT_EQ(seen[2].cookie("sid"), "abc123");

    // shutdown() forgets the session: a fresh start sends no cookie.
    client.shutdown();
    send("/after");
    ASSERT_TRUE(pumpUntil(4));
    // Index 3 is the fourth request, the one sent after the shutdown.
    EXPECT_EQ(server.requests()[3].cookie("sid"), "");
}

TEST_F(HttpClientTest, ServerThatNeverAnswersFailsWithinTheTimeout) {
    // The server accepts the connection and then stays silent, so it is the total limit of 1.5 s
    // that has to end the request, not the connect limit of 1 s. The bounds checked below, 1.4 s
    // and 2.5 s, leave room for timer rounding and a busy machine.
    client.setTimeouts(1.0, 1.5);
    server.enqueueReply(ScriptedReply::neverAnswer());
    server.enqueueReply(ScriptedReply::ok("next"));
    const auto start = Clock::now();
    send("/hang");
    send("/next");
    ASSERT_TRUE(pumpUntil(1, 5.0));
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(replies[0].succeed);
    EXPECT_EQ(replies[0].responseCode, 0);
    EXPECT_FALSE(replies[0].errorBuffer.empty());
    EXPECT_GE(waited, 1.4);
    EXPECT_LT(waited, 2.5);
    ASSERT_TRUE(pumpUntil(2, 5.0));
    EXPECT_TRUE(replies[1].succeed) << "the worker goes on after a time-out";
    EXPECT_EQ(replies[1].body, "next");
}

TEST_F(HttpClientTest, ConnectionRefusedIsAFailedReply) {
    // Starting a server and stopping it again gives an address on which nothing listens any more.
    // The URL is taken while it still runs.
    ScriptedHttpServer closed;
    const std::string url = closed.baseUrl() + "/x";
    closed.stop();
    HttpRequest request;
    request.url = url;
    request.tag = "Refused";
    request.callback = [this](const HttpResponse& response) { replies.push_back(response); };
    // Built by hand because the fixture's send() always aims at `server`.
    client.send(std::move(request));
    ASSERT_TRUE(pumpUntil(1));
    EXPECT_FALSE(replies[0].succeed);
    EXPECT_EQ(replies[0].tag, "Refused");
    EXPECT_FALSE(replies[0].errorBuffer.empty());
}

TEST_F(HttpClientTest, OnlyHttpUrlsAreFetched) {
    // A refused scheme still gives a reply, so that the caller is told. The empty body shows that
    // the local file was not read.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "dict://127.0.0.1:1/x"}) {
        HttpRequest request;
        request.url = url;
        request.callback = [this](const HttpResponse& response) { replies.push_back(response); };
        client.send(std::move(request));
    }
    ASSERT_TRUE(pumpUntil(3));
    for (const HttpResponse& response : replies) {
        EXPECT_FALSE(response.succeed);
        EXPECT_TRUE(response.body.empty());
    }
}

TEST_F(HttpClientTest, ShutdownAbortsAHangingRequestPromptlyAndDropsCallbacks) {
    server.setDefaultReply(ScriptedReply::neverAnswer());
    send("/hang1");
    send("/hang2");
    // Waits until the first request has reached the server, so that the shutdown has to break off
    // a running transfer and not just empty a queue.
    ASSERT_TRUE(server.waitForRequests(1, 5.0));
    const auto start = Clock::now();
    client.shutdown();
    // Far below the usual time-outs of 10 and 30 s, so the transfer was aborted and did not run
    // out.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(client.inFlight(), 0u);
    // A reply left over from before the shutdown would be delivered here.
    HttpClient::dispatchPending();
    EXPECT_TRUE(replies.empty());
    // The client starts again on the next send.
    server.setDefaultReply(ScriptedReply::ok("back"));
    send("/again");
    ASSERT_TRUE(pumpUntil(1));
    EXPECT_EQ(replies[0].body, "back");
}

TEST_F(HttpClientTest, CancelAllDropsWhatWasSentAndServesWhatFollowsWithTheSession) {
    server.enqueueReply(
        ScriptedReply::ok("{}").header("Set-Cookie", "sid=abc123; Path=/; HttpOnly"));
    send("/login");
    ASSERT_TRUE(pumpUntil(1));
    server.setDefaultReply(ScriptedReply::neverAnswer());
    send("/hang1");
    send("/hang2");
    // The two requests are /login and /hang1, so one transfer is hanging when cancelAll() is
    // called.
    ASSERT_TRUE(server.waitForRequests(2, 5.0));
    client.cancelAll();
    EXPECT_EQ(client.inFlight(), 0u);
    HttpClient::dispatchPending();
    // Still only the reply to /login; neither cancelled request called back.
    EXPECT_EQ(replies.size(), 1u);
    // The aborted transfer ends at once (well before the time-outs), and the next request
    // goes out with the session's cookie.
    server.setDefaultReply(ScriptedReply::ok("back"));
    const auto start = Clock::now();
    send("/again");
    ASSERT_TRUE(pumpUntil(2));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(replies[1].tag, "/again");
    EXPECT_EQ(replies[1].body, "back");
    std::vector<testsupport::RecordedRequest> seen = server.requests();
    EXPECT_EQ(seen.back().path, "/again");
    // This is the difference from shutdown(), which forgets the cookies.
    EXPECT_EQ(seen.back().cookie("sid"), "abc123");
}

TEST_F(HttpClientTest, CallbacksMaySendAndDispatchAgainWithoutReordering) {
    std::vector<std::string> order;
    auto record = [&](const HttpResponse& response) { order.push_back(response.tag); };
    for (const char* tag : {"1", "2"}) {
        HttpRequest request;
        request.url = server.baseUrl() + "/" + tag;
        request.tag = tag;
        request.callback = [&, record](const HttpResponse& response) {
            record(response);
            if (response.tag == "1") {
                HttpRequest more;
                more.url = server.baseUrl() + "/3";
                more.tag = "3";
                more.callback = record;
                client.send(std::move(more));
                // Let "3" be answered and queued, then dispatch from inside a callback
                // while "2" still waits in the batch being delivered.
                EXPECT_TRUE(waitForQueued(1));
                // The nested dispatch finds "3" ready while "2" is still undelivered. Delivering
                // "3" at once would give 1, 3, 2.
                HttpClient::dispatchPending();
            }
        };
        client.send(std::move(request));
    }
    // Both replies have to be queued before the first dispatch, so that "1" and "2" are delivered
    // as one batch.
    ASSERT_TRUE(waitForQueued(2));
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (order.size() < 3 && Clock::now() < deadline) {
        HttpClient::dispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(HttpClientTest, ShutdownInsideACallbackDropsTheRestOfItsBatch) {
    // Both replies are queued when the first callback shuts the client down and sends a
    // fresh request: the dropped second reply must not reach the fresh request's callback.
    server.enqueueReply(ScriptedReply::ok("one"));
    server.enqueueReply(ScriptedReply::ok("two"));
    server.enqueueReply(ScriptedReply::ok("fresh"));
    std::vector<std::string> seen;
    HttpRequest first;
    first.url = server.baseUrl() + "/1";
    first.tag = "1";
    // Captures local variables by reference, which holds because the callbacks run inside this
    // test's own dispatch loop.
    first.callback = [&](const HttpResponse& response) {
        seen.push_back("first got " + response.body);
        client.shutdown();
        HttpRequest fresh;
        fresh.url = server.baseUrl() + "/fresh";
        fresh.tag = "fresh";
        fresh.callback = [&](const HttpResponse& reply) {
            seen.push_back("fresh got " + reply.body);
        };
        client.send(std::move(fresh));
    };
    client.send(std::move(first));
    HttpRequest second;
    second.url = server.baseUrl() + "/2";
    second.tag = "2";
    // Must never run; its reply is already queued when the first callback shuts the client down.
    second.callback = [&](const HttpResponse& response) {
        seen.push_back("second got " + response.body);
    };
    client.send(std::move(second));
    ASSERT_TRUE(waitForQueued(2));
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The loop ends at two entries. The second reply, if it were still delivered or reached the
    // wrong callback, would show up in the list as a different text.
    while (seen.size() < 2 && Clock::now() < deadline) {
        HttpClient::dispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first got one", "fresh got fresh"}));
    // The dropped request no longer counts as in flight either.
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(HttpClientTest, UnusableTimeoutsAreRefused) {
    // Sets known values that differ from all those tried below, so any change would show.
    client.setTimeouts(2, 4);
    // Each pair has one unusable value: zero, negative, not a number, infinite or far too long
    // (86401 s is a second over a day). Both old values must stay, so {0.0, 5.0} does not set the
    // total to 5 while refusing the rest.
    for (auto [connect, total] : {std::pair{0.0, 5.0},
                                  {5.0, -1.0},
                                  {NAN, 5.0},
                                  {5.0, INFINITY},
                                  {5.0, 1e16},
                                  {86401.0, 5.0}}) {
        client.setTimeouts(connect, total);
        EXPECT_EQ(client.connectTimeout(), 2);
        EXPECT_EQ(client.totalTimeout(), 4);
    }
}

// A reply of any size is not taken whole: one byte over the cap ends the transfer there,
// however the body is framed, and fails with the cap's text; a reply at the cap is whole.
TEST_F(HttpClientTest, AReplyOverTheCapEndsItsTransferAndFails) {
    using Framing = testsupport::EndlessHttpServer::Framing;
    // With the first two framings no length is announced, so the client has to count bytes as they
    // arrive; the third announces a huge length up front.
    for (Framing framing : {Framing::UntilClose, Framing::Chunked, Framing::HugeContentLength}) {
        SCOPED_TRACE(static_cast<int>(framing));
        testsupport::EndlessHttpServer endless(framing);
        // Keeps index 0 the reply of the current framing.
        replies.clear();
        HttpRequest request;
        request.url = endless.baseUrl() + "/pig/userscoretop.json?pages=1&pagesize=30";
        request.tag = "GetScoreList";
        request.callback = [this](const HttpResponse& response) { replies.push_back(response); };
        client.send(std::move(request));
        ASSERT_TRUE(pumpUntil(1, 20.0));
        EXPECT_FALSE(replies[0].succeed);
        EXPECT_EQ(replies[0].errorBuffer, engine::kReplyTooLargeText);
        EXPECT_TRUE(replies[0].body.empty());
        // The server is stopped before its count is read.
        endless.stop();
        // What the socket buffers held when the client let go, no more.
        EXPECT_LT(endless.bytesSent(), testsupport::EndlessHttpServer::kStreamLimit / 2);
    }

    // Tests the boundary from both sides: exactly the cap succeeds, and a single byte more fails.
    // The third reply shows that the client still works afterwards.
    server.enqueueReply(ScriptedReply::ok(std::string(engine::kMaxReplyBytes, 'x')));
    server.enqueueReply(ScriptedReply::ok(std::string(engine::kMaxReplyBytes + 1, 'x')));
    server.enqueueReply(ScriptedReply::ok("after"));
    replies.clear();
    send("/at-the-cap");
    send("/over-the-cap");
    send("/after");
    ASSERT_TRUE(pumpUntil(3));
    EXPECT_TRUE(replies[0].succeed);
    EXPECT_EQ(replies[0].body.size(), engine::kMaxReplyBytes);
    EXPECT_FALSE(replies[1].succeed);
    EXPECT_EQ(replies[1].errorBuffer, engine::kReplyTooLargeText);
    EXPECT_TRUE(replies[2].succeed) << "the client goes on after a refused reply";
    EXPECT_EQ(replies[2].body, "after");
}

}  // namespace
