// scripts/seed-players against the real server: a board seeded into a new database (SQLite
// file or a fresh PostgreSQL database, as the server tests choose by HOOF_TEST_BACKEND) is
// served in the seeded order, by the web pages and by the game's own request; the players
// given the known password log in, the others do not; a database that holds players is
// refused unchanged, and --append adds after them without taking the server's next id.

#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "ServerFixture.h"

namespace {

using servertest::Client;
using servertest::enc;
using servertest::Reply;

// The server sends ids and scores as JSON strings, so tests convert these numbers with
// std::to_string before comparing.
struct Row {
    std::int64_t id = 0, score = 0;
    std::string name;
};

// Returns the first line of the uri file in the state directory. HOOF_TEST_PG_STATE names that
// directory when set and not empty, otherwise the built-in path is used. A missing or empty file
// gives an empty string, which SetUp reports as a failure, while a line starting with "skip:"
// skips the test.
std::string pgClusterUri() {
    const char* state = std::getenv("HOOF_TEST_PG_STATE");
    std::ifstream in(std::string(state && *state ? state : HOOF_SERVER_PG_STATE) + "/uri");
    std::string uri;
    std::getline(in, uri);
    return uri;
}

// Rows of one query, every value as text.
std::vector<std::vector<std::string>> query(const std::string& db, const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    // The db argument is a connection URI on PostgreSQL and a file path on SQLite.
    if (servertest::onPostgres()) {
        PGconn* c = PQconnectdb(db.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed query PQntuples is 0, so the caller gets no rows along
        // with the failure.
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
        for (int i = 0; i < PQntuples(r); ++i) {
            out.emplace_back();
            for (int j = 0; j < PQnfields(r); ++j)
                out.back().push_back(PQgetvalue(r, i, j));
        }
        PQclear(r);
        PQfinish(c);
        return out;
    }
    sqlite3* d = nullptr;
    EXPECT_EQ(sqlite3_open(db.c_str(), &d), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(d, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(d);
    // A failed prepare leaves s null. The guard then skips the loop, and sqlite3_finalize accepts
    // null.
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        out.emplace_back();
        for (int j = 0; j < sqlite3_column_count(s); ++j)
            out.back().push_back(reinterpret_cast<const char*>(sqlite3_column_text(s, j)));
    }
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(s);
    sqlite3_close(d);
    return out;
}

// Gives each test its own directory and database, both removed afterwards. A test calls seed first
// and startServer later, so the server opens a board that is already written.
class SeedPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // One random tag names both the directory and the database, keeping concurrent runs apart.
        const std::string tag = std::to_string(random()) + std::to_string(random());
        m_dir = std::filesystem::temp_directory_path() / ("hoofseed-test-" + tag);
        std::filesystem::create_directories(m_dir);
        m_db = (m_dir / "board.db").string();  // not there yet: the tool makes it
        std::ofstream(m_dir / "password") << "known-secret\n";
        if (!servertest::onPostgres()) return;
        m_adminUri = pgClusterUri();
        if (m_adminUri.empty()) GTEST_FAIL() << "no PostgreSQL test cluster (run through ctest)";
        if (m_adminUri.rfind("skip:", 0) == 0) GTEST_SKIP() << m_adminUri;
        // A non-empty m_database tells TearDown that there is a database to drop. The early
        // returns above leave it empty.
        m_database = "seed_" + tag;
        adminExec("CREATE DATABASE " + m_database);
        const auto at = m_adminUri.find("/postgres?");
        // Swaps the database name inside the URI and keeps its parameters. The slash at position
        // at stays, the 8 letters of "postgres" go, and the text resumes at the question mark, at
        // + 9: "/postgres?x=1" becomes "/seed_42?x=1".
        m_db = m_adminUri.substr(0, at + 1) + m_database + m_adminUri.substr(at + 9);
    }
    void TearDown() override {
        // The server goes first, as it uses both the database and the directory removed below.
        // FORCE ends connections that still linger.
        stopServer();
        if (!m_database.empty()) adminExec("DROP DATABASE " + m_database + " WITH (FORCE)");
        std::filesystem::remove_all(m_dir);
    }
    // For statements that return no rows: a SELECT would give PGRES_TUPLES_OK and fail the check.
    void adminExec(const std::string& sql) {
        PGconn* c = PQconnectdb(m_adminUri.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    }

    // Runs scripts/seed-players; its exit code, with its output in *output.
    int seed(const std::string& arguments, std::string* output = nullptr) {
        const std::string log = (m_dir / "seed.log").string();
        // The arguments are left unquoted so that the shell splits them into words. The database
        // is quoted because a URI holds characters such as the question mark that the shell would
        // interpret. Error output joins the log, so tests can search it for refusal messages.
        const std::string command = "HOOF_BUILD=" + servertest::binDir() + "/.. " +
                                    HOOF_SOURCE_DIR "/scripts/seed-players " + arguments +
                                    " --db '" + m_db + "' >'" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        if (output) *output = servertest::readFile(log);
        // A tool ended by a signal gives -1, which matches none of the exit codes the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void startServer() {
        // Port 0 lets the system choose a free port, which comes back in m_port and is what url()
        // uses.
        m_pid = servertest::startExecutable(
            {"--listen", "127.0.0.1:0", "--db", m_db, "--data-dir",
             std::string(HOOF_SOURCE_DIR) + "/assets/Data", "--pwhash-ops", "min", "--pwhash-mem",
             "min", "--threads", "2"},
            (m_dir / "server.log").string(), &m_port);
        ASSERT_GT(m_port, 0) << servertest::readFile((m_dir / "server.log").string());
    }
    void stopServer() {
        // Makes the call harmless when no server was started or it has already been stopped, as
        // TearDown calls this after every test.
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        servertest::exitCode(m_pid);
        m_pid = 0;
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // The board as the database defines it: score descending, then the older account.
    std::vector<Row> expectedBoard() {
        std::vector<Row> rows;
        for (const auto& r : query(m_db, "SELECT id, score, name FROM accounts"))
            rows.push_back({std::stoll(r[0]), std::stoll(r[1]), r[2]});
        // The query has no ORDER BY, so the expected order comes from here alone. Ids are unique,
        // which leaves no ties: of ids 5 and 2, both with score 900, id 2 comes first.
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.score != b.score ? a.score > b.score : a.id < b.id;
        });
        return rows;
    }
    Reply login(Client& c, const std::string& phone, const std::string& password) {
        return c.post(url("/pig/login.json"), "acc=" + enc(phone) + "&psw=" + enc(password));
    }

    std::filesystem::path m_dir;
    // On SQLite m_adminUri and m_database stay empty.
    std::string m_db, m_adminUri, m_database;
    pid_t m_pid = 0;
    int m_port = 0;
};

TEST_F(SeedPlayersTest, TheServerAnswersTheSeededBoardInItsOrder) {
    ASSERT_EQ(seed("2500 --password-file " + (m_dir / "password").string() +
                   " --password-players 2 --pwhash-ops min --pwhash-mem min"),
              0);
    const std::vector<Row> board = expectedBoard();
    ASSERT_EQ(board.size(), 2500u);
    startServer();
    Client client;
    int ties = 0, chinese = 0;
    for (int page : {1, 9, 25}) {  // 100 rows a page: the top, the middle, the last page
        Reply reply =
            client.get(url("/leaderboard.json?pages=" + std::to_string(page) + "&pagesize=100"));
        ASSERT_EQ(reply.code(), "1") << reply.body;
        const auto& rows = reply.json["results"];
        ASSERT_EQ(rows.size(), 100u) << "page " << page;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Zero-based place on the whole board: row 0 of page 9 is index 800, shown as rank
            // 801.
            const std::size_t at = static_cast<std::size_t>(page - 1) * 100 + i;
            const Row& want = board[at];
            EXPECT_EQ(rows[i]["rank"], std::to_string(at + 1));
            // Fatal, because one misplaced row would make the following comparisons fail as well.
            ASSERT_EQ(rows[i]["id"], std::to_string(want.id)) << "rank " << at + 1;
            EXPECT_EQ(rows[i]["username"], want.name);
            EXPECT_EQ(rows[i]["score"], std::to_string(want.score));
            // Compares neighbours within a page only, 99 pairs on each of the three pages.
            if (i > 0 && board[at - 1].score == want.score) ++ties;
            // In UTF-8 a first byte of 0x80 or more means a non-ASCII character. The cast matters
            // where char is signed.
            if (static_cast<unsigned char>(want.name[0]) >= 0x80) ++chinese;
        }
    }
    EXPECT_GT(ties, 50) << "seeded scores share values, so the tie order is checked";
    EXPECT_GT(chinese, 50) << "most nicknames are Chinese";

    // The game's own request and a player's page, deep in the board.
    Reply game = client.get(url("/pig/userscoretop.json?pages=50&pagesize=30"));
    ASSERT_EQ(game.code(), "1");
    ASSERT_EQ(game.json["results"].size(), 30u);
    for (std::size_t i = 0; i < 30; ++i) {
        // Page 50 of 30 rows starts at index 49 * 30 = 1470, so this covers ranks 1471 to 1500.
        EXPECT_EQ(game.json["results"][i]["username"], board[49 * 30 + i].name);
        EXPECT_EQ(game.json["results"][i]["score"], std::to_string(board[49 * 30 + i].score));
    }
    // First, middle and last player, with ranks 1, 1235 and 2500.
    for (std::size_t at : {std::size_t{0}, std::size_t{1234}, board.size() - 1}) {
        Reply page = client.get(url("/player/" + std::to_string(board[at].id)));
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("<dd class=\"rank-value\">" + std::to_string(at + 1) + "</dd>"),
                  std::string::npos)
            << "player " << board[at].id << " ranks " << at + 1;
    }

    // The known password logs in the first two seeded players only.
    Client first, third;
    Reply in = login(first, "10000000001", "known-secret");
    ASSERT_EQ(in.code(), "1") << in.body;
    EXPECT_EQ(in.result("id"), "1");
    EXPECT_EQ(login(first, "10000000002", "known-secret").code(), "1");
    Reply refused = login(third, "10000000003", "known-secret");
    EXPECT_EQ(refused.code(), "0");
    EXPECT_EQ(refused.message(), "账号或密码错误");
}

TEST_F(SeedPlayersTest, APopulatedDatabaseIsRefusedUnchangedAndAppendGoesAfterIt) {
    ASSERT_EQ(seed("100 --seed 3"), 0);
    // Ordered by id, so that two snapshots can be compared row for row.
    const auto before = query(m_db, "SELECT id, phone, name, score FROM accounts ORDER BY id");
    std::string output;
    // Exit code 1 means a refused database, while bad arguments give 2.
    EXPECT_EQ(seed("50", &output), 1);
    EXPECT_NE(output.find("already holds 100 players: nothing written"), std::string::npos)
        << output;
    EXPECT_EQ(query(m_db, "SELECT id, phone, name, score FROM accounts ORDER BY id"), before);

    ASSERT_EQ(seed("50 --append --seed 4", &output), 0) << output;
    const auto ids = query(m_db, "SELECT count(*), min(id), max(id), max(phone) FROM accounts");
    // The count equals the highest id, so 100 + 50 rows were numbered without gaps, and the phone
    // numbers run on in step. All have 11 digits, so max(phone) as text is also the numeric
    // maximum.
    EXPECT_EQ(ids[0], (std::vector<std::string>{"150", "1", "150", "10000000150"}));
    EXPECT_EQ(
        query(m_db, "SELECT id, phone, name, score FROM accounts WHERE id <= 100 ORDER BY id"),
        before);

    // The server's next registration takes the next id, on either backend.
    startServer();
    Client client;
    ASSERT_EQ(
        client.post(url("/pig/register.json"), "acc=13900000001&psw=secret1&name=" + enc("新来的"))
            .code(),
        "1");
    // The new account's id is read from the login reply.
    Reply in = login(client, "13900000001", "secret1");
    ASSERT_EQ(in.code(), "1") << in.body;
    // One past the last appended id, 150. An id counter that had not moved past the seeded rows
    // would give another result here.
    EXPECT_EQ(in.result("id"), "151");
}

TEST_F(SeedPlayersTest, BadArgumentsExitTwoAndWriteNothing) {
    std::string output;
    EXPECT_EQ(seed("0", &output), 2) << output;
    EXPECT_EQ(seed("10 --password-file " + (m_dir / "missing").string(), &output), 2);
    EXPECT_NE(output.find("cannot read a line"), std::string::npos) << output;
    // Only SQLite can be checked by the absence of the file, since on PostgreSQL SetUp has already
    // created the database.
    if (!servertest::onPostgres()) {
        EXPECT_FALSE(std::filesystem::exists(m_db));
    }
}

}  // namespace
