// Writes that arrive together share one commit (group commit, on both backends), yet each
// is judged alone: in every round all players upload at once, beside a registration of a
// phone number already taken (a statement the database refuses), an upload below the
// stored score (refused by its checks) and a fresh registration. Every good write is
// accepted and stored, each refusal is its own; with group commit off the same holds.

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

constexpr int kPlayers = 8;
constexpr int kRounds = 15;

class GroupCommitTest : public ServerTest, public ::testing::WithParamInterface<const char*> {
protected:
    void adjust(hoofserver::ServerSettings& s) override {
        s.groupCommit = GetParam();
        s.registrationsPerAddressHour = 100000;
        s.threads = 8;
    }
};

TEST_P(GroupCommitTest, WritesArrivingTogetherAreJudgedEachAlone) {
    std::vector<std::string> ids, cookies;
    for (int p = 0; p < kPlayers; ++p) {
        Client c;
        ids.push_back(newPlayer(c, "1396000000" + std::to_string(p)));
        cookies.push_back(c.sessionCookie());
    }
    Client high;
    const std::string highId = newPlayer(high, "13970000000");
    ASSERT_EQ(uploadScore(high, highId, "300", "900", "1").code(), "1");

    // One thread per player, and three for the writes that sit beside theirs.
    constexpr int kThreads = kPlayers + 3;
    std::barrier together(kThreads);
    std::vector<std::vector<Reply>> replies(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Client device;
            if (t < kPlayers) device.setSessionCookie(cookies[t]);
            if (t == kPlayers) device.setSessionCookie(high.sessionCookie());
            for (int round = 1; round <= kRounds; ++round) {
                together.arrive_and_wait();
                const std::string score = std::to_string(round * 10);
                if (t < kPlayers) {
                    replies[t].push_back(device.get(url(scoreTarget(ids[t], "300", score, "1"))));
                } else if (t == kPlayers) {
                    replies[t].push_back(device.get(url(scoreTarget(highId, "300", score, "1"))));
                } else if (t == kPlayers + 1) {
                    replies[t].push_back(registerUser(device, "13960000000", "again", "secret1"));
                } else {
                    const std::string phone = "1398" + std::to_string(1000000 + round);
                    replies[t].push_back(registerUser(device, phone, "new", "secret1"));
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int round = 0; round < kRounds; ++round) {
        for (int p = 0; p < kPlayers; ++p)
            EXPECT_EQ(replies[p][round].code(), "1") << "player " << p << ", round " << round;
        EXPECT_EQ(replies[kPlayers][round].message(), "积分不能减少") << "round " << round;
        EXPECT_EQ(replies[kPlayers + 1][round].message(), "该手机号已注册，请直接登录")
            << "round " << round;
        EXPECT_EQ(replies[kPlayers + 2][round].code(), "1") << "round " << round;
    }
    for (int p = 0; p < kPlayers; ++p) {
        Client c;
        EXPECT_EQ(login(c, "1396000000" + std::to_string(p), "secret1").result("score"),
                  std::to_string(kRounds * 10));
    }
    EXPECT_EQ(queryNumber("SELECT count(*) FROM accounts WHERE name = 'new'"), kRounds);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, GroupCommitTest, ::testing::Values("on", "off"));

}  // namespace
}  // namespace servertest
