// What clients that do not play fair find: connections held open by a trickled head or by
// many sockets from one address, pipelined and kept-alive requests, password guessing
// from many addresses or through a proxy, and a server stopped while requests are in
// flight.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

constexpr const char* kBoard = "/pig/userscoretop.json?pages=1&pagesize=30";

std::string get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

class HostileClientTest : public ServerTest {
protected:
    void adjust(hoofserver::ServerSettings& s) override {
        s.requestHeadSeconds = 1;
        s.perAddressConnections = 4;
        s.keepAliveRequests = 3;
    }
};

TEST_F(HostileClientTest, KeepAliveServesABoundedNumberOfRequestsPerConnection) {
    Client c;
    std::vector<Reply> replies;
    for (int i = 0; i < 5; ++i)
        replies.push_back(c.get(url(kBoard)));
    for (const Reply& r : replies)
        EXPECT_EQ(r.code(), "1");
    EXPECT_EQ(c.connectionsMade(), 2);  // three requests on the first, two on the second
    EXPECT_EQ(replies[0].headers.find("Connection: close"), std::string::npos);
    EXPECT_NE(replies[2].headers.find("Connection: close"), std::string::npos);
}

TEST_F(HostileClientTest, PipelinedRequestsAreAnsweredInOrder) {
    RawConnection raw(m_server->port());
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.send(get(kBoard) + get("/health") + get("/nothing")));
    const std::string got = raw.readReplies(3, 5000);
    const auto first = got.find("HTTP/1.1 200");
    const auto second = got.find("HTTP/1.1 200", first + 1);
    const auto third = got.find("HTTP/1.1 404");
    ASSERT_NE(first, std::string::npos) << got;
    ASSERT_NE(second, std::string::npos) << got;
    ASSERT_NE(third, std::string::npos) << got;
    EXPECT_LT(got.find(R"("results":[])"), second);
    EXPECT_LT(second, got.find(R"("database":"ok")"));
    EXPECT_LT(second, third);
}

TEST_F(HostileClientTest, WebPagesKeepTheConnectionAliveAndABodyEndsIt) {
    Client c;
    std::vector<Reply> replies;
    for (const char* path :
         {"/leaderboard", "/leaderboard.json", "/web/style.css", "/", "/player/9"})
        replies.push_back(c.get(url(path)));
    for (std::size_t i = 0; i < replies.size(); ++i)
        EXPECT_EQ(replies[i].status, i == 4 ? 404 : 200) << i;
    EXPECT_EQ(c.connectionsMade(), 2);  // three requests on the first, two on the second
    EXPECT_EQ(replies[0].headers.find("Connection: close"), std::string::npos);
    EXPECT_NE(replies[2].headers.find("Connection: close"), std::string::npos);

    RawConnection pipelined(m_server->port());
    ASSERT_TRUE(pipelined.send(get("/leaderboard.json") + get(kBoard)));
    const std::string got = pipelined.readReplies(2, 5000);
    // The page first (its security and cache headers), then the game's reply.
    const auto second = got.find("HTTP/1.1 200", 1);
    ASSERT_EQ(got.rfind("HTTP/1.1 200", 0), 0u) << got;
    ASSERT_NE(second, std::string::npos) << got;
    EXPECT_LT(got.find("Content-Security-Policy"), second) << got;
    EXPECT_LT(got.find("public, max-age=5"), second) << got;
    EXPECT_EQ(got.find("Content-Security-Policy", second), std::string::npos) << got;
    EXPECT_NE(got.find("no-store", second), std::string::npos) << got;

    RawConnection withBody(m_server->port());
    ASSERT_TRUE(withBody.send(
        "POST /leaderboard HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello"));
    const std::string refused = withBody.readReplies(1, 5000);
    EXPECT_EQ(refused.rfind("HTTP/1.1 405", 0), 0u) << refused;
    EXPECT_NE(refused.find("Allow: GET, HEAD"), std::string::npos) << refused;
    EXPECT_TRUE(withBody.closedWithin(5000));
}

TEST_F(HostileClientTest, ATrickledHeadIsCutAndOneAddressCannotTakeEverySlot) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < m_settings.perAddressConnections; ++i) {
        held.push_back(std::make_unique<RawConnection>(m_server->port(), "127.0.0.2"));
        ASSERT_TRUE(held.back()->send("GET /health HTTP/1.1\r\n"));
    }
    // The address's next connection is closed at once; other addresses are served.
    RawConnection extra(m_server->port(), "127.0.0.2");
    EXPECT_TRUE(!extra.connected() || extra.closedWithin(2000));
    Client other;
    EXPECT_EQ(other.get(url(kBoard)).code(), "1");

    // A header line every 300 ms keeps the idle time-out away, not the head deadline.
    bool cut = false;
    for (int i = 0; i < 20 && !cut; ++i) {
        held[0]->send("X-Trickle: " + std::to_string(i) + "\r\n");
        cut = held[0]->closedWithin(300);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(cut);
    EXPECT_GE(seconds, 0.9);  // the deadline counts from the connection's start
    EXPECT_LT(seconds, 4.0);
    for (auto& connection : held)
        EXPECT_TRUE(connection->closedWithin(2000));
    // The slots are free again once the server has closed its side (a moment later).
    bool served = false;
    for (int i = 0; i < 40 && !served; ++i) {
        RawConnection again(m_server->port(), "127.0.0.2");
        served = again.send(get("/health")) &&
                 again.readReplies(1, 500).find("HTTP/1.1 200") != std::string::npos;
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(served);
}

class SpreadGuessTest : public ServerTest {
protected:
    void adjust(hoofserver::ServerSettings& s) override { s.loginFailLimitAccountTotal = 8; }
};

TEST_F(SpreadGuessTest, AStrangerCannotLockTheOwnerOutNorGainByManyAddresses) {
    Client owner;
    ASSERT_EQ(registerUser(owner, "13500000001", "owner", "secret1").code(), "1");
    Client stranger;
    stranger.setSourceAddress("127.0.0.2");
    for (int i = 0; i < m_settings.loginFailLimitAccount; ++i)
        EXPECT_EQ(login(stranger, "13500000001", "guess").message(), "账号或密码错误");
    EXPECT_EQ(login(stranger, "13500000001", "secret1").message(), "登录失败次数过多，请稍后再试");
    // The lock holds for the stranger's address only.
    EXPECT_EQ(login(owner, "13500000001", "secret1").code(), "1");

    // Spread over addresses, the guesses of one window stop at the account's total.
    int refused = 0;
    for (int a = 3; a < 3 + 8; ++a) {
        Client guesser;
        guesser.setSourceAddress("127.0.0." + std::to_string(a));
        refused +=
            login(guesser, "13500000001", "guess").message() == "登录失败次数过多，请稍后再试";
    }
    EXPECT_EQ(refused, 8 - (m_settings.loginFailLimitAccountTotal - 5));
    advance(m_settings.loginFailWindowSeconds + 1);
    EXPECT_EQ(login(owner, "13500000001", "secret1").code(), "1");
}

class ProxyTest : public ServerTest {
protected:
    void adjust(hoofserver::ServerSettings& s) override { s.trustedProxies = "127.0.0.1, ::1"; }
};

TEST_F(ProxyTest, AddressesComeFromATrustedProxysHeaderOnly) {
    Client setup;
    ASSERT_EQ(registerUser(setup, "13500000002", "tester", "secret1").code(), "1");
    Client first;
    first.addHeader("X-Forwarded-For: 192.0.2.1");  // what HAProxy appends
    for (int i = 0; i < m_settings.loginFailLimitAccount; ++i)
        login(first, "13500000002", "guess");
    EXPECT_EQ(login(first, "13500000002", "secret1").message(), "登录失败次数过多，请稍后再试");
    Client second;
    second.addHeader("X-Forwarded-For: 192.0.2.1, 192.0.2.2");  // the proxy's item is last
    EXPECT_EQ(login(second, "13500000002", "secret1").code(), "1");
    // A client that is no trusted proxy cannot choose its address by the header.
    Client liar;
    liar.setSourceAddress("127.0.0.2");
    liar.addHeader("X-Forwarded-For: 192.0.2.3");
    for (int i = 0; i < m_settings.loginFailLimitAccount; ++i)
        login(liar, "13500000002", "guess");
    Client honest;
    honest.addHeader("X-Forwarded-For: 192.0.2.3");
    EXPECT_EQ(login(honest, "13500000002", "secret1").code(), "1");
}

// SIGTERM: no new connections, the request in flight is answered, then a clean exit. A
// second server on the taken port names that port in its error and exits 3.
TEST(ServerDrainTest, SigtermFinishesTheRequestInFlight) {
    if (onPostgres()) GTEST_SKIP() << "the same with either backend: run with SQLite only";
    const auto dir =
        std::filesystem::temp_directory_path() / ("hoofserver-drain-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::string> common = {"--db",         (dir / "drain.db").string(),
                                             "--data-dir",   testDataDir() + "/server",
                                             "--pwhash-ops", "min",
                                             "--pwhash-mem", "min"};
    std::vector<std::string> args = {"--listen", "127.0.0.1:0"};
    args.insert(args.end(), common.begin(), common.end());
    int port = 0;
    const pid_t pid = startExecutable(args, (dir / "first.txt").string(), &port);
    ASSERT_GT(port, 0) << readFile((dir / "first.txt").string());

    args = {"--listen", "127.0.0.1:" + std::to_string(port)};
    args.insert(args.end(), common.begin(), common.end());
    int ignored = 0;
    const pid_t second = startExecutable(args, (dir / "second.txt").string(), &ignored);
    EXPECT_EQ(exitCode(second), 3) << "a taken address has a status of its own";
    const std::string error = readFile((dir / "second.txt").string());
    EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(port) +
                         ": Address already in use"),
              std::string::npos)
        << error;

    const std::string body = "acc=13500000009&psw=secret1&name=drain";
    RawConnection slow(port);
    // "Expect: 100-continue": the server says when it has taken the head, so the request
    // is in flight before the signal, at any speed.
    ASSERT_TRUE(
        slow.send("POST /pig/register.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\n"
                  "Content-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n"));
    ASSERT_TRUE(slow.readUntil("HTTP/1.1 100 Continue\r\n\r\n", 5000));
    ASSERT_TRUE(slow.send(body.substr(0, 10)));
    kill(pid, SIGTERM);
    // The listening socket closes once the drain has begun.
    bool closed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!closed && std::chrono::steady_clock::now() < until) {
        RawConnection late(port);
        closed = !late.connected();
        if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(closed);
    ASSERT_TRUE(slow.send(body.substr(10)));
    const std::string reply = slow.readReplies(1, 5000);
    EXPECT_NE(reply.find("HTTP/1.1 200"), std::string::npos) << reply;
    EXPECT_NE(reply.find(R"({"code":"1","results":{}})"), std::string::npos) << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    EXPECT_EQ(exitCode(pid), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace servertest
