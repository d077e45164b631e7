// The browser backends of the engine as node runs them: the credential store keeps its
// secrets in memory and writes no file; the HTTP client without a fetch fails each request
// with a clear text, delivered in the order sent by dispatchPending, never inside send().

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/CredentialStore.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"

namespace fs = std::filesystem;

// The writable path points at an empty directory before the store is first used here, so a secret
// that did reach the disk through that path would show up in the check below.
TEST(WebCredentialStoreTest, SecretsStayInMemoryAndNoFileIsWritten) {
    const fs::path dir = fs::temp_directory_path() / "hoof-web-credentials";
    // Files left by a run that was cut short would make the emptiness check fail, so the directory
    // is cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::FileUtils::getInstance().setWritablePath(dir.string());
    auto& store = engine::CredentialStore::getInstance();
    EXPECT_TRUE(store.set("PlayerPsw", "s3cret"));
    EXPECT_EQ(store.get("PlayerPsw").value_or(""), "s3cret");
    // A name with a space in it is refused, and set() reports that by returning false.
    EXPECT_FALSE(store.set("bad name", "x"));
    // The check stands before remove(), which could otherwise delete a written file before it was
    // noticed.
    EXPECT_TRUE(fs::is_empty(dir)) << "something was written to " << dir;
    EXPECT_TRUE(store.remove("PlayerPsw"));
    EXPECT_FALSE(store.get("PlayerPsw").has_value());
    fs::remove_all(dir);
}

TEST(WebHttpClientTest, WithoutFetchEveryRequestFailsInOrderAtDispatch) {
    auto& client = engine::HttpClient::getInstance();
    std::vector<std::string> delivered;
    for (const char* tag : {"first", "second", "ftp"}) {
        engine::HttpRequest request;
        // The two http requests fail for want of a fetch, the third for its scheme, so both kinds
        // of error pass through one queue.
        request.url = std::string(tag) == "ftp" ? "ftp://127.0.0.1/" : "http://127.0.0.1:9/x";
        request.tag = tag;
        // The callback holds `delivered` by reference, which is sound because dispatchPending()
        // runs it before this test returns.
        request.callback = [&](const engine::HttpResponse& reply) {
            EXPECT_FALSE(reply.succeed);
            EXPECT_EQ(reply.responseCode, 0);
            EXPECT_FALSE(reply.errorBuffer.empty());
            delivered.push_back(reply.tag + ": " + reply.errorBuffer);
        };
        client.send(std::move(request));
    }
    EXPECT_TRUE(delivered.empty()) << "a callback ran inside send()";
    EXPECT_EQ(client.inFlight(), 3u);
    engine::HttpClient::dispatchPending();
    ASSERT_EQ(delivered.size(), 3u);
    // rfind(text, 0) can match at position 0 only, so a result of 0 means that the string starts
    // with the text.
    EXPECT_EQ(delivered[0].rfind("first: HTTP client could not start", 0), 0u) << delivered[0];
    EXPECT_EQ(delivered[1].rfind("second: ", 0), 0u);
    EXPECT_EQ(delivered[2], "ftp: Protocol not supported (only http and https)");
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST(WebHttpClientTest, ShutdownDropsWhatWasNotDelivered) {
    auto& client = engine::HttpClient::getInstance();
    bool ran = false;
    engine::HttpRequest request;
    request.url = "http://127.0.0.1:9/x";
    request.callback = [&](const engine::HttpResponse&) { ran = true; };
    client.send(std::move(request));
    client.shutdown();
    // Dispatching after the shutdown is what proves the drop: a reply still queued would set `ran`
    // here.
    engine::HttpClient::dispatchPending();
    EXPECT_FALSE(ran);
    EXPECT_EQ(client.inFlight(), 0u);
}
