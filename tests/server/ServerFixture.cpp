/*
 * Gives server tests the pieces to drive a server over real sockets and to look into its database
 * from outside. Client methods set their libcurl options and then go through perform(), which runs
 * the transfer, fills a Reply and puts the handle back to a plain GET while the cookies stay.
 * RawConnection works on a bare socket under one deadline per call. ServerTest builds the
 * settings, lets adjust() change them, starts the server in-process and installs a clock that its
 * instances share; TearDown() stops the server before it removes the database and directory.
 * startExecutable() and exitCode() do the same job for the built program as a separate process.
 */
#include "ServerFixture.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "MD5.h"

namespace servertest {
namespace {

// Serves as both the body and the header callback, appending each piece to the string behind
// `out`. libcurl takes a return value other than the byte count offered as an error and aborts the
// transfer, so the full size is returned.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// A request body and how much of it feed() has handed over; `offset` never passes the end of
// `data`.
struct ChunkSource {
    std::string data;
    std::size_t offset = 0;
};

// Read callback of postChunked(). It copies at most what fits and what is left: a 10-byte body
// goes out whole on the first call, and the next call returns 0, which tells libcurl that the body
// has ended.
size_t feed(char* buffer, size_t size, size_t count, void* in) {
    auto* source = static_cast<ChunkSource*>(in);
    const size_t n = std::min(size * count, source->data.size() - source->offset);
    std::memcpy(buffer, source->data.data() + source->offset, n);
    source->offset += n;
    return n;
}

}  // namespace

std::string Reply::message() const {
    if (!json.is_object() || !json.contains("results") || !json["results"].is_object()) return {};
    return json["results"].value("message", "");
}

// Only string members count: a number under `key` gives an empty string, just like a missing key.
std::string Reply::result(const char* key) const {
    if (!json.is_object() || !json.contains("results") || !json["results"].is_object()) return {};
    const auto& results = json["results"];
    auto it = results.find(key);
    return it != results.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Walks the raw header text line by line. When a name occurs more than once, the last one wins.
std::string Reply::header(const std::string& name) const {
    std::string value;
    std::size_t at = 0;
    while (at < headers.size()) {
        // A last line without CRLF makes find() return npos; the clamp to the size takes the rest
        // of the text, and `at` then lands past the end and stops the loop.
        const std::size_t end = std::min(headers.find("\r\n", at), headers.size());
        const std::string line = headers.substr(at, end - at);
        at = end + 2;
        const std::size_t colon = line.find(':');
        // The colon must stand right after a name of the same length, index 8 for "Location". This
        // drops the status line and also guarantees that the comparison below stays inside `line`.
        if (colon != name.size()) continue;
        const bool same = std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
        const std::size_t start = line.find_first_not_of(' ', colon + 1);
        if (same) value = start == std::string::npos ? std::string() : line.substr(start);
    }
    return value;
}

Client::Client() : m_curl(curl_easy_init()) {
    curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, "");  // in-memory cookie engine
    // Keeps libcurl from using signals for timeouts, which matters when several threads each run a
    // client, as the crash trials do.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // Bounds the whole request, so a server that stops answering ends the call with an error
    // instead of hanging the test.
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 20L);
}

Client::~Client() {
    curl_easy_cleanup(m_curl);
}

// The common end of every request: the caller has set the URL and method, and this takes over
// `headers` (null is allowed) and frees it. With `mustArrive` false a transport error records no
// test failure and shows only in the status.
Reply Client::perform(curl_slist* headers, bool mustArrive) {
    Reply reply;
    // Appending to a null list starts a new one, and the text is copied. The returned pointer is
    // the one to use and free from here on.
    if (!m_extraHeader.empty()) headers = curl_slist_append(headers, m_extraHeader.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &collect);
    // The pointers lead into the local `reply`, so they are good for this transfer only and are
    // set anew on every call.
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &collect);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &reply.headers);
    const CURLcode rc = curl_easy_perform(m_curl);
    if (mustArrive) {
        EXPECT_EQ(rc, CURLE_OK) << curl_easy_strerror(rc);
    }
    // -1 marks a request that got no complete answer; tryGet() relies on it. The body may still
    // hold what arrived before the error.
    if (rc != CURLE_OK) reply.status = -1;
    if (rc == CURLE_OK) curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // libcurl reports the new connections of the last transfer alone: 0 when a kept-alive one was
    // reused, so the sum is the number opened.
    long connects = 0;
    curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &connects);
    m_connects += connects;
    // libcurl does not copy the list, so it may be freed only once the transfer is over.
    curl_slist_free_all(headers);
    // Reset the per-request options so the next call starts clean (cookies stay).
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
    // Without this the method given to send() would stick to the handle and replace that of the
    // next get() or post().
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
    // The false turns exceptions off: a body that is not JSON gives a discarded value, which is
    // not an object, so code(), message() and result() return empty strings.
    reply.json = nlohmann::json::parse(reply.body, nullptr, false);
    return reply;
}

Reply Client::get(const std::string& url) {
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    return perform(nullptr);
}

// True means that an HTTP status came back, whatever it is: a 500 counts as arrived. The caller
// still has to look at the reply.
bool Client::tryGet(const std::string& url, Reply* reply) {
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    *reply = perform(nullptr, false);
    return reply->status > 0;
}

Reply Client::post(const std::string& url, const std::string& body,
                   const std::string& contentType) {
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    // The size has to be set before COPYPOSTFIELDS, which copies that many bytes; otherwise
    // libcurl would measure the body up to its first zero byte.
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(m_curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    return perform(curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str()));
}

// `source` lives on this stack frame, which is enough because perform() returns only when the
// transfer is over.
Reply Client::postChunked(const std::string& url, const std::string& body) {
    ChunkSource source{body};
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &feed);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, &source);
    // Clears the body an earlier post() may have left on the handle; with no fields set, libcurl
    // asks feed() for the data. The size of -1 below likewise replaces an earlier length.
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, -1L);
    curl_slist* headers = curl_slist_append(nullptr, "Transfer-Encoding: chunked");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    return perform(headers);
}

// Changes only the method word of the plain GET that perform() leaves behind, so no body is sent.
Reply Client::send(const std::string& method, const std::string& url) {
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    return perform(nullptr);
}

Reply Client::head(const std::string& url) {
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    // A custom method "HEAD" would not do: libcurl would still wait for the body announced by
    // Content-Length.
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    return perform(nullptr);
}

std::string Client::sessionCookie() const {
    return cookie(hoofserver::GameService::kSessionCookie);
}

std::string Client::cookie(const std::string& name) const {
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(m_curl, CURLINFO_COOKIELIST, &cookies);
    std::string value;
    for (curl_slist* c = cookies; c; c = c->next) {
        // Netscape format: domain, flag, path, secure, expiry, name, value (tabs).
        std::string line = c->data;
        // The tabs on both sides make the name match whole, so looking for "id" does not find
        // "uid".
        const auto nameAt = line.find("\t" + name + "\t");
        if (nameAt != std::string::npos) value = line.substr(line.rfind('\t') + 1);
    }
    curl_slist_free_all(cookies);
    return value;
}

// Clears all cookies of the client, not just the session one, so a cookie wanted beside it has to
// be set with setCookie() afterwards.
void Client::setSessionCookie(const std::string& value) {
    curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, "ALL");
    // The cookie enters the store without a request it could take its host from, so the line names
    // the domain itself.
    const std::string line = std::string("Set-Cookie: ") + hoofserver::GameService::kSessionCookie +
                             "=" + value + "; Path=/; Domain=127.0.0.1";
    curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, line.c_str());
}

// Adds to the store; a cookie with the same name, domain and path is replaced and the others stay.
void Client::setCookie(const std::string& name, const std::string& value, const std::string& path) {
    const std::string line =
        "Set-Cookie: " + name + "=" + value + "; Path=" + path + "; Domain=127.0.0.1";
    curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, line.c_str());
}

void Client::setSourceAddress(const std::string& address) {
    // The "host!" prefix makes libcurl read the rest as an address or host name and not as the
    // name of a network interface.
    curl_easy_setopt(m_curl, CURLOPT_INTERFACE, ("host!" + address).c_str());
}

long Client::connectionsMade() const {
    return m_connects;
}

// Records no test failure when the connection cannot be made: `m_fd` becomes -1, connected() says
// so, and the sending and reading methods do not touch the socket.
RawConnection::RawConnection(int port, const std::string& sourceAddress) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the local port is 0 and the system picks a free one.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(m_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (m_fd >= 0) ::close(m_fd);
}

// MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would end the
// whole test process. A partial write also gives false, and true says only that the system took
// the bytes.
bool RawConnection::send(const std::string& bytes) {
    return m_fd >= 0 && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                            static_cast<ssize_t>(bytes.size());
}

// On a timeout or a close the text may end in the middle of a reply, so callers have to check what
// they got.
std::string RawConnection::readReplies(int count, int timeoutMs) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto complete = [&] {
        // Every reply of this server has a Content-Length; count the whole ones.
        int whole = 0;
        std::size_t at = 0;
        while (true) {
            const auto head = got.find("\r\n\r\n", at);
            if (head == std::string::npos) break;
            const auto lengthAt = got.find("Content-Length: ", at);
            // A length found beyond this head belongs to a later reply, so the current one cannot
            // be measured and counting stops.
            if (lengthAt == std::string::npos || lengthAt > head) break;
            // 16 is the length of "Content-Length: "; strtoul stops at the carriage return after
            // the digits.
            const std::size_t length = std::strtoul(got.c_str() + lengthAt + 16, nullptr, 10);
            // With the blank line found at 60 and a length of 5, the first reply is whole at 60 +
            // 4 + 5 = 69 bytes, and the next one starts at index 69.
            if (got.size() < head + 4 + length) break;
            at = head + 4 + length;
            ++whole;
        }
        return whole;
    };
    while (m_fd >= 0 && complete() < count) {
        // Worked out again on each round, so the timeout covers the whole call and a slow trickle
        // of bytes does not extend it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        pollfd p{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// Bytes after the marker stay in the socket, so a following readReplies() starts exactly there.
bool RawConnection::readUntil(const std::string& marker, int timeoutMs) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_fd >= 0 && got.find(marker) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        pollfd p{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char c = 0;  // one byte at a time: nothing after the marker is taken
        if (::recv(m_fd, &c, 1, 0) <= 0) return false;
        got += c;
    }
    return got.find(marker) != std::string::npos;
}

// Data that still arrives is read and dropped, since the end of the stream shows only after it. A
// reset counts as closed too, and so does a connection that was never made.
bool RawConnection::closedWithin(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        pollfd p{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
    }
    return true;
}

std::string enc(const std::string& value) {
    // A length of 0 makes libcurl measure the text itself, which gives 0 again for an empty value.
    // The result belongs to libcurl and goes back through curl_free().
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    std::string out = escaped;
    curl_free(escaped);
    return out;
}

std::string md5Hex(const std::string& text) {
    return MD5::hexDigest(text);
}

std::string testDataDir() {
    const char* value = std::getenv("HOOF_TEST_DATA");
    // A variable that is set but empty counts as not set.
    return value && *value ? value : HOOF_SERVER_TEST_DATA;
}

std::string binDir() {
    const char* value = std::getenv("HOOF_BIN_DIR");
    return value && *value ? value : HOOF_SERVER_BIN_DIR;
}

bool onPostgres() {
    const char* value = std::getenv("HOOF_TEST_BACKEND");
    return value && std::string(value) == "postgres";
}

std::string pgStateDir() {
    const char* value = std::getenv("HOOF_TEST_PG_STATE");
    return value && *value ? value : HOOF_SERVER_PG_STATE;
}

namespace {

// Gives an empty string when the file is missing; SetUp() turns that into a failure, and a line
// starting with "skip:" into a skipped test.
std::string pgClusterUri() {
    std::ifstream in(pgStateDir() + "/uri");
    std::string uri;
    std::getline(in, uri);
    return uri;
}

}  // namespace

// Opens a connection of its own for each call. PostgreSQL refuses CREATE DATABASE and DROP
// DATABASE inside a transaction, and several statements in one PQexec() form one, so those two
// have to be sent alone.
std::string pgExec(const std::string& uri, const std::string& sql) {
    PGconn* conn = PQconnectdb(uri.c_str());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish(), which is also
        // due after a failed connect.
        error = PQerrorMessage(conn);
    } else {
        PGresult* r = PQexec(conn, sql.c_str());
        const auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQerrorMessage(conn);
        PQclear(r);
    }
    PQfinish(conn);
    return error;
}

namespace {

// Runs one statement with text parameters ($1, $2, ...) on a PostgreSQL database; the
// error text, empty on success.
std::string pgExecParams(const std::string& uri, const std::string& sql,
                         const std::vector<std::string>& params) {
    PGconn* conn = PQconnectdb(uri.c_str());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        // Only borrows the text of `params`, which outlives the call.
        std::vector<const char*> values;
        for (const std::string& p : params)
            values.push_back(p.c_str());
        // The null type list leaves the parameter types to the server, and the null lengths and
        // formats mean zero-terminated text.
        PGresult* r = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        const auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQerrorMessage(conn);
        PQclear(r);
    }
    PQfinish(conn);
    return error;
}

}  // namespace

// A failure or skip in here returns before the server starts, but GoogleTest still calls
// TearDown(), which therefore has to cope with no server and no database.
void ServerTest::SetUp() {
    std::random_device random;
    // Digits only, so "test_" plus the tag is a valid PostgreSQL name without quotes, and tests
    // running side by side get separate directories and databases.
    const std::string tag = std::to_string(random()) + std::to_string(random());
    m_dir = std::filesystem::temp_directory_path() / ("hoofserver-test-" + tag);
    std::filesystem::create_directories(m_dir);
    m_settings.listen = "127.0.0.1:0";
    m_settings.db = (m_dir / "server.db").string();
    if (onPostgres()) {
        const std::string uri = pgClusterUri();
        if (uri.empty()) GTEST_FAIL() << "no PostgreSQL test cluster (run through ctest)";
        if (uri.rfind("skip:", 0) == 0) GTEST_SKIP() << uri;
        m_pgAdminUri = uri;
        m_pgDatabase = "test_" + tag;
        ASSERT_EQ(pgExec(uri, "CREATE DATABASE " + m_pgDatabase), "");
        const auto at = uri.find("/postgres?");
        // Swaps the database name inside the URI: `at + 1` keeps the slash, and `at + 9` is the
        // question mark after the 8 letters of "postgres". So ".../postgres?host=x" with tag 42
        // becomes ".../test_42?host=x". The URI has to contain "/postgres?".
        m_settings.db = uri.substr(0, at + 1) + m_pgDatabase + uri.substr(at + 9);
    }
    m_settings.dataDir = testDataDir() + "/server";
    m_settings.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
    m_settings.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
    m_settings.threads = 2;
    // Runs after all defaults and before the start, so a fixture can override any of them.
    adjust(m_settings);
    startServer();
}

// The server goes first, so that it no longer uses the database and files removed next.
void ServerTest::TearDown() {
    stopServer();
    if (!m_pgDatabase.empty()) {
        // Sent through the cluster's own database, because PostgreSQL does not drop the one a
        // session is connected to. FORCE ends sessions that are still open.
        EXPECT_EQ(pgExec(m_pgAdminUri, "DROP DATABASE " + m_pgDatabase + " WITH (FORCE)"), "");
    }
    // With an error code, a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

// Also restarts after stopServer(): settings, database and the moved clock carry over, but the
// port may differ.
void ServerTest::startServer() {
    m_server = std::make_unique<hoofserver::HttpServer>(m_settings);
    std::string error;
    ASSERT_TRUE(m_server->start(&error)) << error;
    // The lambda holds its own reference to the clock, so the time stays readable for as long as
    // the service keeps the function.
    auto clock = m_clock;
    m_server->service().setClock([clock] { return clock->load(); });
}

// May be called twice, as happens when a test stops the server before TearDown(). Until the next
// startServer(), url() has no server to ask for its port.
void ServerTest::stopServer() {
    m_server.reset();
}

// Uses the same clock as the first server, so advance() moves both. url() still leads to the first
// one; requests to this one need its own port. EXPECT is used because ASSERT cannot return from a
// function with a result.
std::unique_ptr<hoofserver::HttpServer> ServerTest::startInstance() {
    auto server = std::make_unique<hoofserver::HttpServer>(m_settings);
    std::string error;
    EXPECT_TRUE(server->start(&error)) << error;
    auto clock = m_clock;
    server->service().setClock([clock] { return clock->load(); });
    return server;
}

void ServerTest::execSql(const std::string& sql) {
    if (onPostgres()) {
        EXPECT_EQ(pgExec(m_settings.db, sql), "");
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_settings.db.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(db);
}

void ServerTest::execStatement(const std::string& sql, const std::vector<std::string>& params) {
    if (onPostgres()) {
        EXPECT_EQ(pgExecParams(m_settings.db, sql, params), "");
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_settings.db.c_str(), &db), SQLITE_OK);
    // The running server may hold a lock on the file, so wait up to 5 seconds for it instead of
    // failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    for (std::size_t i = 0; stmt && i < params.size(); ++i) {
        // SQLite treats $1 as a name and numbers parameters by first appearance: in "SET a = $2
        // WHERE b = $1" the name $2 has index 1. Looking the index up gives each value its place
        // as PostgreSQL would.
        const int index = sqlite3_bind_parameter_index(stmt, ("$" + std::to_string(i + 1)).c_str());
        EXPECT_GT(index, 0) << "no $" << i + 1 << " in " << sql;
        sqlite3_bind_text(stmt, index, params[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    if (stmt) {
        // Expects the statement to finish in one step, so one that returns a row counts as a
        // failure.
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Returns -1 when the query fails or gives no row, so a real -1 cannot be told from that. An SQL
// NULL comes back as 0 on both backends.
long long ServerTest::queryNumber(const std::string& sql) {
    long long value = -1;
    if (onPostgres()) {
        PGconn* conn = PQconnectdb(m_settings.db.c_str());
        PGresult* r = PQexec(conn, sql.c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            value = std::atoll(PQgetvalue(r, 0, 0));
        PQclear(r);
        PQfinish(conn);
        return value;
    }
    sqlite3* db = nullptr;
    sqlite3_open(m_settings.db.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

std::string ServerTest::url(const std::string& pathAndQuery) const {
    // Asks for the port on every call, since it is chosen at start and can change with a restart.
    return "http://127.0.0.1:" + std::to_string(m_server->port()) + pathAndQuery;
}

Reply ServerTest::registerUser(Client& c, const std::string& phone, const std::string& name,
                               const std::string& password) {
    return c.post(url("/pig/register.json"),
                  "acc=" + enc(phone) + "&psw=" + enc(password) + "&name=" + enc(name) +
                      "&imei=860000000000001&imsi=460000000000001&channelid=1115&channelname=" +
                      enc("墨川网盟"));
}

Reply ServerTest::login(Client& c, const std::string& phone, const std::string& password) {
    return c.post(url("/pig/login.json"), "acc=" + enc(phone) + "&psw=" + enc(password));
}

// The checks do not stop the test: after a failed login the id is empty. The client `c` keeps the
// cookies it received, so it can go on as this player.
std::string ServerTest::newPlayer(Client& c, const std::string& phone, const std::string& name,
                                  const std::string& password) {
    const Reply reg = registerUser(c, phone, name, password);
    EXPECT_EQ(reg.code(), "1") << reg.body;
    const Reply in = login(c, phone, password);
    EXPECT_EQ(in.code(), "1") << in.body;
    return in.result("id");
}

std::string ServerTest::scoreTarget(const std::string& id, const std::string& gold,
                                    const std::string& score, const std::string& curpoints,
                                    const std::string& key) {
    // The digest covers the plain values, before percent-encoding, in exactly this order: id 7,
    // gold 900000, score 4 and curpoints 1 give "7-900000-4-1-" followed by the key. The key
    // itself is not sent, so another key changes only `appkey`.
    const std::string appkey = md5Hex(id + "-" + gold + "-" + score + "-" + curpoints + "-" + key);
    return "/pig/score.json?userid=" + enc(id) + "&gold=" + enc(gold) + "&score=" + enc(score) +
           "&curpoints=" + enc(curpoints) + "&appkey=" + appkey;
}

Reply ServerTest::uploadScore(Client& c, const std::string& id, const std::string& gold,
                              const std::string& score, const std::string& curpoints,
                              const std::string& key) {
    return c.get(url(scoreTarget(id, gold, score, curpoints, key)));
}

// Blocks until the child has written its first line or closed its output, so a port above 0 means
// that the server said it was listening.
pid_t startExecutable(const std::vector<std::string>& args, const std::string& log, int* port) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const std::string exe = binDir() + "/hoofcharge-server";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (FILE* err = std::fopen(log.c_str(), "w")) dup2(fileno(err), STDERR_FILENO);
        close(out[0]);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv() finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv() failed. _exit() skips the exit handlers and buffered output
        // that the child inherited from the test process.
        _exit(127);
    }
    // With the parent's copy of the write end open, fgets() would never see the end of the stream
    // if the child died without a line.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512] = {};
    *port = 0;
    if (std::fgets(line, sizeof line, lines)) {
        // A line of another form leaves the port at 0, which callers take as not started.
        std::sscanf(line, "hoofcharge-server: listening on 127.0.0.1:%d", port);
    }
    std::fclose(lines);
    return pid;
}

// Blocks until the process ends and reaps it, so call it once for each pid. A process ended by a
// signal gives -1, which is what the crash trials expect after SIGKILL.
int exitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace servertest
