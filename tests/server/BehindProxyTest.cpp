// The attacks that were made through the shipped set-up (deploy/run-local.sh: PostgreSQL,
// two instances, HAProxy with deploy/haproxy.cfg) made again the same way: forged
// X-Forwarded-For lines, wrong passwords for one account from many addresses, and a body
// sent one byte at a time. Skipped where HAProxy or PostgreSQL is not installed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ServerFixture.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kThrottled = "登录失败次数过多，请稍后再试";
constexpr const char* kRefused = "账号或密码错误";
constexpr int kRequestSeconds = 2;

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size), 0);
    ::close(fd);
    return ntohs(a.sin_port);
}

class BehindProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (onPostgres()) return;  // one run is enough: the set-up has its own database
        if (std::system("command -v haproxy >/dev/null 2>&1") != 0) {
            s_skip = "HAProxy is not installed";
            return;
        }
        s_state =
            (fs::temp_directory_path() / ("hoof-deploy-" + std::to_string(getpid()))).string();
        s_port = freePort();
        const std::string root = testDataDir() + "/../..";
        const std::string command = "HOOF_STATE=" + s_state + " HOOF_BUILD=" + binDir() +
                                    "/.. HOOF_INSTANCES=2" +
                                    " HOOF_LB_BIND=127.0.0.1:" + std::to_string(s_port) +
                                    " HOOF_PG_PORT=" + std::to_string(freePort()) +
                                    " HOOF_LB_REQUEST_SECONDS=" + std::to_string(kRequestSeconds) +
                                    " HOOF_SERVER_ARGS='--pwhash-ops min --pwhash-mem min' bash " +
                                    root + "/deploy/run-local.sh start >" + s_state + ".log 2>&1";
        if (std::system(command.c_str()) != 0)
            s_skip = "run-local.sh: " + readFile(s_state + ".log");
    }
    static void TearDownTestSuite() {
        if (s_state.empty()) return;
        std::system(("HOOF_STATE=" + s_state + " bash " + testDataDir() +
                     "/../../deploy/run-local.sh stop >/dev/null 2>&1")
                        .c_str());
        std::error_code ignored;
        fs::remove(s_state + ".log", ignored);
    }
    void SetUp() override {
        if (onPostgres()) GTEST_SKIP() << "runs with the SQLite suite (the set-up has its own)";
        if (!s_skip.empty()) GTEST_SKIP() << s_skip;
    }
    static std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(s_port) + path;
    }
    static Reply login(Client& c, const std::string& phone, const std::string& password) {
        return c.post(url("/pig/login.json"), "acc=" + phone + "&psw=" + password);
    }
    static Reply enroll(Client& c, const std::string& phone) {
        return c.post(url("/pig/register.json"), "acc=" + phone + "&psw=secret1&name=p");
    }

    static inline std::string s_state;
    static inline std::string s_skip;
    static inline int s_port = 0;
};

// From one real address, 40 wrong logins each with another forged address: held at the
// address's limit as without the header; 6 wrong logins naming the victim's address lock
// only the sender.
TEST_F(BehindProxyTest, AClientsOwnForwardedForIsNotBelieved) {
    int letThrough = 0;
    for (int i = 0; i < 40; ++i) {
        Client c;
        c.setSourceAddress("127.0.0.40");
        c.addHeader("X-Forwarded-For: 198.51.100." + std::to_string(i));
        letThrough += login(c, "1380001" + std::to_string(1000 + i), "guess").message() == kRefused;
    }
    EXPECT_EQ(letThrough, 20);

    Client victim;
    victim.setSourceAddress("127.0.0.41");
    ASSERT_EQ(enroll(victim, "13800020001").code(), "1");
    Client liar;
    liar.setSourceAddress("127.0.0.42");
    liar.addHeader("X-Forwarded-For: 127.0.0.41");
    for (int i = 0; i < 6; ++i)
        login(liar, "13800020001", "guess");
    EXPECT_EQ(login(liar, "13800020001", "secret1").message(), kThrottled);
    EXPECT_EQ(login(victim, "13800020001", "secret1").code(), "1");
}

// 115 wrong passwords for one phone, 5 each from 23 addresses: the owner's device logs in
// from anywhere; the guesses let through over all addresses are the limit for unknown ones.
TEST_F(BehindProxyTest, StrangersOnManyAddressesCannotLockTheOwnerOut) {
    Client owner;
    owner.setSourceAddress("127.0.0.50");
    ASSERT_EQ(enroll(owner, "13800030001").code(), "1");
    ASSERT_EQ(login(owner, "13800030001", "secret1").code(), "1");
    int letThrough = 0;
    for (int a = 60; a < 60 + 23; ++a) {
        Client stranger;
        stranger.setSourceAddress("127.0.0." + std::to_string(a));
        for (int i = 0; i < 5; ++i)
            letThrough += login(stranger, "13800030001", "guess").message() == kRefused;
    }
    EXPECT_EQ(letThrough, 20);
    owner.setSourceAddress("127.0.0.90");  // the same device on another network
    EXPECT_EQ(login(owner, "13800030001", "secret1").code(), "1");
    Client stranger;
    stranger.setSourceAddress("127.0.0.91");
    EXPECT_EQ(login(stranger, "13800030001", "secret1").message(), kThrottled);
}

// A whole head with Content-Length 8000, then a body byte every 300 ms: HAProxy ends it at
// the request deadline, and no instance ever held a slot for it.
TEST_F(BehindProxyTest, ASlowBodyIsCutAtTheRequestDeadline) {
    RawConnection slow(s_port, "127.0.0.100");
    ASSERT_TRUE(
        slow.send("POST /pig/login.json HTTP/1.1\r\nHost: a\r\nContent-Length: 8000\r\n\r\n"));
    const auto start = std::chrono::steady_clock::now();
    bool cut = false;
    for (int i = 0; i < 60 && !cut; ++i) {
        slow.send("a");
        cut = slow.closedWithin(300);
    }
    EXPECT_TRUE(cut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kRequestSeconds + 4));
    Client other;
    EXPECT_EQ(other.get(url("/health")).status, 200);
}

}  // namespace
}  // namespace servertest
