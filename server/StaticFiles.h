#pragma once
// The web build of the game, served from one directory at /play/ (same origin as the game's
// API, so the page needs no cross-origin rules). GET and HEAD only; "/play" redirects to
// "/play/", a path ending in "/" means its index.html. Every path is decoded once and
// must stay inside the directory: "." and ".." segments, hidden names, NUL bytes and
// symbolic links that lead out are refused, and a directory is never listed.
//
// Files are sent from their descriptor (sendfile), not read whole per request. A file name
// carrying a content hash ("game.3f9a21c0.wasm") is cached for a year as immutable,
// anything else is revalidated every time (ETag / Last-Modified, 304). A precompressed
// sibling ("X.br", "X.gz") is sent when the request's Accept-Encoding takes it. Every reply
// carries a Content-Security-Policy allowing what the page needs and no more.
//
// Owned by the HttpServer; answer() runs on any worker thread at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MHD_Connection;

namespace hoofserver {

class StaticFiles {
public:
    static constexpr const char* kPrefix = "/play";
    static constexpr const char* kContentSecurityPolicy =
        "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
        "img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; "
        "manifest-src 'self'; font-src 'self'; base-uri 'none'; form-action 'none'; "
        "frame-ancestors 'none'";

    // `root` empty: /play/ answers 404.
    explicit StaticFiles(std::string root);

    // True for "/play" and everything below "/play/".
    static bool serves(std::string_view path);

    // The first of `candidates` that is a directory, or "" when none is.
    static std::string findRoot(const std::vector<std::string>& candidates);

    // Content type by file name ("index.html" -> "text/html; charset=utf-8").
    static const char* contentType(std::string_view name);
    // True for "name.<8 or more hex digits>.ext".
    static bool carriesContentHash(std::string_view name);
    // Whether an Accept-Encoding header value takes `coding` ("br", "gzip").
    static bool accepts(std::string_view acceptEncoding, std::string_view coding);

    const std::string& root() const { return m_root; }

    // Answers a request below kPrefix (`rawUri` as it came, still encoded). False when
    // libmicrohttpd fails.
    bool answer(MHD_Connection* connection, const std::string& method, const std::string& rawUri,
                const std::string& address, bool closeAfter) const;

private:
    struct Reply;
    Reply resolve(MHD_Connection* connection, const std::string& method,
                  const std::string& rawPath) const;
    Reply fileReply(MHD_Connection* connection, const std::string& real,
                    const std::string& name) const;

    std::string m_root;      // as given
    std::string m_realRoot;  // with every link resolved, for the inside check
};

}  // namespace hoofserver
