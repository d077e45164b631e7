// Several server instances over one PostgreSQL database, as behind a load balancer: a
// player may reach any instance on any request, the login throttle and the bones are
// judged by the database, and an instance killed mid-burst loses no upload it accepted.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

class CrossInstanceTest : public ServerTest {
protected:
    void adjust(hoofserver::ServerSettings& s) override { s.boardCacheMs = 300; }
    void SetUp() override {
        if (!onPostgres()) GTEST_SKIP() << "one SQLite file serves one instance only";
        ServerTest::SetUp();
        if (IsSkipped()) return;
        m_second = startInstance();
    }
    void TearDown() override {
        m_second.reset();
        if (onPostgres()) ServerTest::TearDown();
    }
    std::string on(const hoofserver::HttpServer& server, const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + target;
    }

    std::unique_ptr<hoofserver::HttpServer> m_second;
};

TEST_F(CrossInstanceTest, LoginOnOneInstanceServesTheNextRequestOnAnother) {
    Client c;
    const std::string id = newPlayer(c, "13400000001", "甲");  // on the first instance
    const std::string top = "/pig/userscoretop.json?pages=1&pagesize=1";
    const std::string before = R"({"code":"1","results":[{"score":"0","username":"甲"}]})";
    const std::string after = R"({"code":"1","results":[{"score":"900","username":"甲"}]})";
    EXPECT_EQ(c.get(url(top)).body, before);
    const auto uploaded = std::chrono::steady_clock::now();
    const Reply up = c.get(on(*m_second, scoreTarget(id, "700", "900", "2")));
    ASSERT_EQ(up.code(), "1") << up.body;
    EXPECT_EQ(c.get(on(*m_second, "/pig/proplist.json?userid=" + id)).code(), "1");
    // The instance that took the upload shows it at once; the other one within
    // board_cache_ms.
    EXPECT_EQ(c.get(on(*m_second, top)).body, after);
    std::string seen;
    while ((seen = c.get(url(top)).body) != after &&
           std::chrono::steady_clock::now() - uploaded < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(seen, after);
    EXPECT_LE(std::chrono::steady_clock::now() - uploaded,
              std::chrono::milliseconds(m_settings.boardCacheMs + 1000));
    // A replay refused whichever instance receives it.
    EXPECT_EQ(c.get(url(scoreTarget(id, "700", "900", "2"))).message(), "该成绩已提交");
    // The daily gift is given once, wherever the logins of the day land.
    advance(86400);
    EXPECT_EQ(login(c, "13400000001", "secret1").result("givegold"), "100");
    EXPECT_EQ(
        c.post(on(*m_second, "/pig/login.json"), "acc=13400000001&psw=secret1").result("givegold"),
        "0");
}

TEST_F(CrossInstanceTest, AnotherInstancesUploadShowsOnTheWebPagesWithinFiveSeconds) {
    Client c;
    const std::string id = newPlayer(c, "13400000006", "乙");
    ASSERT_EQ(uploadScore(c, id, "300", "100", "1").code(), "1");
    const std::string page = c.get(url("/leaderboard")).body;
    EXPECT_NE(page.find(">100</td"), std::string::npos) << page;
    ASSERT_NE(page.find("数据最多晚 5 秒"), std::string::npos) << page;
    EXPECT_NE(c.get(url("/player/" + id)).body.find(">100</dd"), std::string::npos);
    ASSERT_EQ(c.get(on(*m_second, scoreTarget(id, "300", "200", "1"))).code(), "1");
    EXPECT_NE(c.get(on(*m_second, "/leaderboard")).body.find(">200</td"), std::string::npos);
    advance(4);  // the first instance's copy is 4 s old: still served
    EXPECT_NE(c.get(url("/leaderboard")).body.find(">100</td"), std::string::npos);
    advance(1);  // 5 s: rebuilt, with the other instance's upload
    EXPECT_NE(c.get(url("/leaderboard")).body.find(">200</td"), std::string::npos);
    EXPECT_NE(c.get(url("/player/" + id)).body.find(">200</dd"), std::string::npos);
}

TEST_F(CrossInstanceTest, FailedLoginsCountOnEveryInstance) {
    Client c;
    ASSERT_EQ(registerUser(c, "13400000002", "tester", "secret1").code(), "1");
    for (int i = 0; i < m_settings.loginFailLimitAccount; ++i) {
        const std::string base = i % 2 ? on(*m_second, "") : url("");
        EXPECT_EQ(c.post(base + "/pig/login.json", "acc=13400000002&psw=guess").message(),
                  "账号或密码错误");
    }
    for (const std::string& base : {url(""), on(*m_second, "")}) {
        EXPECT_EQ(c.post(base + "/pig/login.json", "acc=13400000002&psw=secret1").message(),
                  "登录失败次数过多，请稍后再试");
    }
}

TEST_F(CrossInstanceTest, ParallelUpgradesOnThreeInstancesSpendEachBoneOnce) {
    auto third = startInstance();
    Client c;
    const std::string id = newPlayer(c, "13400000003");
    // Enough for one upgrade of 1002 (180 bones), not for two.
    ASSERT_EQ(uploadScore(c, id, "300", "0", "1").code(), "1");
    const std::string cookie = c.sessionCookie();
    const hoofserver::HttpServer* instances[] = {m_server.get(), m_second.get(), third.get()};
    constexpr int kParallel = 8;
    std::vector<std::string> codes(kParallel);
    std::vector<std::thread> threads;
    for (int i = 0; i < kParallel; ++i) {
        threads.emplace_back([&, i] {
            Client device;
            device.setSessionCookie(cookie);
            codes[i] = device
                           .get(on(*instances[i % 3],
                                   "/pig/propupgrade.json?userid=" + id + "&number=1002"))
                           .code();
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "1"), 1);
    EXPECT_EQ(login(c, "13400000003", "secret1").result("gold"), "120");
}

// An instance is killed with SIGKILL in the middle of a burst of uploads: every upload it
// answered as accepted is in the database.
TEST_F(CrossInstanceTest, AKilledInstanceLosesNoUploadItAccepted) {
    const std::string log = (m_dir / "killed.txt").string();
    int port = 0;
    const pid_t pid = startExecutable(
        {"--listen", "127.0.0.1:0", "--db", m_settings.db, "--data-dir", m_settings.dataDir,
         "--pwhash-ops", "min", "--pwhash-mem", "min", "--threads", "4"},
        log, &port);
    ASSERT_GT(port, 0) << readFile(log);
    constexpr int kPlayers = 6;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    std::vector<std::string> ids(kPlayers), cookies(kPlayers);
    for (int p = 0; p < kPlayers; ++p) {
        // Logged in on the executable: its sessions run on the real clock, not the test's.
        Client c;
        const std::string phone = "1340000010" + std::to_string(p);
        ASSERT_EQ(registerUser(c, phone, "tester", "secret1").code(), "1");
        ids[p] = c.post(base + "/pig/login.json", "acc=" + phone + "&psw=secret1").result("id");
        cookies[p] = c.sessionCookie();
    }
    std::vector<int> lastAccepted(kPlayers, 0);
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlayers; ++p) {
        threads.emplace_back([&, p] {
            Client device;
            device.setSessionCookie(cookies[p]);
            for (int score = 1; score <= 100000; ++score) {
                Reply r;
                const std::string s = std::to_string(score);
                if (!device.tryGet(base + scoreTarget(ids[p], "300", s, "1"), &r)) return;
                if (r.code() != "1") return;
                lastAccepted[p] = score;
                ++accepted;
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (accepted < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(exitCode(pid), -1);
    for (int p = 0; p < kPlayers; ++p) {
        SCOPED_TRACE(p);
        Client c;
        const Reply in = login(c, "1340000010" + std::to_string(p), "secret1");
        ASSERT_EQ(in.code(), "1");
        EXPECT_GE(std::stoi(in.result("score")), lastAccepted[p]);
        EXPECT_GT(lastAccepted[p], 0);
    }
}

}  // namespace
}  // namespace servertest
