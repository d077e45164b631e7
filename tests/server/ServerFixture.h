#pragma once
// Shared pieces of the server tests: a libcurl client with its own cookie store (one
// client = one device), and a fixture that runs the server in-process on an ephemeral
// port of 127.0.0.1 with a temporary database, cheap password hashing and a clock the
// test moves by hand. The database is an SQLite file, or, when HOOF_TEST_BACKEND is
// "postgres", a fresh database in the test cluster that tests/server/pg-cluster.sh runs
// (its URI in $HOOF_TEST_PG_STATE/uri); the test is skipped, saying why, when that
// cluster could not be had because PostgreSQL is not installed.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "HttpServer.h"

namespace servertest {

// NOLINTNEXTLINE(bugprone-exception-escape): the check walks into nlohmann::json's noexcept move
struct Reply {
    long status = 0;
    std::string body;
    std::string headers;
    nlohmann::json json;  // discarded when the body is not JSON

    std::string code() const { return json.is_object() ? json.value("code", "") : ""; }
    std::string message() const;
    // A string member of "results" (empty when absent or not a string).
    std::string result(const char* key) const;
    // The value of a reply header (name in any case; empty when absent).
    std::string header(const std::string& name) const;
};

class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    Reply get(const std::string& url);
    // A GET that may fail to get through (a server being killed): false then, no failure.
    bool tryGet(const std::string& url, Reply* reply);
    Reply post(const std::string& url, const std::string& body,
               const std::string& contentType = "application/x-www-form-urlencoded");
    // A request with a chunked body (no Content-Length).
    Reply postChunked(const std::string& url, const std::string& body);
    Reply send(const std::string& method, const std::string& url);
    // A HEAD request: the reply's headers, no body.
    Reply head(const std::string& url);

    // The value of the session cookie this client holds (empty when none).
    std::string sessionCookie() const;
    // Replaces the session cookie with the given value (a forged or borrowed one).
    void setSessionCookie(const std::string& value);
    // The value of a cookie this client holds (empty when none), and one set by hand.
    std::string cookie(const std::string& name) const;
    void setCookie(const std::string& name, const std::string& value, const std::string& path);
    // Connects from this local address (any of 127.0.0.0/8) instead of 127.0.0.1.
    void setSourceAddress(const std::string& address);
    // Sends this header with every request ("Name: value").
    void addHeader(const std::string& header) { m_extraHeader = header; }
    // Connections this client has opened so far (kept-alive ones are reused).
    long connectionsMade() const;

private:
    Reply perform(curl_slist* headers, bool mustArrive = true);
    CURL* m_curl;
    std::string m_extraHeader;
    long m_connects = 0;
};

// A plain TCP connection to the server, for what an HTTP client library will not send
// (pipelined requests, a head trickled line by line).
class RawConnection {
public:
    RawConnection(int port, const std::string& sourceAddress = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_fd >= 0; }
    // False when the server has closed the connection.
    bool send(const std::string& bytes);
    // Reads until `count` replies have arrived whole, the peer closed, or `timeoutMs`
    // passed; returns everything read.
    std::string readReplies(int count, int timeoutMs);
    // Reads until `marker` has arrived (true) or `timeoutMs` passed; what came is dropped.
    bool readUntil(const std::string& marker, int timeoutMs);
    // Waits up to `timeoutMs` for the server to close the connection (a read of 0 bytes).
    bool closedWithin(int timeoutMs);

private:
    int m_fd = -1;
};

// Percent-encodes a value the way the game does (RFC 3986 unreserved characters stay).
std::string enc(const std::string& value);
std::string md5Hex(const std::string& text);
// HOOF_TEST_DATA and HOOF_BIN_DIR, or the build's paths when the variable is not set.
std::string testDataDir();
std::string binDir();
// True in the run of the suite against PostgreSQL.
bool onPostgres();
// Where tests/server/pg-cluster.sh keeps the test cluster's state.
std::string pgStateDir();
// Runs one statement on a PostgreSQL database; the error text, empty on success.
std::string pgExec(const std::string& uri, const std::string& sql);

// Starts the built server with these arguments; returns its pid and sets *port from its
// first line (0 when it did not start). Its stderr goes to the file `log`.
pid_t startExecutable(const std::vector<std::string>& args, const std::string& log, int* port);
// Waits for the process and returns its exit code (-1 when it did not exit by itself).
int exitCode(pid_t pid);
std::string readFile(const std::string& path);

class ServerTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kStartTime = 1781524800;  // 2026-06-15 12:00 UTC

    void SetUp() override;
    void TearDown() override;

    // Hook for fixtures that change settings before the server starts.
    virtual void adjust(hoofserver::ServerSettings&) {}
    void startServer();
    void stopServer();
    // Another instance over the same database (nothing shared with the first but that).
    std::unique_ptr<hoofserver::HttpServer> startInstance();
    // Runs SQL on the test's database, outside the server.
    void execSql(const std::string& sql);
    // Runs one statement with text parameters, written $1, $2, ... on both backends.
    void execStatement(const std::string& sql, const std::vector<std::string>& params);
    // The number the query (one row, one integer column) gives on the test's database.
    long long queryNumber(const std::string& sql);

    std::string url(const std::string& pathAndQuery) const;
    Reply registerUser(Client& c, const std::string& phone, const std::string& name,
                       const std::string& password);
    // Registers and logs in; returns the account id as text.
    std::string newPlayer(Client& c, const std::string& phone, const std::string& name = "tester",
                          const std::string& password = "secret1");
    Reply login(Client& c, const std::string& phone, const std::string& password);
    // The path and query of a signed score upload, as the game builds it.
    static std::string scoreTarget(const std::string& id, const std::string& gold,
                                   const std::string& score, const std::string& curpoints,
                                   const std::string& key = "Hc8pG2bQ");
    Reply uploadScore(Client& c, const std::string& id, const std::string& gold,
                      const std::string& score, const std::string& curpoints,
                      const std::string& key = "Hc8pG2bQ");
    void advance(std::int64_t seconds) { m_now += seconds; }

    std::filesystem::path m_dir;
    std::string m_pgAdminUri;  // the cluster's "postgres" database (PostgreSQL runs only)
    std::string m_pgDatabase;
    hoofserver::ServerSettings m_settings;
    std::unique_ptr<hoofserver::HttpServer> m_server;
    std::shared_ptr<std::atomic<std::int64_t>> m_clock =
        std::make_shared<std::atomic<std::int64_t>>(kStartTime);
    std::atomic<std::int64_t>& m_now = *m_clock;
};

}  // namespace servertest
