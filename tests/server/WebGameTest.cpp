// The web build of the game served at /play/: types, caching, precompressed siblings, the
// security headers, HEAD, revalidation, and every way out of the web build's directory.

#include <filesystem>
#include <fstream>

#include "ServerFixture.h"
#include "StaticFiles.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using hoofserver::StaticFiles;

// Checks what the server answers under /play/ against a small web root written to disk for each
// test. write() creates files along with their parent directories, adjust() builds the tree with
// it and hands the path to the settings, and the tests compare replies with the known contents.
// Paths that try to leave the tree are sent over a raw connection, since they must arrive
// unaltered. Two tests do without that tree: one starts a second server with no web root, the
// other calls the StaticFiles helpers directly.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class WebGameTest : public ServerTest {
protected:
    // Builds the whole tree under m_dir, which must therefore be set before this runs, and only
    // then passes its path on as the web root.
    void adjust(hoofserver::ServerSettings& s) override {
        m_web = m_dir / "web";
        for (const char* name : {"index.html", "game.3f9a21c07b.wasm", "game.3f9a21c07b.js",
                                 "game.data", "manifest.webmanifest", "icon.png", "sw.js",
                                 "style.css", "font.0a1b2c3d.woff2", "plain.js"}) {
            // Each body repeats the file's own name, so a reply that came from the wrong file
            // shows in the comparison.
            write(m_web / name, std::string("content of ") + name);
        }
        // The siblings hold plain words instead of compressed data: the body alone tells which
        // variant was sent, and the client has to hand it over undecoded.
        write(m_web / "plain.js.br", "brotli bytes");
        write(m_web / "plain.js.gz", "gzip bytes");
        write(m_web / "sub" / "inner.txt", "inner");
        // Lies one level above the web root, exactly where "/play/../secret.txt" would lead. Its
        // text is the marker the path test searches for in replies.
        write(m_dir / "secret.txt", "TOPSECRET");
        // Links to the parent of the web root, so link-out/secret.txt names a file that exists and
        // can be read. A check of the path's spelling alone would let it through.
        fs::create_directory_symlink(m_dir, m_web / "link-out");
        fs::create_symlink(m_dir / "secret.txt", m_web / "leak.txt");
        fs::create_symlink(m_web / "icon.png", m_web / "alias.png");  // stays inside
        s.webRoot = m_web.string();
    }
    // Set in adjust() and kept so that a test can rewrite a file while the server is running.
    fs::path m_web;
};

TEST_F(WebGameTest, FilesComeWithTheirTypeCachingAndSecurityHeaders) {
    struct Case {
        const char* path;
        const char* type;
        const char* cache;
    };
    // "no-cache" lets a client store the file but makes it ask again before each reuse, which
    // suits names that stay the same when the content changes.
    const char* const kFresh = "no-cache";
    // 31536000 seconds is 365 days. Only the names with a hash segment expect it, as changed
    // content is meant to get a new name there.
    const char* const kYear = "public, max-age=31536000, immutable";
    const Case cases[] = {
        {"index.html", "text/html; charset=utf-8", kFresh},
        {"game.3f9a21c07b.wasm", "application/wasm", kYear},
        {"game.3f9a21c07b.js", "text/javascript", kYear},
        {"game.data", "application/octet-stream", kFresh},
        {"manifest.webmanifest", "application/manifest+json", kFresh},
        {"icon.png", "image/png", kFresh},
        {"alias.png", "image/png", kFresh},
        {"sw.js", "text/javascript", kFresh},
        {"style.css", "text/css; charset=utf-8", kFresh},
        {"font.0a1b2c3d.woff2", "font/woff2", kYear},
        {"sub/inner.txt", "text/plain; charset=utf-8", kFresh},
    };
    Client c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        const Reply r = c.get(url(std::string("/play/") + k.path));
        EXPECT_EQ(r.status, 200);
        const std::string name = fs::path(k.path).filename().string();
        // Two files differ from the pattern: alias.png is a link and yields the content of its
        // target, and inner.txt was written with a text of its own.
        EXPECT_EQ(r.body, name == "alias.png"   ? "content of icon.png"
                          : name == "inner.txt" ? "inner"
                                                : "content of " + name);
        EXPECT_EQ(r.header("Content-Type"), k.type);
        EXPECT_EQ(r.header("Cache-Control"), k.cache);
        EXPECT_EQ(r.header("Content-Security-Policy"), StaticFiles::kContentSecurityPolicy);
        EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
        EXPECT_FALSE(r.header("ETag").empty());
        EXPECT_FALSE(r.header("Last-Modified").empty());
    }
    // The directory's own address redirects, "/play/" is the page.
    const Reply bare = c.get(url("/play"));
    // The client reports the redirect itself. The slash matters to the page: from "/play" a
    // relative "game.data" would resolve to "/game.data", from "/play/" to "/play/game.data".
    EXPECT_EQ(bare.status, 301);
    EXPECT_EQ(bare.header("Location"), "/play/");
    EXPECT_EQ(c.get(url("/play/")).body, "content of index.html");
    // The page's policy allows its own scripts and WebAssembly, nothing inline or foreign.
    const std::string policy = StaticFiles::kContentSecurityPolicy;
    // The closing semicolon is part of the searched text, so the test also fails when another
    // source is appended to the directive.
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval';"), std::string::npos);
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
}

TEST_F(WebGameTest, APrecompressedSiblingIsSentWhenTheClientTakesIt) {
    struct Case {
        const char* acceptEncoding;  // nullptr: no header
        const char* body;
        const char* encoding;
    };
    // Brotli wins whenever it is accepted, even when listed last. A weight of zero rules a coding
    // out: "br;q=0, gzip;q=0.5" leaves gzip, and with both at zero the plain file is sent.
    // "BR;Q=0, *" shows that case does not matter and that the star stands for the codings not
    // named, here gzip.
    const Case cases[] = {
        {nullptr, "content of plain.js", ""},
        {"br", "brotli bytes", "br"},
        {"gzip, deflate", "gzip bytes", "gzip"},
        {"gzip, deflate, br", "brotli bytes", "br"},
        {"br;q=0, gzip;q=0.5", "gzip bytes", "gzip"},
        {"br;q=0, gzip;q=0", "content of plain.js", ""},
        {"*", "brotli bytes", "br"},
        {"BR;Q=0, *", "gzip bytes", "gzip"},
        {"identity", "content of plain.js", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.acceptEncoding ? k.acceptEncoding : "(none)");
        // A new client for each case keeps one case's header out of the next request.
        Client c;
        // libcurl sends no Accept-Encoding of its own unless asked to.
        if (k.acceptEncoding) c.addHeader(std::string("Accept-Encoding: ") + k.acceptEncoding);
        const Reply r = c.get(url("/play/plain.js"));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, k.body);
        EXPECT_EQ(r.header("Content-Encoding"), k.encoding);
        EXPECT_EQ(r.header("Content-Type"), "text/javascript");
        // Expected on the uncompressed reply too. Without it a shared cache could store one
        // variant and give it to a client that cannot decode it.
        EXPECT_EQ(r.header("Vary"), "Accept-Encoding");
    }
}

TEST_F(WebGameTest, HeadAndRevalidationSendNoBody) {
    Client c;
    const Reply head = c.head(url("/play/game.data"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    // HEAD must announce the length a GET would send, here 20 bytes, though no body follows.
    EXPECT_EQ(head.header("Content-Length"),
              std::to_string(std::string("content of game.data").size()));
    EXPECT_EQ(head.header("Content-Type"), "application/octet-stream");

    const Reply first = c.get(url("/play/index.html"));
    const std::string etag = first.header("ETag");
    // The cases below are built from this tag, so an empty one would make them meaningless.
    ASSERT_FALSE(etag.empty());
    struct Case {
        std::string header;
        long status;
    };
    // One matching tag in a list is enough for 304. A date equal to the file's own counts as
    // unchanged, while 1970 is older than the file and brings the full page.
    const Case cases[] = {
        {"If-None-Match: " + etag, 304},
        {"If-None-Match: \"other\", " + etag, 304},
        {"If-None-Match: \"other\"", 200},
        {"If-Modified-Since: " + first.header("Last-Modified"), 304},
        {"If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT", 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.header);
        Client again;
        again.addHeader(k.header);
        const Reply r = again.get(url("/play/index.html"));
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.body.empty(), k.status == 304);
        EXPECT_EQ(r.header("ETag"), etag);
    }
    // A changed file has another tag.
    write(m_web / "index.html", "a new page, longer than the old one");
    // The new text has 35 bytes against 21 before, so the difference does not rest on the
    // modification time alone.
    EXPECT_NE(c.get(url("/play/index.html")).header("ETag"), etag);
}

TEST_F(WebGameTest, NoPathLeadsOutOfTheWebBuildAndNoDirectoryIsListed) {
    struct Case {
        const char* target;  // sent as it stands
        int status;
    };
    // %2e is a dot, %2f a slash and %5c a backslash. A well-formed path that leads outside, names
    // a directory or matches no file gets 404, just like a missing file, so the reply does not
    // tell them apart. Broken escapes (%zz, %2) and an encoded zero byte are refused with 400.
    const Case cases[] = {
        {"/play/../secret.txt", 404},
        {"/play/%2e%2e/secret.txt", 404},
        {"/play/%2E%2E%2Fsecret.txt", 404},
        {"/play/sub/..%2f..%2fsecret.txt", 404},
        {"/play/sub/%2e%2e/%2e%2e/secret.txt", 404},
        {"/play/link-out/secret.txt", 404},
        {"/play/leak.txt", 404},
        {"/play/./index.html", 404},
        {"/play/.hidden", 404},
        {"/play//etc/passwd", 404},
        {"/play/sub/", 404},
        {"/play/sub", 404},
        {"/play/sub%5c..%5c..%5csecret.txt", 404},
        {"/play/index.html%00.png", 400},
        {"/play/%zz", 400},
        {"/play/%2", 400},
        {"/play/nothing.js", 404},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        // libcurl removes "/../" from a URL before sending it, so the request is written by hand.
        RawConnection raw(m_server->port());
        ASSERT_TRUE(
            raw.send(std::string("GET ") + k.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string reply = raw.readReplies(1, 5000);
        // rfind with position 0 can match only at the start, which makes this a prefix test on the
        // status line.
        EXPECT_EQ(reply.rfind("HTTP/1.1 " + std::to_string(k.status), 0), 0u) << reply;
        EXPECT_EQ(reply.find("TOPSECRET"), std::string::npos);
        EXPECT_EQ(reply.find("inner.txt"), std::string::npos);  // no listing
    }
    // Only GET and HEAD; a body ends the connection.
    RawConnection post(m_server->port());
    ASSERT_TRUE(
        post.send("POST /play/index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Content-Length: 5\r\n\r\nhello"));
    const std::string refused = post.readReplies(1, 5000);
    EXPECT_EQ(refused.rfind("HTTP/1.1 405", 0), 0u) << refused;
    EXPECT_NE(refused.find("Allow: GET, HEAD"), std::string::npos) << refused;
    // Closing matters because the five body bytes could otherwise be read as the start of the next
    // request.
    EXPECT_TRUE(post.closedWithin(5000));
}

TEST_F(WebGameTest, WithoutAWebBuildPlayAnswers404AndTheRestWorks) {
    // A copy of the running server's settings with only the web root emptied. The port is asked of
    // the second server once it has started.
    hoofserver::ServerSettings settings = m_settings;
    settings.webRoot.clear();
    hoofserver::HttpServer bare(settings);
    std::string error;
    ASSERT_TRUE(bare.start(&error)) << error;
    Client c;
    const std::string base = "http://127.0.0.1:" + std::to_string(bare.port());
    EXPECT_EQ(c.get(base + "/play/").status, 404);
    EXPECT_EQ(c.get(base + "/play/index.html").status, 404);
    EXPECT_EQ(c.get(base + "/health").status, 200);
}

TEST(StaticFilesTest, NamesTypesAndTheDefaultRoot) {
    struct Hash {
        const char* name;
        bool hashed;
    };
    // The hash has to be a segment between two dots, with hex digits in either case. Eight digits
    // pass; seven, a "g" among them, or a hash at the very start of the name do not.
    for (const Hash& k : {Hash{"game.3f9a21c0.wasm", true}, Hash{"game.3F9A21C0AB.js", true},
                          Hash{"game.3f9a21c.wasm", false}, Hash{"game.wasm", false},
                          Hash{"3f9a21c07b.wasm", false}, Hash{"game.3f9a21cg.js", false},
                          Hash{"a.b.12345678.css", true}}) {
        EXPECT_EQ(StaticFiles::carriesContentHash(k.name), k.hashed) << k.name;
    }
    // This manifest is recognised by its full name; by its extension alone it would get the type
    // of levels.json.
    EXPECT_STREQ(StaticFiles::contentType("manifest.json"), "application/manifest+json");
    EXPECT_STREQ(StaticFiles::contentType("levels.json"), "application/json");
    EXPECT_STREQ(StaticFiles::contentType("README"), "application/octet-stream");
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("hoof-webroot-" + std::to_string(getpid()));
    fs::create_directories(dir / "second");
    write(dir / "file", "x");
    // The first candidate that is a directory wins: "missing" does not exist and "file" is a plain
    // file, so both are passed over. With no match the result is empty.
    EXPECT_EQ(StaticFiles::findRoot(
                  {(dir / "missing").string(), (dir / "file").string(), (dir / "second").string()}),
              (dir / "second").string());
    EXPECT_EQ(StaticFiles::findRoot({(dir / "missing").string()}), "");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace servertest
