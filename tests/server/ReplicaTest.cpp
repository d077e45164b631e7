// Read replicas: the instance answers the leaderboard and the web pages from a streaming
// replica of the test cluster (tests/server/pg-cluster.sh replica) while it keeps up, a
// player's own page right after an upload from the primary, and leaves out a replica that
// falls behind its lag bound or stops, answering from the primary meanwhile. A replica
// whose replay is paused stands for one that lags: what it does not have shows which
// database answered.

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ServerFixture.h"

namespace servertest {
namespace {

class ReplicaTest : public ServerTest {
protected:
    void SetUp() override {
        if (!onPostgres()) GTEST_SKIP() << "streaming replicas are PostgreSQL's";
        ServerTest::SetUp();
    }
    void TearDown() override {
        ServerTest::TearDown();
        if (!m_replicaName.empty()) script("replica-stop");
    }
    void adjust(hoofserver::ServerSettings& s) override {
        m_replicaName = m_pgDatabase;
        const std::string dir = script("replica");
        ASSERT_FALSE(dir.empty()) << "the replica did not start";
        m_replicaUri = "postgresql:///" + m_pgDatabase + "?host=" + dir + "&user=hoof";
        s.dbReplicas = {m_replicaUri};
        s.replicaMaxLagMs = 2000;
    }

    // Runs pg-cluster.sh ACTION on this test's replica; the last line it printed.
    std::string script(const char* action) {
        const std::string command = std::string("bash '") + HOOF_SERVER_PG_SCRIPT + "' " + action +
                                    " '" + pgStateDir() + "' " + m_replicaName;
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return {};
        std::string text;
        char line[512];
        while (std::fgets(line, sizeof line, out))
            text = line;
        const int status = ::pclose(out);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return status == 0 ? text : std::string();
    }

    // Waits (polling, up to 30 s) until /health says `state` of the replicas take reads.
    bool replicasTakingReads(const std::string& state) {
        Client c;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (c.get(url("/health")).result("replicas") == state) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The number the query gives on the replica (-1 when it gives none).
    long long onReplica(const std::string& sql) {
        PGconn* conn = PQconnectdb(m_replicaUri.c_str());
        PGresult* r = PQexec(conn, sql.c_str());
        const long long value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                                    ? std::atoll(PQgetvalue(r, 0, 0))
                                    : -1;
        PQclear(r);
        PQfinish(conn);
        return value;
    }

    std::string m_replicaName, m_replicaUri;
};

TEST_F(ReplicaTest, PagesComeFromTheReplicaWithinItsLagAndPlayersReadTheirOwnUploads) {
    Client early;
    const std::string earlyId = newPlayer(early, "13950000001", "early");
    ASSERT_EQ(uploadScore(early, earlyId, "300", "100", "1").code(), "1");
    ASSERT_TRUE(replicasTakingReads("1 of 1"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (onReplica("SELECT score FROM accounts WHERE id = " + earlyId) != 100 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(pgExec(m_replicaUri, "SELECT pg_wal_replay_pause()"), "");

    Client late;
    const std::string lateId = newPlayer(late, "13950000002", "late");
    ASSERT_EQ(uploadScore(late, lateId, "300", "500", "1").code(), "1");
    // Within its lag bound the paused replica answers the board: the new player is not on it.
    Client browser;
    const Reply board = browser.get(url("/leaderboard.json?pages=1&pagesize=10"));
    EXPECT_NE(board.body.find("\"early\""), std::string::npos) << board.body;
    EXPECT_EQ(board.body.find("\"late\""), std::string::npos) << board.body;
    // The player who just uploaded reads their own page from the primary.
    const Reply own = late.get(url("/player/" + lateId));
    EXPECT_EQ(own.status, 200);
    EXPECT_NE(own.body.find("<dd class=\"score\">500<"), std::string::npos) << own.body;

    // Past the bound it is left out, and the board comes from the primary.
    ASSERT_TRUE(replicasTakingReads("0 of 1"));
    const Reply fresh = browser.get(url("/leaderboard.json?pages=1&pagesize=11"));
    EXPECT_NE(fresh.body.find("\"late\""), std::string::npos) << fresh.body;
    // Caught up again, it takes reads again.
    ASSERT_EQ(pgExec(m_replicaUri, "SELECT pg_wal_replay_resume()"), "");
    EXPECT_TRUE(replicasTakingReads("1 of 1"));
}

TEST_F(ReplicaTest, AStoppedReplicaIsLeftOutAndThePagesAnswerFromThePrimary) {
    ASSERT_TRUE(replicasTakingReads("1 of 1"));
    script("replica-stop");
    Client player;
    const std::string id = newPlayer(player, "13950000003", "after");
    ASSERT_EQ(uploadScore(player, id, "300", "700", "1").code(), "1");
    Client browser;
    const Reply board = browser.get(url("/leaderboard.json?pages=1&pagesize=10"));
    EXPECT_EQ(board.status, 200);
    EXPECT_NE(board.body.find("\"after\""), std::string::npos) << board.body;
    EXPECT_EQ(browser.get(url("/")).status, 200);
    EXPECT_EQ(browser.get(url("/player/" + id)).status, 200);
    EXPECT_TRUE(replicasTakingReads("0 of 1"));
}

}  // namespace
}  // namespace servertest
