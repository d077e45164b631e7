// The second round of attacks a hostile client made, each as it was made: logins spread
// over many addresses against one account, forged proxy headers, floods of anonymous log
// writes and registrations, forged score uploads, ambiguous request framing, slow bodies,
// control bytes in names, and a stop while kept-alive connections send.

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include <atomic>
#include <thread>
#include <vector>

#include "PropsTable.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

constexpr const char* kThrottled = "登录失败次数过多，请稍后再试";
constexpr const char* kRefused = "账号或密码错误";
constexpr const char* kTooOften = "请求过于频繁，请稍后再试";

std::string address(int n) {
    return "127.0.0." + std::to_string(n);
}

class AttackTest : public ServerTest {};

// 110 wrong passwords for one phone, 5 each from 23 addresses (the finding): the owner's
// device (its token) and the owner's address still log in; a stranger's guesses over all
// addresses stop at the account's limit for unknown devices.
TEST_F(AttackTest, StrangersOnManyAddressesCannotLockTheOwnerOut) {
    Client owner;
    const std::string phone = "13900000001";
    newPlayer(owner, phone, "owner", "secret1");
    const std::string token = owner.cookie(hoofserver::GameService::kDeviceCookie);
    ASSERT_FALSE(token.empty());

    int letThrough = 0;
    int throttled = 0;
    for (int a = 10; a < 10 + 23; ++a) {
        Client stranger;
        stranger.setSourceAddress(address(a));
        for (int i = 0; i < 5; ++i) {
            const std::string message =
                login(stranger, phone, "guess" + std::to_string(i)).message();
            letThrough += message == kRefused;
            throttled += message == kThrottled;
        }
    }
    EXPECT_EQ(letThrough, m_settings.loginFailLimitAccountTotal);
    EXPECT_EQ(throttled, 115 - m_settings.loginFailLimitAccountTotal);

    // The owner: with its device token from any address, and from its own address.
    Client travelling;
    travelling.setSourceAddress(address(60));
    travelling.setCookie(hoofserver::GameService::kDeviceCookie, token, "/pig/login.json");
    EXPECT_EQ(login(travelling, phone, "secret1").code(), "1");
    Client home;  // today's client after a restart: no token, the address it logged in from
    EXPECT_EQ(login(home, phone, "secret1").code(), "1");
    // A stranger from a new address is held, even with the right password, and a token
    // of another account or a forged one counts for nothing.
    Client other;
    other.setSourceAddress(address(61));
    EXPECT_EQ(login(other, phone, "secret1").message(), kThrottled);
    // The last digit changed (to another digit: a token that ends in 0 stays itself with a 0).
    const char otherDigit = token.back() == '0' ? '1' : '0';
    const std::string forgedTokens[] = {token.substr(0, token.size() - 1) + otherDigit, "1.1.abc",
                                        "999" + token.substr(token.find('.'))};
    for (const std::string& forged : forgedTokens) {
        Client liar;
        liar.setSourceAddress(address(62));
        liar.setCookie(hoofserver::GameService::kDeviceCookie, forged, "/pig/login.json");
        EXPECT_EQ(login(liar, phone, "secret1").message(), kThrottled) << forged;
    }
    advance(m_settings.loginFailWindowSeconds + 1);
    EXPECT_EQ(login(other, phone, "secret1").code(), "1");
}

class TrustedProxyTest : public ServerTest {
protected:
    void adjust(hoofserver::ServerSettings& s) override { s.trustedProxies = "127.0.0.1"; }
};

// HAProxy 2.6 adds its own X-Forwarded-For line after the client's: the address is the last
// item of the last line, whatever the client wrote before it.
TEST_F(TrustedProxyTest, TheProxysOwnLineNamesTheClient) {
    Client setup;
    ASSERT_EQ(registerUser(setup, "13900000002", "victim", "secret1").code(), "1");
    int letThrough = 0;
    for (int i = 0; i < 40; ++i) {
        RawConnection raw(m_server->port());
        const std::string body = "acc=13900000002&psw=guess";
        ASSERT_TRUE(
            raw.send("POST /pig/login.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "X-Forwarded-For: 198.51.100." +
                     std::to_string(i) +
                     "\r\n"
                     "X-Forwarded-For: 192.0.2.7\r\n"
                     "Content-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n" + body));
        letThrough += raw.readReplies(1, 5000).find(kRefused) != std::string::npos;
    }
    EXPECT_EQ(letThrough, m_settings.loginFailLimitAccount);
    // The forged addresses locked nobody: a client at one of them logs in.
    Client victim;
    victim.addHeader("X-Forwarded-For: 198.51.100.3");
    EXPECT_EQ(login(victim, "13900000002", "secret1").code(), "1");
}

class BudgetTest : public ServerTest {
protected:
    void adjust(hoofserver::ServerSettings& s) override {
        s.registrationsPerAddressHour = 20;
        s.logWritesPerAddressHour = 120;
        s.threads = 4;
    }
};

// Guest change-log requests from one address over 16 connections (the finding wrote
// 416,704 rows in 15 s): only the address's budget is written; another address has its own;
// rows past the retention go.
TEST_F(BudgetTest, AnonymousLogWritesHaveABudgetAndARetention) {
    const std::string device = "&imsi=" + std::string(128, '4') + "&imei=" + std::string(128, '8') +
                               "&channelid=" + std::string(128, '1') +
                               "&channelname=" + std::string(128, 'c');
    const std::string body = "userid=0&score=0&gold=300&curpoints=1&version=1" + device;
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            Client c;
            for (int i = 0; i < 40; ++i) {
                const Reply r = c.post(url("/pig/changelog.json"), body);
                accepted += r.code() == "1";
                refused += r.message() == kTooOften;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(accepted.load(), m_settings.logWritesPerAddressHour);
    EXPECT_EQ(refused.load(), 16 * 40 - m_settings.logWritesPerAddressHour);
    EXPECT_EQ(queryNumber("SELECT count(*) FROM change_log"), m_settings.logWritesPerAddressHour);
    Client elsewhere;
    elsewhere.setSourceAddress(address(20));
    EXPECT_EQ(elsewhere.post(url("/pig/loginlog.json"), "userid=0").code(), "1");

    execStatement(
        "INSERT INTO login_log(user_id, imei, imsi, channel_id, channel_name, address, "
        "at) VALUES(0, '', '', '', '', 'old', $1)",
        {std::to_string(m_now - 91 * 86400)});
    advance(3600);  // the budget is back, the next write prunes
    EXPECT_EQ(elsewhere.post(url("/pig/loginlog.json"), "userid=0").code(), "1");
    EXPECT_EQ(queryNumber("SELECT count(*) FROM login_log WHERE address = 'old'"), 0);
}

TEST_F(BudgetTest, RegistrationsHaveABudgetPerAddress) {
    Client c;
    int made = 0;
    int refused = 0;
    for (int i = 0; i < 30; ++i) {
        const Reply r = registerUser(c, "1391" + std::to_string(1000000 + i), "n", "secret1");
        made += r.code() == "1";
        refused += r.message() == kTooOften;
    }
    EXPECT_EQ(made, m_settings.registrationsPerAddressHour);
    EXPECT_EQ(refused, 30 - m_settings.registrationsPerAddressHour);
    Client other;
    other.setSourceAddress(address(30));
    EXPECT_EQ(registerUser(other, "13912000000", "n", "secret1").code(), "1");
    advance(3600);
    EXPECT_EQ(registerUser(c, "13912000001", "n", "secret1").code(), "1");
}

// The signature is the game's and stays; what an upload adds is bounded by what play can
// earn since the last accepted upload or login.
TEST_F(AttackTest, AnUploadAddsNoMoreThanPlayCanEarn) {
    Client c;
    const std::string id = newPlayer(c, "13900000003");
    EXPECT_EQ(uploadScore(c, id, "999999999999999", "999999999999999", "2").message(),
              "成绩超出可能范围，请重新登录");
    // An honest won run of level 1: 30 rows in 30 s, every bone taken, a chest.
    advance(35);
    EXPECT_EQ(uploadScore(c, id, std::to_string(300 + 30 + 100), std::to_string(30 * 10 + 100), "2")
                  .code(),
              "1");
    // The bound itself, at its edge and one past it (300 s of play after that upload).
    advance(300);
    const long long gold = 430, score = 400;
    // The slack holds the dearest upgrade: a chest's prop award lends it to the upload.
    hoofserver::PropsTable props;
    std::string error;
    ASSERT_TRUE(props.loadFile(m_settings.dataDir + "/PropsList.json", &error)) << error;
    const long long bones = 300 * (2 + m_settings.chestBoneAward / 10) + m_settings.chestBoneAward +
                            200 + props.highestPrice();
    const long long points = 300 * 20 + 1000;
    struct Case {
        long long gold, score;
        bool accepted;
    };
    for (const Case& k :
         {Case{gold + bones + 1, score, false}, Case{gold, score + points + 1, false},
          Case{gold + bones, score + points, true}}) {
        const Reply r = uploadScore(c, id, std::to_string(k.gold), std::to_string(k.score), "2");
        EXPECT_EQ(r.code(), k.accepted ? "1" : "0") << k.gold << " " << k.score << " " << r.body;
    }
    EXPECT_EQ(login(c, "13900000003", "secret1").result("score"), std::to_string(score + points));
}

// Heads two parsers could read two ways: 400 and the connection closed, each.
TEST_F(AttackTest, AmbiguousFramingIsRefusedAndEndsTheConnection) {
    const std::string form = "acc=1&psw=2";
    const std::string len = std::to_string(form.size());
    struct Case {
        const char* what;
        std::string bytes;
        const char* status;
    };
    const Case cases[] = {
        {"two Content-Length",
         "POST /pig/login.json HTTP/1.1\r\nHost: a\r\nContent-Length: " + len +
             "\r\nContent-Length: 0\r\n\r\n" + form,
         "400"},
        {"Content-Length and chunked",
         "POST /pig/login.json HTTP/1.1\r\nHost: a\r\nContent-Length: " + len +
             "\r\nTransfer-Encoding: chunked\r\n\r\nb\r\n" + form + "\r\n0\r\n\r\n",
         "400"},
        {"a coding before chunked",
         "POST /pig/login.json HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, "
         "chunked\r\n\r\n0\r\n\r\n",
         "400"},
        {"NUL in a header value",
         std::string("GET /health HTTP/1.1\r\nHost: a\r\nX-A: b\0c\r\n\r\n", 43), "400"},
        {"bare LF", "GET /health HTTP/1.1\nHost: a\n\n", "400"},
        {"bare LF after a header", "GET /health HTTP/1.1\r\nHost: a\nX-B: c\r\n\r\n", "400"},
        {"folded header", "GET /health HTTP/1.1\r\nHost: a\r\nX-A: b\r\n c\r\n\r\n", "400"},
        {"HTTP/1.7", "GET /health HTTP/1.7\r\nHost: a\r\n\r\n", "400"},
        {"HTTP/1.1 without Host", "GET /health HTTP/1.1\r\n\r\n", "400"},
        {"two Host", "GET /health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "400"},
        {"a proper head", "GET /health HTTP/1.1\r\nHost: a\r\nX-A:  b \r\nX-C:\r\n\r\n", "200"},
        {"HTTP/1.0 without Host", "GET /health HTTP/1.0\r\n\r\n", "200"},
        {"HTTP/1.0 with two Host", "GET /health HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", "400"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RawConnection raw(m_server->port());
        ASSERT_TRUE(raw.send(k.bytes));
        const std::string reply = raw.readReplies(1, 5000);
        EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + k.status, 0), 0u) << reply;
        if (std::string(k.status) == "400") {
            EXPECT_TRUE(raw.closedWithin(5000));
        }
    }
}

TEST_F(AttackTest, NicknamesHoldNoControlsNorDirectionMarks) {
    Client c;
    const char* const names[] = {"ab\u202Ecd", "\u2066x",  "a\u200Fb",
                                 "x\u061C",    "a\u001Bb", "a\u0085b"};
    int n = 0;
    for (const char* name : names) {
        const Reply r = registerUser(c, "1393000000" + std::to_string(n++), name, "secret1");
        EXPECT_EQ(r.message(), "昵称输入有误，限制四个汉字") << name;
    }
    EXPECT_EQ(registerUser(c, "13930000009", "小猪快跑", "secret1").code(), "1");
}

TEST_F(AttackTest, HealthAnswersHeadAndSeesALockedDatabase) {
    Client c;
    const Reply head = c.head(url("/health"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(c.get(url("/health")).status, 200);
    if (onPostgres()) return;
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(m_settings.db.c_str(), &outside), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(c.get(url("/health")).status, 503);
    sqlite3_exec(outside, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(outside);
    EXPECT_EQ(c.get(url("/health")).status, 200);
}

class DeadlineTest : public ServerTest {
protected:
    void adjust(hoofserver::ServerSettings& s) override {
        s.requestHeadSeconds = 1;
        s.keepAliveSeconds = 1;
    }
};

// A whole head, Content-Length 8000, then one body byte every 300 ms: cut at the request's
// deadline. An idle kept-alive connection ends on its own time-out and is no slow request.
TEST_F(DeadlineTest, ASlowBodyIsCutAndAnIdleConnectionEndsQuietly) {
    RawConnection slow(m_server->port());
    ASSERT_TRUE(
        slow.send("POST /pig/login.json HTTP/1.1\r\nHost: a\r\nContent-Length: 8000\r\n\r\n"));
    const auto start = std::chrono::steady_clock::now();
    bool cut = false;
    for (int i = 0; i < 40 && !cut; ++i) {
        slow.send("a");
        cut = slow.closedWithin(300);
    }
    EXPECT_TRUE(cut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(m_server->watch().slowRequestsCut(), 1);

    RawConnection idle(m_server->port());
    ASSERT_TRUE(idle.send("GET /health HTTP/1.1\r\nHost: a\r\n\r\n"));
    EXPECT_NE(idle.readReplies(1, 5000).find("HTTP/1.1 200"), std::string::npos);
    EXPECT_TRUE(idle.closedWithin(5000));
    EXPECT_EQ(m_server->watch().slowRequestsCut(), 1);
}

// A stop while kept-alive connections send their next request: every request the server
// read is answered; a connection ends without a reply only when its request was not read.
TEST_F(AttackTest, ADrainAnswersEveryRequestItRead) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        if (!m_server) startServer();
        std::vector<std::unique_ptr<RawConnection>> connections;
        for (int i = 0; i < 8; ++i) {
            connections.push_back(std::make_unique<RawConnection>(m_server->port()));
            ASSERT_TRUE(connections.back()->send("GET /health HTTP/1.1\r\nHost: a\r\n\r\n"));
            ASSERT_NE(connections.back()->readReplies(1, 5000).find("200"), std::string::npos);
        }
        std::thread sender([&] {
            for (auto& c : connections)
                c->send("GET /pig/userscoretop.json HTTP/1.1\r\nHost: a\r\n\r\n");
        });
        m_server->stop();
        sender.join();
        EXPECT_EQ(m_server->watch().requestsCutByStop(), 0);
        for (auto& c : connections) {
            const std::string got = c->readReplies(1, 2000);
            EXPECT_TRUE(got.empty() || got.find("HTTP/1.1 200") == 0) << got;
        }
        stopServer();
    }
}

// What reaches the log from outside: an ESC byte in the path is written escaped, and one
// address hammering at its connection limit makes a summary, not a line per connection.
TEST(ServerLogTest, ControlBytesAreEscapedAndRepeatsSummarised) {
    if (onPostgres()) GTEST_SKIP() << "the same with either backend: run with SQLite only";
    const auto dir =
        std::filesystem::temp_directory_path() / ("hoofserver-log-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string log = (dir / "log.txt").string();
    int port = 0;
    const pid_t pid =
        startExecutable({"--listen", "127.0.0.1:0", "--db", (dir / "log.db").string(), "--data-dir",
                         testDataDir() + "/server", "--pwhash-ops", "min", "--pwhash-mem", "min",
                         "--per-address-connections", "2"},
                        log, &port);
    ASSERT_GT(port, 0) << readFile(log);
    {
        RawConnection raw(port);
        ASSERT_TRUE(raw.send("GET /\x1b[2J\x1b[31mred HTTP/1.1\r\nHost: a\r\n\r\n"));
        EXPECT_EQ(raw.readReplies(1, 5000).rfind("HTTP/1.1 404", 0), 0u);
    }
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 200; ++i)
        held.push_back(std::make_unique<RawConnection>(port, "127.0.0.77"));
    for (int i = 2; i < 200; ++i)
        EXPECT_TRUE(!held[i]->connected() || held[i]->closedWithin(5000)) << i;
    held.clear();
    kill(pid, SIGTERM);
    EXPECT_EQ(exitCode(pid), 0);
    const std::string text = readFile(log);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_NE(text.find("/\\x1b[2J\\x1b[31mred"), std::string::npos) << text;
    int limitLines = 0;
    for (std::size_t at = text.find("limit"); at != std::string::npos;
         at = text.find("limit", at + 1))
        ++limitLines;
    EXPECT_GE(limitLines, 1) << text;
    EXPECT_LE(limitLines, 3) << text;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace servertest
