// Registration, login, the daily gift, failed-login throttling and the session rule.

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

class AccountTest : public ServerTest {};

TEST_F(AccountTest, RegistrationRulesAndRefusals) {
    struct Case {
        const char* phone;
        const char* name;
        const char* password;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {"13800000001", "四个汉字", "123456", nullptr},       // 12 bytes, 6-byte password
        {"13800000002", "abcdefghijkl", "secret1", nullptr},  // 12 Latin letters
        {"23800000003", "tester", "secret1", "手机号输入有误，请重新输入"},   // starts with 2
        {"1380000000", "tester", "secret1", "手机号输入有误，请重新输入"},    // 10 digits
        {"138000000012", "tester", "secret1", "手机号输入有误，请重新输入"},  // 12 digits
        {"1380000000a", "tester", "secret1", "手机号输入有误，请重新输入"},
        {"13800000004", "", "secret1", "昵称输入有误，限制四个汉字"},
        {"13800000004", "五个汉字啊", "secret1", "昵称输入有误，限制四个汉字"},  // 15 bytes
        {"13800000004", "abcdefghijklm", "secret1", "昵称输入有误，限制四个汉字"},
        {"13800000004", "tester", "12345", "请输6位以上入密码"},
        {"13800000001", "again", "secret1", "该手机号已注册，请直接登录"},  // taken
    };
    Client c;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.phone) + " / " + k.name + " / " + k.password);
        const Reply r = registerUser(c, k.phone, k.name, k.password);
        EXPECT_EQ(r.status, 200);
        if (k.message) {
            EXPECT_EQ(r.code(), "0");
            EXPECT_EQ(r.message(), k.message);
        } else {
            EXPECT_EQ(r.body, R"({"code":"1","results":{}})");
        }
    }
    // The refused phone numbers created no account.
    EXPECT_EQ(login(c, "13800000004", "secret1").message(), "账号或密码错误");
}

TEST_F(AccountTest, LoginAnswersTheRecordAsStringsAndSetsASessionCookie) {
    Client c;
    ASSERT_EQ(registerUser(c, "13900000001", "小猪快跑", "secret1").code(), "1");
    const Reply r = login(c, "13900000001", "secret1");
    ASSERT_EQ(r.code(), "1") << r.body;
    const auto& results = r.json["results"];
    for (const char* key :
         {"id", "name", "curpoints", "gold", "score", "resurrection", "givegold"}) {
        ASSERT_TRUE(results.contains(key)) << key;
        EXPECT_TRUE(results[key].is_string()) << key;
    }
    EXPECT_EQ(r.result("name"), "小猪快跑");
    EXPECT_EQ(r.result("curpoints"), "1");
    EXPECT_EQ(r.result("gold"), "400");  // 300 for a new player plus the daily gift
    EXPECT_EQ(r.result("givegold"), "100");
    EXPECT_EQ(r.result("score"), "0");
    EXPECT_EQ(r.result("resurrection"), "0");

    EXPECT_NE(r.headers.find("HttpOnly"), std::string::npos);
    EXPECT_NE(r.headers.find("SameSite=Strict"), std::string::npos);
    EXPECT_NE(r.headers.find("Path=/"), std::string::npos);
    const std::string token = c.sessionCookie();
    EXPECT_GE(token.size(), 32u);  // at least 128 bits in hex
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

    // Every login opens a session of its own.
    Client other;
    ASSERT_EQ(login(other, "13900000001", "secret1").code(), "1");
    EXPECT_NE(other.sessionCookie(), token);
}

TEST_F(AccountTest, AnEmptyPasswordLogsInOnlyWithTheAccountsOwnValidSession) {
    Client owner;
    Client other;
    ASSERT_FALSE(newPlayer(owner, "13900000041").empty());
    ASSERT_FALSE(newPlayer(other, "13900000042").empty());
    const std::string before = owner.sessionCookie();
    Client nobody;
    Client forged;
    forged.setSessionCookie(std::string(64, 'a'));
    Client borrowed;  // another account's valid session
    borrowed.setSessionCookie(other.sessionCookie());
    for (Client* refused : {&nobody, &forged, &borrowed}) {
        EXPECT_EQ(login(*refused, "13900000041", "").message(), "账号或密码错误");
    }
    const Reply again = login(owner, "13900000041", "");
    ASSERT_EQ(again.code(), "1") << again.body;
    EXPECT_EQ(again.result("name"), "tester");
    EXPECT_NE(owner.sessionCookie(), before) << "a fresh session for the new login";
    EXPECT_EQ(login(owner, "13900000041", "").code(), "1") << "the fresh one serves next time";

    advance(std::int64_t{400} * 86400);  // every session has expired
    EXPECT_EQ(login(owner, "13900000041", "").message(), "账号或密码错误");
}

TEST_F(AccountTest, DailyGiftOnlyOnTheFirstLoginOfADay) {
    Client c;
    ASSERT_EQ(registerUser(c, "13900000002", "tester", "secret1").code(), "1");
    struct Step {
        std::int64_t advanceSeconds;
        const char* gift;
        const char* gold;
    };
    const Step steps[] = {{0, "100", "400"}, {3600, "0", "400"}, {86400, "100", "500"}};
    for (const Step& s : steps) {
        advance(s.advanceSeconds);
        const Reply r = login(c, "13900000002", "secret1");
        EXPECT_EQ(r.result("givegold"), s.gift);
        EXPECT_EQ(r.result("gold"), s.gold);
    }
}

TEST_F(AccountTest, UnknownPhoneAndWrongPasswordGetTheSameReply) {
    Client c;
    ASSERT_EQ(registerUser(c, "13900000003", "tester", "secret1").code(), "1");
    const Reply wrong = login(c, "13900000003", "secret2");
    const Reply unknown = login(c, "13900000009", "secret1");
    EXPECT_EQ(wrong.status, unknown.status);
    EXPECT_EQ(wrong.body, unknown.body);
    EXPECT_EQ(wrong.message(), "账号或密码错误");
    EXPECT_TRUE(c.sessionCookie().empty());
}

TEST_F(AccountTest, FailedLoginsAreThrottledPerAccountUntilTheWindowPasses) {
    Client c;
    ASSERT_EQ(registerUser(c, "13900000004", "tester", "secret1").code(), "1");
    ASSERT_EQ(registerUser(c, "13900000005", "tester", "secret1").code(), "1");
    for (int i = 0; i < m_settings.loginFailLimitAccount; ++i) {
        EXPECT_EQ(login(c, "13900000004", "guess" + std::to_string(i)).message(), "账号或密码错误");
    }
    // Even the right password is refused now, with the same text for a known account.
    EXPECT_EQ(login(c, "13900000004", "secret1").message(), "登录失败次数过多，请稍后再试");
    // Another account from the same address is not held up by the first one.
    EXPECT_EQ(login(c, "13900000005", "secret1").code(), "1");
    advance(m_settings.loginFailWindowSeconds + 1);
    EXPECT_EQ(login(c, "13900000004", "secret1").code(), "1");
}

class AddressThrottleTest : public ServerTest {
    void adjust(hoofserver::ServerSettings& s) override { s.loginFailLimitAddress = 3; }
};

TEST_F(AddressThrottleTest, FailedLoginsAreThrottledPerAddressAcrossAccounts) {
    Client c;
    ASSERT_EQ(registerUser(c, "13900000006", "tester", "secret1").code(), "1");
    for (const char* phone : {"13900000011", "13900000012", "13900000013"}) {
        EXPECT_EQ(login(c, phone, "secret1").message(), "账号或密码错误");
    }
    EXPECT_EQ(login(c, "13900000006", "secret1").message(), "登录失败次数过多，请稍后再试");
}

// Parallel guesses at one account: each attempt counts from the moment it is let through,
// so a burst cannot slip more guesses past the limit than one at a time could.
class ParallelThrottleTest : public ServerTest {
    void adjust(hoofserver::ServerSettings& s) override {
        s.loginFailLimitAccount = 2;
        s.threads = 8;
        s.maxConcurrentHashes = 8;
        s.pwhashOps = 3;  // a few milliseconds per hash: the guesses overlap
        s.pwhashMem = 8u << 20;
    }
};

TEST_F(ParallelThrottleTest, ABurstOfGuessesGetsNoMoreTriesThanTheLimit) {
    Client c;
    ASSERT_EQ(registerUser(c, "13900000008", "tester", "secret1").code(), "1");
    constexpr int kGuesses = 8;
    std::vector<std::string> messages(kGuesses);
    std::vector<std::thread> threads;
    for (int i = 0; i < kGuesses; ++i) {
        threads.emplace_back([&, i] {
            Client device;
            messages[i] = login(device, "13900000008", "guess" + std::to_string(i)).message();
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "账号或密码错误"),
              m_settings.loginFailLimitAccount);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "登录失败次数过多，请稍后再试"),
              kGuesses - m_settings.loginFailLimitAccount);
    // The right password waits for the window like any other attempt, then passes.
    EXPECT_EQ(login(c, "13900000008", "secret1").message(), "登录失败次数过多，请稍后再试");
    advance(m_settings.loginFailWindowSeconds + 1);
    EXPECT_EQ(login(c, "13900000008", "secret1").code(), "1");
}

TEST_F(AccountTest, MetacharactersAndChineseArriveByteForByte) {
    // Quotes and SQL comment marks in the nickname, every form metacharacter in the
    // password: all stored and compared as the player typed them.
    const std::string name = "x');--\"中";
    const std::string password = "a&b=c+d %25 中文' OR '1'='1";
    Client c;
    ASSERT_EQ(registerUser(c, "13900000007", name, password).code(), "1");
    EXPECT_EQ(login(c, "13900000007", password).result("name"), name);
    // The same password sent without encoding is a different password.
    const Reply raw = c.post(url("/pig/login.json"), "acc=13900000007&psw=a%26b%3Dc+d");
    EXPECT_EQ(raw.message(), "账号或密码错误");
    EXPECT_EQ(login(c, "1' OR '1'='1", "x' OR '1'='1").message(), "账号或密码错误");
    const Reply board = c.get(url("/pig/userscoretop.json?pages=1&pagesize=30"));
    ASSERT_EQ(board.code(), "1");
    ASSERT_EQ(board.json["results"].size(), 1u);
    EXPECT_EQ(board.json["results"][0]["username"], name);
}

TEST_F(AccountTest, RequestsNamingAUserNeedThatUsersSession) {
    Client alice;
    Client bob;
    const std::string aliceId = newPlayer(alice, "13900000021", "alice");
    const std::string bobId = newPlayer(bob, "13900000022", "bob");
    ASSERT_FALSE(aliceId.empty());
    const std::string appkey = md5Hex(aliceId + "-500-10-1-Hc8pG2bQ");
    const std::string device = "&imsi=1&imei=2&channelid=1115&channelname=x";
    struct Endpoint {
        const char* name;
        bool post;
        std::string target;
        std::string body;
    };
    const Endpoint endpoints[] = {
        {"score", false,
         "/pig/score.json?userid=" + aliceId + "&gold=500&score=10&curpoints=1&appkey=" + appkey,
         ""},
        {"proplist", false, "/pig/proplist.json?userid=" + aliceId, ""},
        {"propupgrade", false, "/pig/propupgrade.json?userid=" + aliceId + "&number=1001", ""},
        {"changelog", true, "/pig/changelog.json",
         "userid=" + aliceId + "&score=0&gold=300&curpoints=1&version=100" + device},
        {"loginlog", true, "/pig/loginlog.json", "userid=" + aliceId + device},
    };
    auto call = [&](Client& c, const Endpoint& e) {
        return e.post ? c.post(url(e.target), e.body) : c.get(url(e.target));
    };
    Client nobody;
    Client forged;
    forged.setSessionCookie(std::string(64, 'a'));
    for (const Endpoint& e : endpoints) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(call(nobody, e).message(), "登录已失效，请重新登录");
        EXPECT_EQ(call(forged, e).message(), "登录已失效，请重新登录");
        EXPECT_EQ(call(bob, e).message(), "登录已失效，请重新登录");  // another user's session
        EXPECT_EQ(call(alice, e).code(), "1") << call(alice, e).body;
    }
    // Bob borrowing Alice's cookie value is Alice to the server: the cookie is the login.
    Client thief;
    thief.setSessionCookie(alice.sessionCookie());
    EXPECT_EQ(thief.get(url("/pig/proplist.json?userid=" + aliceId)).code(), "1");
    EXPECT_EQ(thief.get(url("/pig/proplist.json?userid=" + bobId)).code(), "0");

    // A guest's change log and login log (userid "0") need no session.
    EXPECT_EQ(nobody
                  .post(url("/pig/changelog.json"),
                        "userid=0&score=0&gold=300&curpoints=1&version=100" + device)
                  .code(),
              "1");
    EXPECT_EQ(nobody.post(url("/pig/loginlog.json"), "userid=0" + device).code(), "1");
    // Device texts with SQL metacharacters and Chinese are stored as texts, nothing more.
    const std::string odd = "&imsi=" + enc("1'; DROP TABLE accounts;--") +
                            "&imei=" + enc("\"中\" OR 1=1") +
                            "&channelid=1115&channelname=" + enc("墨川网盟");
    EXPECT_EQ(nobody.post(url("/pig/loginlog.json"), "userid=0" + odd).code(), "1");
    EXPECT_EQ(nobody
                  .post(url("/pig/changelog.json"),
                        "userid=0&score=-1&gold=300&curpoints=1&version=100" + device)
                  .message(),
              "数据有误，请重新提交");
    EXPECT_EQ(login(alice, "13900000021", "secret1").code(), "1");
    // ...but a guest has no score or props on the server.
    EXPECT_EQ(nobody.get(url("/pig/proplist.json?userid=0")).code(), "0");
}

TEST_F(AccountTest, SessionsExpire) {
    Client c;
    const std::string id = newPlayer(c, "13900000031");
    // An upload checks its session inside its own write: a signed, valid one is refused
    // once the session has expired.
    auto upload = [&](const std::string& score) {
        const std::string appkey = md5Hex(id + "-300-" + score + "-1-Hc8pG2bQ");
        return c.get(url("/pig/score.json?userid=" + id + "&gold=300&score=" + score +
                         "&curpoints=1&appkey=" + appkey));
    };
    EXPECT_EQ(c.get(url("/pig/proplist.json?userid=" + id)).code(), "1");
    EXPECT_EQ(upload("10").code(), "1");
    advance(std::int64_t{m_settings.sessionDays} * 86400 + 1);
    EXPECT_EQ(c.get(url("/pig/proplist.json?userid=" + id)).message(), "登录已失效，请重新登录");
    EXPECT_EQ(upload("20").message(), "登录已失效，请重新登录");
}

}  // namespace
}  // namespace servertest
