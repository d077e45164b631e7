// The one cookie HttpClient keeps across runs (keepCookie): stored in the credential store
// when a reply sets it, replaced by a new one, forgotten when the server ends it, sent
// again by a restarted client, while every other cookie stays in memory; a stored entry
// that is no cookie is ignored with a log line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "ScriptedHttpServer.h"
#include "ServicesTestUtil.h"
#include "engine/CredentialStore.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"

using engine::CredentialStore;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedReply;

namespace {

constexpr const char* kCookie = "dev";
constexpr const char* kCredential = "DeviceToken";

class HttpKeptCookieTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().setWritablePath(m_dir.path());
        restart();
    }
    void TearDown() override {
        client.shutdown();
        engine::FileUtils::getInstance().reset();
    }

    // The game ends and starts again: a fresh cookie engine that keeps the cookie.
    void restart() {
        client.shutdown();
        client.keepCookie(kCookie, kCredential);
    }
    // Sends a GET of `path` and runs frames until its reply has been delivered.
    void get(const std::string& path) {
        bool answered = false;
        HttpRequest request;
        request.url = server.baseUrl() + path;
        request.callback = [&](const HttpResponse&) { answered = true; };
        client.send(std::move(request));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            HttpClient::dispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(answered) << path;
    }
    std::string stored() const {
        return CredentialStore::getInstance().get(kCredential).value_or("(none)");
    }
    std::string lastCookie(const char* name) const { return server.requests().back().cookie(name); }

    servicestest::TempDir m_dir;
    ScriptedHttpServer server;
    HttpClient& client = HttpClient::getInstance();
};

TEST_F(HttpKeptCookieTest, TheKeptCookieOutlivesARestartAndFollowsTheServer) {
    servicestest::LogCapture log;
    server.enqueueReply(
        ScriptedReply::ok("{}")
            .header("Set-Cookie", "sid=session1; Path=/; HttpOnly")
            .header("Set-Cookie", "dev=token1; Path=/login; Max-Age=86400; HttpOnly"));
    get("/login");
    // Stored before the reply is delivered, with its domain, path and expiry, owner-only.
    const std::string line = stored();
    EXPECT_NE(line.find("127.0.0.1\tFALSE\t/login\tFALSE\t"), std::string::npos) << line;
    EXPECT_NE(line.find("\tdev\ttoken1\n"), std::string::npos) << line;
    EXPECT_EQ(line.find("session1"), std::string::npos) << "the session stays in memory";
    struct stat info {};
    ASSERT_EQ(::stat(CredentialStore::path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    restart();
    get("/login");
    EXPECT_EQ(lastCookie("dev"), "token1") << "sent again after the restart";
    EXPECT_EQ(lastCookie("sid"), "");
    get("/score");
    EXPECT_EQ(lastCookie("dev"), "") << "only where its path says";

    // A new one replaces it, and one the server ends is forgotten.
    server.enqueueReply(
        ScriptedReply::ok("{}").header("Set-Cookie", "dev=token2; Path=/login; Max-Age=86400"));
    get("/login");
    EXPECT_NE(stored().find("\tdev\ttoken2\n"), std::string::npos);
    EXPECT_EQ(stored().find("token1"), std::string::npos);
    server.enqueueReply(
        ScriptedReply::ok("{}").header("Set-Cookie", "dev=gone; Path=/login; Max-Age=0"));
    get("/login");
    EXPECT_EQ(stored(), "(none)");
    restart();
    get("/login");
    EXPECT_EQ(lastCookie("dev"), "");
    for (const std::string& logged : log.lines())
        EXPECT_EQ(logged.find("token"), std::string::npos) << logged;
}

TEST_F(HttpKeptCookieTest, AStoredEntryThatIsNoCookieIsIgnoredAndLogged) {
    const std::string bad[] = {
        "token-without-fields",
        "127.0.0.1\tFALSE\t/login\tFALSE\t0\tother\tsecretvalue\n",  // another cookie
        "127.0.0.1\tFALSE\t/login\tFALSE\t0\tdev\tsecret\x1bvalue\n",
        "127.0.0.1\tFALSE\t/login\tFALSE\t0\tdev\tsecretvalue\textra\n",
    };
    for (const std::string& entry : bad) {
        servicestest::LogCapture log;
        ASSERT_TRUE(CredentialStore::getInstance().set(kCredential, entry));
        restart();
        get("/login");
        EXPECT_EQ(lastCookie("dev"), "") << entry;
        EXPECT_EQ(lastCookie("other"), "") << entry;
        EXPECT_EQ(log.countContaining("HttpClient: the stored cookie dev"), 1u) << entry;
        EXPECT_EQ(stored(), "(none)") << "forgotten once it was found useless";
        for (const std::string& logged : log.lines())
            EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
    }
    // A credential file that is no such file at all: refused by the store, nothing sent.
    servicestest::LogCapture log;
    servicestest::writeFile(CredentialStore::path(), "not a credential file");
    ::chmod(CredentialStore::path().c_str(), 0600);
    restart();
    get("/login");
    EXPECT_EQ(lastCookie("dev"), "");
    EXPECT_EQ(log.countContaining("is damaged"), 1u);
}

}  // namespace
