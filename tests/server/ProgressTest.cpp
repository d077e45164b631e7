// Score uploads, prop levels and upgrades, and the leaderboard.

#include <algorithm>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

// Plays whole requests over HTTP against the fixture's server and checks both the reply and what
// stays stored. A test usually makes a player, uploads a score to set the bones and level, spends
// bones on upgrades, then logs in again, because the login reply shows the stored values. The
// client carries the player's session between these calls, so one client acts for one player at a
// time. Later uploads are judged against the state that earlier ones left, so the order of the
// calls matters.
class ProgressTest : public ServerTest {
protected:
    // Reads the level back through the prop list and not from an upgrade's own reply. A prop
    // absent from the list gives a word that equals no level, so the comparison fails with a
    // readable value.
    std::string propLevel(Client& c, const std::string& id, const std::string& number) {
        const Reply r = c.get(url("/pig/proplist.json?userid=" + id));
        for (const auto& item : r.json["results"]) {
            if (item["number"] == number) return item["curr_grade"];
        }
        return "missing";
    }
    // The number is percent-encoded because some tests pass quotes, spaces and Chinese text; the
    // id comes from the server and goes in as it is.
    Reply upgrade(Client& c, const std::string& id, const std::string& number) {
        return c.get(url("/pig/propupgrade.json?userid=" + id + "&number=" + enc(number)));
    }
};

TEST_F(ProgressTest, ScoreUploadIsStoredAndAnswered) {
    Client c;
    const std::string id = newPlayer(c, "13700000001");
    const Reply r = uploadScore(c, id, "520", "420", "2");
    ASSERT_EQ(r.code(), "1") << r.body;
    // The whole body is compared, so the order of the keys and the numbers sent as strings are
    // checked too.
    EXPECT_EQ(r.body, R"({"code":"1","results":{"curpoints":"2","gold":"520","score":"420"}})");
    const Reply again = login(c, "13700000001", "secret1");
    EXPECT_EQ(again.result("gold"), "520");
    EXPECT_EQ(again.result("score"), "420");
    EXPECT_EQ(again.result("curpoints"), "2");
}

TEST_F(ProgressTest, ForgedOrStaleSignaturesAreRefused) {
    Client c;
    const std::string id = newPlayer(c, "13700000002");
    ASSERT_EQ(uploadScore(c, id, "400", "100", "2").code(), "1");
    // The signature covers id, gold, score and curpoints, joined by dashes and followed by a
    // constant. This one fits the accepted upload of 400/100/2, not the values sent below.
    const std::string stale = md5Hex(id + "-400-100-2-Hc8pG2bQ");
    // Level 3 is one past the stored 2 and the score rises from 100 to 500, so neither of those
    // rules can be the reason for the refusals.
    const std::string target = "/pig/score.json?userid=" + id + "&gold=9999&score=500&curpoints=3";
    const std::string forgeries[] = {
        stale,                                // an earlier upload's key
        md5Hex(id + "-9999-500-3-WrongKey"),  // another constant
        md5Hex(id + "-9999-500-3"),           // no constant
        std::string(32, '0'),
        "",
    };
    for (const std::string& key : forgeries) {
        SCOPED_TRACE(key);
        EXPECT_EQ(c.get(url(target + "&appkey=" + key)).message(), "数据校验失败");
    }
    EXPECT_EQ(login(c, "13700000002", "secret1").result("gold"), "400");  // nothing stored
}

TEST_F(ProgressTest, UploadValueRules) {
    Client c;
    const std::string id = newPlayer(c, "13700000003");
    // The baseline for the table: 300 bones, score 1000, level 2.
    ASSERT_EQ(uploadScore(c, id, "300", "1000", "2").code(), "1");
    struct Case {
        const char* gold;
        const char* score;
        const char* curpoints;
        const char* message;  // nullptr: accepted
        // The level in the reply, which can be higher than the one sent; null in refused rows,
        // where it is not read.
        const char* curpointsAfter;
    };
    // The order of the rows matters. Refused rows leave the baseline alone, while each accepted
    // row changes it for the next. Level 4 is refused because the player has reached only 2, yet 3
    // is accepted later; the last row sends level 1 and gets 3 back.
    const Case cases[] = {
        {"-5", "1000", "2", "数据有误，请重新提交", nullptr},
        {"300", "10a0", "2", "数据有误，请重新提交", nullptr},
        {"300", "", "2", "数据有误，请重新提交", nullptr},
        {"300", "1000", "0", "数据有误，请重新提交", nullptr},
        {"300", "1000", "26", "数据有误，请重新提交", nullptr},
        {"300", "999", "2", "积分不能减少", nullptr},
        {"300", "1000", "4", "关卡数据有误", nullptr},
        {"300", "1000", "2", "该成绩已提交", nullptr},  // the same signed values again
        {"310", "1000", "2", nullptr, "2"},             // more bones at the same score (a chest)
        {"350", "1200", "3", nullptr, "3"},             // one level further
        {"360", "1300", "1", nullptr, "3"},             // an older level: the reached level stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.gold) + "/" + k.score + "/" + k.curpoints);
        const Reply r = uploadScore(c, id, k.gold, k.score, k.curpoints);
        // A null message marks an accepted row, so the pointer is tested before anything is
        // compared with it.
        if (k.message) {
            EXPECT_EQ(r.message(), k.message);
        } else {
            EXPECT_EQ(r.code(), "1");
            EXPECT_EQ(r.result("curpoints"), k.curpointsAfter);
            EXPECT_EQ(r.result("gold"), k.gold);
        }
    }
}

// A captured upload replayed after buying props does not bring the bones back, also when
// the player's score has not moved since.
TEST_F(ProgressTest, AnAcceptedUploadCannotBeReplayed) {
    Client c;
    const std::string id = newPlayer(c, "13700000008");
    advance(600);  // ten minutes of play
    ASSERT_EQ(uploadScore(c, id, "930", "500", "2").code(), "1");
    // 1001 is bought twice, at level 1 and then at level 2, hence the two prices. The three
    // upgrades cost 530, leaving 930 - 530 = 400.
    for (const char* number : {"1001", "1002", "1001"})  // 150 + 180 + 200 bones
        ASSERT_EQ(upgrade(c, id, number).code(), "1");
    // The score equals the stored 500, so the rule against lower scores would not stop this
    // upload; the repeated signature does.
    const Reply replay = uploadScore(c, id, "930", "500", "2");
    EXPECT_EQ(replay.code(), "0");
    EXPECT_EQ(replay.message(), "该成绩已提交");
    EXPECT_EQ(login(c, "13700000008", "secret1").result("gold"), "400");
    // A higher score forgets the old signatures: they are refused as lower scores now.
    ASSERT_EQ(uploadScore(c, id, "400", "600", "2").code(), "1");
    EXPECT_EQ(uploadScore(c, id, "930", "500", "2").message(), "积分不能减少");
    // An upload at the same score with other values is a new upload.
    EXPECT_EQ(uploadScore(c, id, "420", "600", "2").code(), "1");
}

TEST_F(ProgressTest, NewPlayersGetTheInitialPropLevelsOfTheTable) {
    Client c;
    const std::string id = newPlayer(c, "13700000004");
    const Reply r = c.get(url("/pig/proplist.json?userid=" + id));
    EXPECT_EQ(r.body, R"({"code":"1","results":[{"curr_grade":"1","number":"1001"},)"
                      R"({"curr_grade":"1","number":"1002"},{"curr_grade":"0","number":"1003"}]})");
}

TEST_F(ProgressTest, UpgradeWithExactlyEnoughBonesAndWithOneTooFew) {
    Client c;
    const std::string id = newPlayer(c, "13700000005");
    // Prop 1001 at level 1: price 100 + 50 x 1 = 150.
    ASSERT_EQ(uploadScore(c, id, "150", "0", "1").code(), "1");
    // The price equals the stored bones, so the limit is inclusive: 150 - 150 leaves 0.
    const Reply ok = upgrade(c, id, "1001");
    ASSERT_EQ(ok.code(), "1") << ok.body;
    EXPECT_EQ(ok.result("number"), "1001");
    EXPECT_EQ(ok.result("curr_grade"), "2");
    EXPECT_EQ(ok.result("gold"), "0");
    // Level 2 costs 200; 199 bones are one too few, and nothing changes.
    ASSERT_EQ(uploadScore(c, id, "199", "0", "1").code(), "1");
    EXPECT_EQ(upgrade(c, id, "1001").message(), "骨头不足，无法升级");
    // Level and bones are both read back, so a refusal that had changed only one of them would
    // show.
    EXPECT_EQ(propLevel(c, id, "1001"), "2");
    EXPECT_EQ(login(c, "13700000005", "secret1").result("gold"), "199");
}

TEST_F(ProgressTest, ParallelUpgradesSpendEachBoneOnce) {
    Client c;
    const std::string id = newPlayer(c, "13700000007");
    // Enough for the first upgrade of 1002 (120 + 60 x 1 = 180) and not for a second.
    ASSERT_EQ(uploadScore(c, id, "400", "0", "1").code(), "1");
    // The threads share one session, so the eight requests compete for the same player's bones.
    const std::string cookie = c.sessionCookie();
    constexpr int kParallel = 8;
    // Sized before the threads start: each thread writes only its own element and the main thread
    // reads after the joins, so no lock is needed.
    std::vector<std::string> codes(kParallel);
    std::vector<std::thread> threads;
    for (int i = 0; i < kParallel; ++i) {
        threads.emplace_back([&, i] {
            Client device;
            device.setSessionCookie(cookie);
            codes[i] = upgrade(device, id, "1002").code();
        });
    }
    for (auto& t : threads)
        t.join();
    // Which request wins is left open; only the number of winners is fixed. After the first, 400 -
    // 180 = 220 bones remain, and level 2 costs 120 + 60 x 2 = 240.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "1"), 1);
    EXPECT_EQ(propLevel(c, id, "1002"), "2");
    EXPECT_EQ(login(c, "13700000007", "secret1").result("gold"), "220");
}

TEST_F(ProgressTest, UpgradeRefusedAtTheTopLevelAndForUnknownProps) {
    Client c;
    const std::string id = newPlayer(c, "13700000006");
    advance(3600);  // an hour of play
    ASSERT_EQ(uploadScore(c, id, "10000", "0", "1").code(), "1");
    // Prop 1003 starts locked at 0 and tops out at 3: unlock 200, then 300, then 400.
    for (const char* level : {"1", "2", "3"}) {
        EXPECT_EQ(upgrade(c, id, "1003").result("curr_grade"), level);
    }
    // 9100 bones are left here, so the refusal comes from the level and not from the price.
    EXPECT_EQ(upgrade(c, id, "1003").message(), "已到最高等级");
    EXPECT_EQ(login(c, "13700000006", "secret1").result("gold"), std::to_string(10000 - 900));
    for (const char* number : {"9999", "1001' OR '1'='1", "中文"}) {
        EXPECT_EQ(upgrade(c, id, number).message(), "没有这个道具");
    }
}

TEST_F(ProgressTest, LeaderboardIsOrderedPagedAndFollowsUploads) {
    Client c;
    struct Player {
        const char* phone;
        const char* name;
        const char* score;
    };
    // The scores are neither rising nor falling in order of registration, so the ranking cannot
    // come out right by insertion order.
    const Player players[] = {
        {"13700000011", "甲", "300"}, {"13700000012", "乙", "900"}, {"13700000013", "丙", "600"}};
    for (const Player& p : players) {
        const std::string id = newPlayer(c, p.phone, p.name);
        ASSERT_EQ(uploadScore(c, id, "300", p.score, "1").code(), "1");
    }
    EXPECT_EQ(c.get(url("/pig/userscoretop.json?pages=1&pagesize=30")).body,
              R"({"code":"1","results":[{"score":"900","username":"乙"},)"
              R"({"score":"600","username":"丙"},{"score":"300","username":"甲"}]})");
    // Pages count from 1: with two rows a page, the second holds only the third rank.
    EXPECT_EQ(c.get(url("/pig/userscoretop.json?pages=2&pagesize=2")).body,
              R"({"code":"1","results":[{"score":"300","username":"甲"}]})");
    // A page past the end is an empty list with code 1, not an error.
    EXPECT_EQ(c.get(url("/pig/userscoretop.json?pages=3&pagesize=2")).body,
              R"({"code":"1","results":[]})");
    // A new score moves the player up on the very next read.
    const std::string id = login(c, "13700000011", "secret1").result("id");
    // The loop left the client in the last player's session; the login just before this returns it
    // to the player whose score is raised.
    ASSERT_EQ(uploadScore(c, id, "300", "1000", "1").code(), "1");
    EXPECT_EQ(c.get(url("/pig/userscoretop.json?pages=1&pagesize=1")).body,
              R"({"code":"1","results":[{"score":"1000","username":"甲"}]})");
    // Page numbers below 1, page sizes outside 1 to 100 and text that is no number get HTTP status
    // 400, unlike the game's refusals, which are checked by message.
    for (const char* query : {"pages=0&pagesize=30", "pages=1&pagesize=0", "pages=1&pagesize=101",
                              "pages=-1&pagesize=30", "pages=x"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(c.get(url(std::string("/pig/userscoretop.json?") + query)).status, 400);
    }
}

}  // namespace
}  // namespace servertest
