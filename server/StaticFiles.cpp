/*
 * Answers GET and HEAD requests for the web build under kPrefix from one directory on disk.
 * answer() cuts off the query and passes the path to resolve(), which maps it to a file that must
 * lie inside m_realRoot; fileReply() then opens that file or a precompressed sibling and decides
 * on caching and 304. The outcome travels back as a Reply, which answer() turns into one
 * libmicrohttpd response. An open descriptor travels inside the Reply without a destructor to
 * close it, so each step that drops the file has to close it by hand.
 */
#include "StaticFiles.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "LogText.h"

namespace hoofserver {
namespace {

// One year in seconds (365 * 86400). Only names with a content hash get it, since a client may not
// ask again for that long.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";

struct TypeOf {
    // With the leading dot, because contentType() compares it with the end of the name: ".js" must
    // not match "app.mjs".
    const char* extension;
    const char* type;
};

// By extension; the manifest has a type of its own.
constexpr TypeOf kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".webmanifest", "application/manifest+json"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".css", "text/css; charset=utf-8"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
};

bool endsWith(std::string_view text, std::string_view tail) {
    // The size test comes first: with a longer tail the subtraction would wrap and substr would
    // throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The digit's value 0 to 15, or -1, which decodePath() takes as a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding of a path ("+" stays "+"); nullopt for a broken escape.
std::optional<std::string> decodePath(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        // An escape cut off by the end of the text gives -1 as well, so "%4" is refused without
        // reading past the end.
        const int high = i + 1 < raw.size() ? hexValue(raw[i + 1]) : -1;
        const int low = i + 2 < raw.size() ? hexValue(raw[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        // "%2e" gives 2 * 16 + 14 = 46, a dot. The result is not decoded again ("%252e" stays
        // "%2e"), and it may contain new slashes and dots, so path checks must run on the decoded
        // text.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// A relative path made only of plain names: no ".", "..", hidden or empty segment.
bool plainRelativePath(const std::string& path) {
    std::size_t start = 0;
    // With <= a trailing slash still yields a last, empty segment: for "a/" the second round
    // starts at 2, the size, and refuses it. An empty path is refused the same way.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment(path.data() + start, end - start);
        if (segment.empty() || segment[0] == '.' || segment.find('\\') != std::string::npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string httpDate(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

std::optional<std::time_t> parseHttpDate(const char* text) {
    std::tm utc{};
    const char* end = strptime(text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    // Text left over after the date makes it invalid; the caller then sends the full file.
    if (!end || *end != '\0') return std::nullopt;
    // timegm reads the fields as UTC; mktime would shift them by the local time zone.
    return timegm(&utc);
}

// True when one of the entity tags of an If-None-Match value is `etag` (weak tags compare
// as strong ones: a 304 only says "what you hold is current").
bool etagMatches(std::string_view list, const std::string& etag) {
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view item = list.substr(start, end - start);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (item.rfind("W/", 0) == 0) item.remove_prefix(2);
        if (item == "*" || item == etag) return true;
        start = end + 1;
    }
    return false;
}

// Null when the request has no such header.
const char* header(MHD_Connection* connection, const char* name) {
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

}  // namespace

struct StaticFiles::Reply {
    int status = 200;
    std::string text;  // the body of a reply without a file
    std::string location;
    // When 0 or above, the body is `size` bytes of this file; at -1 it is `text`.
    int fd = -1;
    std::uint64_t size = 0;
    const char* type = "text/plain; charset=utf-8";
    const char* encoding = nullptr;
    std::string etag;
    std::string lastModified;
    // Refusals and redirects keep this default; fileReply() replaces it for files.
    const char* cacheControl = "no-store";
    bool vary = false;
    const char* reason = nullptr;  // logged with a refusal
};

// Resolves the root once, links included, so that resolve() can compare real paths with it.
// m_realRoot stays empty when the root is unset or does not exist, and file requests then get 404.
StaticFiles::StaticFiles(std::string root) : m_root(std::move(root)) {
    if (m_root.empty()) return;
    char real[PATH_MAX];
    if (realpath(m_root.c_str(), real)) m_realRoot = real;
}

// The prefix alone or followed by a slash; a longer name that merely starts with the same letters
// does not count.
bool StaticFiles::serves(std::string_view path) {
    return path == kPrefix || path.rfind(std::string(kPrefix) + "/", 0) == 0;
}

// The first candidate that is a directory (stat follows links), or an empty string, which the
// constructor takes as no root.
std::string StaticFiles::findRoot(const std::vector<std::string>& candidates) {
    for (const std::string& dir : candidates) {
        struct stat info {};
        if (!dir.empty() && ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return dir;
    }
    return {};
}

const char* StaticFiles::contentType(std::string_view name) {
    // Must precede the table, where ".json" would match first.
    if (endsWith(name, "manifest.json")) return "application/manifest+json";
    for (const TypeOf& t : kTypes) {
        if (endsWith(name, t.extension)) return t.type;
    }
    return "application/octet-stream";
}

// True for a name whose last but one dotted part has at least 8 hex digits: in "app.0123abcd.js"
// the dots at 3 and 12 enclose "0123abcd". "app.min.js" fails, while eight plain decimal digits
// pass.
bool StaticFiles::carriesContentHash(std::string_view name) {
    const std::size_t last = name.rfind('.');
    // A dot at 0 has nothing before it, and last - 1 would wrap.
    if (last == std::string_view::npos || last == 0) return false;
    const std::size_t before = name.rfind('.', last - 1);
    if (before == std::string_view::npos) return false;
    const std::string_view hash = name.substr(before + 1, last - before - 1);
    return hash.size() >= 8 && std::all_of(hash.begin(), hash.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// Whether an Accept-Encoding value allows `coding`, which must be lower case because only the
// header is lowered. A coding's own entry beats "*" in either order: "gzip;q=0, *" refuses gzip
// but allows br.
bool StaticFiles::accepts(std::string_view acceptEncoding, std::string_view coding) {
    std::optional<bool> named;
    bool any = false;
    std::size_t start = 0;
    while (start < acceptEncoding.size()) {
        std::size_t end = acceptEncoding.find(',', start);
        if (end == std::string_view::npos) end = acceptEncoding.size();
        std::string item(acceptEncoding.substr(start, end - start));
        start = end + 1;
        std::transform(item.begin(), item.end(), item.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
        const std::size_t semicolon = item.find(';');
        const std::string token = item.substr(0, semicolon);
        double q = 1.0;
        // Without a q parameter right after the semicolon the weight stays 1.
        if (semicolon != std::string::npos && item.compare(semicolon + 1, 2, "q=") == 0) {
            q = std::strtod(item.c_str() + semicolon + 3, nullptr);
        }
        if (token == coding) named = q > 0;
        if (token == "*") any = q > 0;
    }
    return named.value_or(any);
}

// `real` must already be resolved and checked against the root; `name` is the requested file name,
// so the type and cache rule ignore the .br or .gz suffix. On 200 the Reply holds an open
// descriptor.
StaticFiles::Reply StaticFiles::fileReply(MHD_Connection* connection, const std::string& real,
                                          const std::string& name) const {
    Reply reply;
    reply.type = contentType(name);
    reply.cacheControl = carriesContentHash(name) ? kImmutable : "no-cache";
    reply.vary = true;
    const char* acceptEncoding = header(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING);
    struct Sibling {
        const char* coding;
        const char* suffix;
    };
    // The order is the server's preference: br wins whenever it is allowed, whatever the q values
    // say.
    for (const Sibling& s : {Sibling{"br", ".br"}, Sibling{"gzip", ".gz"}}) {
        if (!acceptEncoding || !accepts(acceptEncoding, s.coding)) continue;
        // The sibling lies in the same directory; a link there is not followed.
        const int fd = ::open((real + s.suffix).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        reply.fd = fd;
        reply.encoding = s.coding;
        break;
    }
    if (reply.fd < 0) reply.fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // fstat looks at the opened file, so size and time describe what will be sent even if the path
    // is replaced meanwhile. A directory also opens read-only, hence the regular file test.
    if (reply.fd < 0 || ::fstat(reply.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (reply.fd >= 0) ::close(reply.fd);
        Reply missing;
        missing.status = 404;
        missing.text = "not found\n";
        return missing;
    }
    reply.size = static_cast<std::uint64_t>(info.st_size);
    char tag[96];
    // Size and modification time in nanoseconds, both in hex, plus the coding, since each coding
    // has other bytes. 255 bytes changed at second 1 and sent as br give "ff-3b9aca00-br".
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%s\"",
                  static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec),
                  reply.encoding ? "-" : "", reply.encoding ? reply.encoding : "");
    reply.etag = tag;
    reply.lastModified = httpDate(info.st_mtim.tv_sec);
    const char* ifNoneMatch = header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH);
    const char* ifModifiedSince = header(connection, MHD_HTTP_HEADER_IF_MODIFIED_SINCE);
    bool current = false;
    // If-None-Match takes precedence; the date counts only without it.
    if (ifNoneMatch) {
        current = etagMatches(ifNoneMatch, reply.etag);
    } else if (ifModifiedSince) {
        const auto since = parseHttpDate(ifModifiedSince);
        // Compares whole seconds, as an HTTP date has no fraction.
        current = since && info.st_mtim.tv_sec <= *since;
    }
    if (current) {
        ::close(reply.fd);
        // With -1 answer() builds an empty body and does not touch the closed descriptor; the tag
        // and cache headers still go out.
        reply.fd = -1;
        reply.status = 304;
        reply.size = 0;
    }
    return reply;
}

StaticFiles::Reply StaticFiles::resolve(MHD_Connection* connection, const std::string& method,
                                        const std::string& rawPath) const {
    // A set reason is what makes answer() log the request.
    const auto refused = [](int status, const char* reason) {
        Reply r;
        r.status = status;
        r.text = status == 404 ? "not found\n" : "bad request\n";
        r.reason = reason;
        return r;
    };
    if (method != "GET" && method != "HEAD") {
        Reply r = refused(405, "web game: wrong method");
        r.text = "only GET and HEAD\n";
        return r;
    }
    // The slash makes relative links in the index page resolve below the prefix.
    if (rawPath == kPrefix) {
        Reply r;
        r.status = 301;
        r.location = std::string(kPrefix) + "/";
        return r;
    }
    if (m_realRoot.empty()) return refused(404, "web game: no web build to serve");
    const auto decoded =
        decodePath(std::string_view(rawPath).substr(std::string(kPrefix).size() + 1));
    if (!decoded) return refused(400, "web game: broken escape in the path");
    // c_str() ends at a NUL, so the path opened would differ from the path checked.
    if (decoded->find('\0') != std::string::npos) return refused(400, "web game: NUL in the path");
    std::string relative = *decoded;
    // "sub/" becomes "sub/index.html"; "sub" without the slash names a directory and ends as 404
    // in fileReply().
    if (relative.empty() || relative.back() == '/') relative += "index.html";
    if (!plainRelativePath(relative)) return refused(404, "web game: path outside the web build");
    char real[PATH_MAX];
    if (!realpath((m_realRoot + "/" + relative).c_str(), real)) {
        return refused(404, "web game: no such file");
    }
    // A link may lead anywhere: what it names must lie inside the root as well.
    if (std::string_view(real).rfind(m_realRoot + "/", 0) != 0) {
        // The slash in the compared prefix keeps a root "/srv/web" from admitting "/srv/web2/x".
        return refused(404, "web game: link outside the web build");
    }
    const std::string name = relative.substr(relative.rfind('/') + 1);
    Reply reply = fileReply(connection, real, name);
    if (reply.status == 404) reply.reason = "web game: no such file";
    return reply;
}

// Returns true once the response is queued, false when it could not be created or queued.
bool StaticFiles::answer(MHD_Connection* connection, const std::string& method,
                         const std::string& rawUri, const std::string& address,
                         bool closeAfter) const {
    const std::string path = rawUri.substr(0, rawUri.find('?'));
    Reply r = resolve(connection, method, path);
    if (r.reason) {
        std::fprintf(stderr, "hoofcharge-server: %d %s %s from %s: %s\n", r.status,
                     printable(method).c_str(), printable(path).c_str(), printable(address).c_str(),
                     r.reason);
    }
    // The response takes over the descriptor and closes it when destroyed, so it is closed below
    // only if creation failed. The text must be copied because `r` is gone before the response is
    // sent.
    MHD_Response* response = r.fd >= 0 ? MHD_create_response_from_fd64(r.size, r.fd)
                                       : MHD_create_response_from_buffer(
                                             r.text.size(), r.text.data(), MHD_RESPMEM_MUST_COPY);
    if (!response) {
        if (r.fd >= 0) ::close(r.fd);
        return false;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.type);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, r.cacheControl);
    MHD_add_response_header(response, "Content-Security-Policy", kContentSecurityPolicy);
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    if (r.vary) MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    if (r.encoding) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, r.encoding);
    if (!r.etag.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, r.etag.c_str());
    if (!r.lastModified.empty()) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_LAST_MODIFIED, r.lastModified.c_str());
    }
    if (!r.location.empty()) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_LOCATION, r.location.c_str());
    }
    if (r.status == 405) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    if (closeAfter) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result result =
        MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
    // Drops only this function's reference; a queued response lives on until it is sent.
    MHD_destroy_response(response);
    return result == MHD_YES;
}

}  // namespace hoofserver
