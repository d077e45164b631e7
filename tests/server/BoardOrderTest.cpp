// The board's ranks and pages against the order worked out here (score descending, then
// the older account first) over a board with many ties spread across account-id blocks:
// every page of /leaderboard.json and of the game's request, every player's rank, after
// score changes by SQL and by uploads, and after the counts are made afresh by a migration.

#include <algorithm>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

struct Player {
    std::int64_t id = 0;
    std::int64_t score = 0;
};

class BoardOrderTest : public ServerTest {
protected:
    // Players with explicit ids and scores: runs that cross the blocks of ids (2^10, 2^15,
    // 2^20) and the bands of scores (256) that the counts keep.
    void seedBoard() {
        std::vector<std::int64_t> ids;
        for (std::int64_t id = 100; id < 160; ++id)
            ids.push_back(id);
        for (std::int64_t base : {1LL << 10, 3LL << 10, 1LL << 15, (5LL << 15) + (3LL << 10),
                                  1LL << 20, (1LL << 21) + (5LL << 10)}) {
            for (std::int64_t d = -4; d <= 4; ++d)
                ids.push_back(base + d);
        }
        const std::int64_t scores[] = {0, 10, 10, 500, 0, 30, 10, 0, 250, 256};
        std::string sql =
            "INSERT INTO accounts(id, phone, name, password_hash, gold, score, curpoints, "
            "created) VALUES ";
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::int64_t score = scores[(ids[i] * 7 + static_cast<std::int64_t>(i)) % 10];
            m_players[ids[i]] = score;
            if (i) sql += ", ";
            sql += "(" + std::to_string(ids[i]) + ", '199" + std::to_string(ids[i]) + "', 'p" +
                   std::to_string(ids[i]) + "', 'x', 300, " + std::to_string(score) + ", 1, 0)";
        }
        execSql(sql);
    }
    void setScore(std::int64_t id, std::int64_t score) {
        execSql("UPDATE accounts SET score = " + std::to_string(score) +
                " WHERE id = " + std::to_string(id));
        m_players[id] = score;
    }
    std::vector<Player> expectedOrder() const {
        std::vector<Player> order;
        for (const auto& [id, score] : m_players)
            order.push_back({id, score});
        std::sort(order.begin(), order.end(), [](const Player& a, const Player& b) {
            return a.score != b.score ? a.score > b.score : a.id < b.id;
        });
        return order;
    }

    // Every page of the JSON board and of the game's request, and every player's rank.
    void expectBoardAsWorkedOut() {
        const std::vector<Player> order = expectedOrder();
        Client c;
        for (int size : {7, 30}) {
            SCOPED_TRACE("page size " + std::to_string(size));
            expectPages(c, "/leaderboard.json", size, order, true);
            expectPages(c, "/pig/userscoretop.json", size, order, false);
        }
        static const std::regex rankValue(R"re(<dd class="rank-value">(\d+)</dd>)re");
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Reply page = c.get(url("/player/" + std::to_string(order[i].id)));
            std::smatch m;
            ASSERT_TRUE(std::regex_search(page.body, m, rankValue)) << page.body;
            EXPECT_EQ(m[1].str(), std::to_string(i + 1)) << "player " << order[i].id;
        }
    }
    void expectPages(Client& c, const std::string& path, int size, const std::vector<Player>& order,
                     bool ranked) {
        const std::size_t pages = (order.size() + size - 1) / size;
        for (std::size_t page = 1; page <= pages + 1; ++page) {
            const Reply r = c.get(
                url(path + "?pages=" + std::to_string(page) + "&pagesize=" + std::to_string(size)));
            ASSERT_EQ(r.code(), "1") << path << " " << r.body;
            const auto& rows = r.json["results"];
            const std::size_t first = (page - 1) * size;
            const std::size_t want =
                std::min<std::size_t>(size, order.size() - std::min(first, order.size()));
            ASSERT_EQ(rows.size(), want) << path << " page " << page;
            for (std::size_t k = 0; k < want; ++k) {
                const Player& p = order[first + k];
                if (ranked) {
                    EXPECT_EQ(rows[k]["id"], std::to_string(p.id)) << path << " row " << first + k;
                    EXPECT_EQ(rows[k]["rank"], std::to_string(first + k + 1));
                }
                EXPECT_EQ(rows[k]["score"], std::to_string(p.score))
                    << path << " row " << first + k;
                EXPECT_EQ(rows[k]["username"], "p" + std::to_string(p.id));
            }
        }
    }

    std::map<std::int64_t, std::int64_t> m_players;  // id -> score
};

std::string on(const hoofserver::HttpServer& server, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
}

TEST_F(BoardOrderTest, RanksAndPagesFollowTheOrderThroughChangesAndMigration) {
    stopServer();
    seedBoard();
    startServer();
    expectBoardAsWorkedOut();

    stopServer();  // changes outside the server: ties moved across blocks, up and down
    setScore(1LL << 20, 10);
    setScore((1LL << 21) + (5LL << 10) - 4, 500);
    setScore(103, 0);
    setScore(1027, 30);
    setScore(1LL << 15, 255);
    execSql("DELETE FROM accounts WHERE id = 150");
    m_players.erase(150);
    startServer();
    expectBoardAsWorkedOut();

    // Real uploads: the store's own score changes keep the counts too.
    Client player;
    const std::int64_t id = std::stoll(newPlayer(player, "13600000001", "p0"));
    execStatement("UPDATE accounts SET name = $1 WHERE id = $2",
                  {"p" + std::to_string(id), std::to_string(id)});
    m_players[id] = 0;
    advance(600);
    ASSERT_EQ(uploadScore(player, std::to_string(id), "300", "10", "1").code(), "1");
    m_players[id] = 10;
    expectBoardAsWorkedOut();
    advance(600);
    ASSERT_EQ(uploadScore(player, std::to_string(id), "300", "500", "2").code(), "1");
    m_players[id] = 500;
    expectBoardAsWorkedOut();

    // A database of the schema before the counts: the migration counts the board afresh.
    stopServer();
    execSql(onPostgres() ? "DROP TRIGGER board_counts ON accounts; DROP FUNCTION "
                           "hoof_board_counts, hoof_board_count; DROP TABLE board_counts"
                         : "DROP TRIGGER board_counts_insert; DROP TRIGGER board_counts_update; "
                           "DROP TRIGGER board_counts_delete; DROP TABLE board_counts");
    execSql("UPDATE schema_version SET version = 3");
    setScore(101, 30);
    setScore((1LL << 20) + 2, 0);
    startServer();
    EXPECT_EQ(queryNumber("SELECT max(version) FROM schema_version"), 4);
    expectBoardAsWorkedOut();
}

// Players' scores rise through the same scores and bands at once, on two instances over
// PostgreSQL (the count rows are taken in one order: no upload waits in a circle).
TEST_F(BoardOrderTest, ParallelRisingScoresKeepTheCountsExact) {
    stopServer();
    seedBoard();
    startServer();
    auto second = onPostgres() ? startInstance() : nullptr;
    constexpr int kPlayers = 8;
    constexpr int kUploads = 6;
    std::vector<std::string> ids, cookies;
    for (int i = 0; i < kPlayers; ++i) {
        Client c;
        ids.push_back(newPlayer(c, "1360000001" + std::to_string(i)));
        cookies.push_back(c.sessionCookie());
        execStatement("UPDATE accounts SET name = $1 WHERE id = $2", {"p" + ids[i], ids[i]});
    }
    advance(3600);
    std::vector<int> accepted(kPlayers, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        threads.emplace_back([&, i] {
            Client device;
            device.setSessionCookie(cookies[i]);
            const hoofserver::HttpServer& server = second && i % 2 ? *second : *m_server;
            for (int k = 1; k <= kUploads; ++k) {
                const std::string score = std::to_string(10 * (i + kPlayers * k) + 200 * k);
                const Reply r = device.get(on(server, scoreTarget(ids[i], "300", score, "1")));
                accepted[i] += r.code() == "1";
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kPlayers; ++i) {
        EXPECT_EQ(accepted[i], kUploads) << "player " << ids[i];
        m_players[std::stoll(ids[i])] = 10 * (i + kPlayers * kUploads) + 200 * kUploads;
    }
    second.reset();
    stopServer();  // a fresh instance: no page cached from before the uploads
    startServer();
    expectBoardAsWorkedOut();
}

}  // namespace
}  // namespace servertest
