/*
 * Turns a request URI into an HTML or JSON reply built from GameService's board queries and hands
 * it to libmicrohttpd. answer() cuts off the query, reply() picks a page by path, and boardPage()
 * and playerPage() check the numbers and form a cache key. cached() then returns the stored body
 * or runs a build function, keeping its result only on status 200. Worker threads share m_cache,
 * which is touched only under m_mutex, while the builds run outside that lock. Bodies are
 * immutable shared strings, so one in use by a reply outlives its cache entry.
 */
#include "WebPages.h"

#include <microhttpd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "FormCodec.h"
#include "WebHtml.h"

namespace hoofserver {
namespace {

using nlohmann::json;

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kCss = "text/css; charset=utf-8";
// Keys come from numbers the client picks, so the map needs a bound; cached() empties it on
// reaching this size.
constexpr std::size_t kMaxCachedPages = 256;
constexpr int kStyleSheetMaxAge = 3600;

// No script, no frames, nothing from elsewhere: the stylesheet of this server only.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

// The leaderboard's limits, as the game's endpoint applies them.
constexpr std::int64_t kMaxPage = 1'000'000;

// A positive count in decimal digits only (at most 15, so products stay in range).
bool parseCount(const std::string& text, std::int64_t* out) {
    // The value is looked at only after a successful parse; 0 is refused because pages, page sizes
    // and ids start at 1.
    return FormCodec::parseCount(text, out) && *out > 0;
}

// The cache entry and the replies being sent point at the same text, so dropping an entry frees
// nothing still in use.
std::shared_ptr<const std::string> share(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

std::string errorPage(const char* title, const char* text) {
    std::string out = pageHead(title);
    out += "<h1>";
    appendEscaped(out, title);
    out += "</h1>\n<p class=\"empty\">";
    appendEscaped(out, text);
    out += "</p>\n<p class=\"back\"><a href=\"/leaderboard\">返回排行榜</a></p>\n";
    return out + pageTail();
}

// The age of -1 makes answer() send "no-store", so a client does not keep showing an error that
// has passed.
WebReply errorReply(int status, const char* title, const char* text) {
    return {status, kHtml, share(errorPage(title, text)), -1};
}

WebReply jsonError(int status, const char* message) {
    return {status, kJson, share(GameService::failureBody(message)), -1};
}

// The ampersand is already an entity because callers paste the result straight into an href. The
// default size is left out: page 2 at 30 rows gives just "pages=2", at 50 rows the pagesize
// follows.
std::string boardLink(std::int64_t page, std::int64_t pageSize) {
    std::string out = "/leaderboard?pages=" + std::to_string(page);
    if (pageSize != WebPages::kDefaultPageSize) out += "&amp;pagesize=" + std::to_string(pageSize);
    return out;
}

void appendRankCell(std::string& out, std::int64_t rank) {
    out += "<td class=\"rank\">";
    if (rank <= 3) {
        out += "<span class=\"medal m" + std::to_string(rank) + "\">" + std::to_string(rank) +
               "</span>";
    } else {
        out += std::to_string(rank);
    }
    out += "</td>";
}

// The name is the one text field and so the one value needing escaping; the others are integers.
void appendRow(std::string& out, const BoardRow& row, std::int64_t rank) {
    out += rank <= 3 ? "<tr class=\"top\">" : "<tr>";
    appendRankCell(out, rank);
    out += "<td class=\"name\"><a href=\"/player/" + std::to_string(row.id) + "\">";
    appendEscaped(out, row.name);
    out += "</a></td><td class=\"num score\">" + std::to_string(row.score) +
           "</td><td class=\"level\">" + std::to_string(row.curpoints) + "</td></tr>\n";
}

void appendPager(std::string& out, std::int64_t page, std::int64_t pageSize, bool more) {
    out += "<nav>";
    if (page > 1) {
        out += "<a rel=\"prev\" href=\"" + boardLink(page - 1, pageSize) + "\">上一页</a>";
    } else {
        out += "<span class=\"off\">上一页</span>";
    }
    out += "<span>第 " + std::to_string(page) + " 页</span>";
    if (more) {
        out += "<a rel=\"next\" href=\"" + boardLink(page + 1, pageSize) + "\">下一页</a>";
    } else {
        out += "<span class=\"off\">下一页</span>";
    }
    out += "</nav>\n";
}

void addHeader(MHD_Response* response, const char* name, const std::string& value) {
    MHD_add_response_header(response, name, value.c_str());
}

}  // namespace

WebPages::WebPages(GameService& service, std::int64_t maxPageSize)
    : m_service(service), m_maxPageSize(maxPageSize) {}

// rfind with position 0 tests for a prefix. Whatever follows "/player/" is accepted here;
// playerPage() decides whether it is an id.
bool WebPages::serves(const std::string& path) {
    return path == "/" || path == "/leaderboard" || path == "/leaderboard.json" ||
           path == kStyleSheetPath || path.rfind("/player/", 0) == 0;
}

WebReply WebPages::reply(const std::string& method, const std::string& path,
                         std::string_view query) {
    if (method != "GET" && method != "HEAD") {
        return errorReply(405, "请求方式有误", "这个页面只能用 GET 打开。");
    }
    if (path == kStyleSheetPath) {
        // Built on the first request for it; initialisation of a local static is thread-safe, and
        // later replies share the one string.
        static const auto css = share(styleSheet());
        return {200, kCss, css, kStyleSheetMaxAge};
    }
    if (path == "/leaderboard.json") return boardPage(query, true);
    // 8 is the length of "/player/", so "/player/42" passes on "42".
    if (path.rfind("/player/", 0) == 0) return playerPage(path.substr(8));
    return boardPage(query, false);
}

WebReply WebPages::boardPage(std::string_view query, bool json) {
    const FormResult form = FormCodec::parse(query);
    std::int64_t page = 1;
    std::int64_t pageSize = kDefaultPageSize;
    bool ok = form.ok;
    if (ok) {
        if (auto it = form.fields.find("pages"); it != form.fields.end()) {
            ok = parseCount(it->second, &page) && page <= kMaxPage;
        }
        // Testing ok first keeps a valid pagesize from overwriting the failure of a bad pages
        // value. A missing field leaves its default, page 1 or 30 rows.
        if (auto it = form.fields.find("pagesize"); ok && it != form.fields.end()) {
            ok = parseCount(it->second, &pageSize) && pageSize <= m_maxPageSize;
        }
    }
    if (!ok) {
        if (json) return jsonError(400, "请求格式有误");
        const std::string text = "页码（pages）须为 1 到 1000000，每页人数（pagesize）须为 1 到 " +
                                 std::to_string(m_maxPageSize) + "。";
        return errorReply(400, "请求格式有误", text.c_str());
    }
    // Made from the parsed numbers, not the query text, so "/" and
    // "/leaderboard?pages=1&pagesize=30" share "b:1:30". The prefix keeps JSON, HTML and player
    // pages apart.
    const std::string key =
        (json ? "j:" : "b:") + std::to_string(page) + ":" + std::to_string(pageSize);
    if (json) {
        return cached(key, kJson, [&] { return buildBoardJson(page, pageSize); });
    }
    return cached(key, kHtml, [&] { return buildBoard(page, pageSize); });
}

WebReply WebPages::playerPage(const std::string& idText) {
    std::int64_t id = 0;
    // A malformed id or 0 gets the same 404 as an unknown player, without a database read.
    if (!parseCount(idText, &id)) {
        return errorReply(404, "找不到这个玩家", "没有这个编号的玩家。");
    }
    return cached("p:" + std::to_string(id), kHtml, [&] { return buildPlayer(id); });
}

template <class Build>
WebReply WebPages::cached(const std::string& key, const char* contentType, Build build) {
    // Time and generation are taken before build() reads the rows. A change during the build then
    // leaves the entry with the older generation, so it counts as outdated; taken afterwards, old
    // rows could pass for current ones.
    const std::int64_t now = m_service.now();
    // Unknown (other instances write to the same database): every copy counts as changed.
    const std::optional<std::uint64_t> generation = m_service.boardGeneration();
    // Read from a replica, the rows may already be that much old when the copy is made.
    const std::int64_t fresh =
        std::max<std::int64_t>(0, kFreshSeconds - m_service.boardLagSeconds());
    {
        std::lock_guard lock(m_mutex);
        auto it = m_cache.find(key);
        if (it != m_cache.end()) {
            const Entry& e = it->second;
            // Another thread may have stored the entry with a later time than this one's now, or
            // the clock may have stepped back; such an entry counts as age 0.
            const std::int64_t age = std::max<std::int64_t>(0, now - e.builtAt);
            // A known, equal generation serves the copy at whatever age. Two unknown generations
            // would compare equal as well, hence the check that one is present; without it only
            // the age decides.
            if ((generation && e.generation == generation) || age < fresh) {
                // Clients get just the time left: with fresh 5 and age 2 they may keep it 3
                // seconds. An unchanged page older than that is sent with 0, so they ask again.
                return {200, contentType, e.body,
                        static_cast<int>(std::max<std::int64_t>(0, fresh - age))};
            }
        }
    }
    // Runs without the lock, so a slow read does not hold up other pages. Two threads missing the
    // same key both build, and the later one's entry stays.
    Built built = build();
    // Failures are not stored, so the next request tries the database again.
    if (built.status != 200) return {built.status, contentType, share(std::move(built.body)), -1};
    auto body = share(std::move(built.body));
    {
        std::lock_guard lock(m_mutex);
        if (m_cache.size() >= kMaxCachedPages) m_cache.clear();
        m_cache[key] = Entry{body, now, generation};
    }
    return {200, contentType, body, static_cast<int>(fresh)};
}

WebPages::Built WebPages::buildBoard(std::int64_t page, std::int64_t pageSize) {
    std::vector<BoardRow> rows;
    const std::int64_t offset = (page - 1) * pageSize;
    // One row more than the page holds is requested, to learn whether a next page exists without a
    // count query. For 30 rows 31 are asked for; if 31 arrive, the last is dropped and the pager
    // gets its link.
    if (m_service.boardRows(offset, pageSize + 1, &rows) != GameStore::Result::Ok) {
        return {500, errorPage("服务器繁忙", "排行榜暂时读不出来，请稍后再试。")};
    }
    const bool more = static_cast<std::int64_t>(rows.size()) > pageSize;
    if (more) rows.pop_back();
    std::string out = pageHead("排行榜");
    out += "<h1 class=\"title\">排行榜</h1>\n" + freshnessNote();
    // A page past the end is still a 200, with its own wording to tell it from an empty board.
    if (rows.empty()) {
        out += page == 1 ? "<p class=\"empty\">还没有玩家上榜。</p>\n"
                         : "<p class=\"empty\">这一页没有玩家。</p>\n";
    } else {
        out +=
            "<table>\n<thead><tr><th class=\"rank\">排名</th><th>昵称</th>"
            "<th class=\"num\">积分</th><th class=\"level\">最高关卡</th></tr></thead>\n"
            "<tbody>\n";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Rank is the position in the whole board, so equal scores get consecutive ranks. Page
            // 2 at 30 rows has offset 30 and starts at rank 31.
            appendRow(out, rows[i], offset + static_cast<std::int64_t>(i) + 1);
        }
        out += "</tbody>\n</table>\n";
    }
    appendPager(out, page, pageSize, more);
    return {200, out + pageTail()};
}

WebPages::Built WebPages::buildBoardJson(std::int64_t page, std::int64_t pageSize) {
    std::vector<BoardRow> rows;
    const std::int64_t offset = (page - 1) * pageSize;
    // No extra row here: the JSON has no next-page flag, and a client sees the end by a short or
    // empty result list.
    if (m_service.boardRows(offset, pageSize, &rows) != GameStore::Result::Ok) {
        return {500, GameService::failureBody("服务器繁忙，请稍后再试")};
    }
    json results = json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BoardRow& row = rows[i];
        results.push_back({{"rank", std::to_string(offset + static_cast<std::int64_t>(i) + 1)},
                           {"id", std::to_string(row.id)},
                           {"username", row.name},
                           {"score", std::to_string(row.score)},
                           {"curpoints", std::to_string(row.curpoints)}});
    }
    const json reply = {{"code", "1"}, {"results", std::move(results)}};
    // Compact output with non-ASCII text left as UTF-8. The replace handler turns invalid bytes in
    // a nickname into U+FFFD; the default one would throw.
    return {200, reply.dump(-1, ' ', false, json::error_handler_t::replace)};
}

WebPages::Built WebPages::buildPlayer(std::int64_t id) {
    BoardRow row;
    std::int64_t rank = 0;
    switch (m_service.boardPlayer(id, &row, &rank)) {
        case GameStore::Result::Ok:
            break;
        case GameStore::Result::NotFound:
            return {404, errorPage("找不到这个玩家", "没有这个编号的玩家。")};
        default:
            return {500, errorPage("服务器繁忙", "玩家信息暂时读不出来，请稍后再试。")};
    }
    // pageHead() escapes the title itself, so the raw name goes in; the heading below needs its
    // own escaping.
    std::string out = pageHead(row.name);
    out += "<h1>";
    appendEscaped(out, row.name);
    // The back link opens the board page holding this rank. Subtracting 1 before dividing keeps
    // the last row on its page: rank 30 gives 29 / 30 + 1 = 1, rank 31 gives 2.
    out += "</h1>\n" + freshnessNote() +
           "<dl class=\"card\">\n<dt>排名</dt><dd class=\"rank-value\">" + std::to_string(rank) +
           "</dd>\n<dt>积分</dt><dd class=\"score\">" + std::to_string(row.score) +
           "</dd>\n<dt>最高关卡</dt><dd class=\"level\">" + std::to_string(row.curpoints) +
           "</dd>\n</dl>\n<p class=\"back\"><a href=\"" +
           boardLink((rank - 1) / kDefaultPageSize + 1, kDefaultPageSize) +
           "\">在排行榜中查看</a></p>\n";
    return {200, out + pageTail()};
}

std::string WebPages::freshnessNote() const {
    // Called while a page is built, so the time shown is that of the build and stays the same
    // while the cached copy is served.
    const std::time_t t = static_cast<std::time_t>(m_service.now());
    std::tm local{};
    // Writes into the caller's struct; plain localtime() shares one buffer between the worker
    // threads.
    localtime_r(&t, &local);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S UTC%z", &local);
    return std::string("<p class=\"note\"><span>更新于 ") + stamp + "，</span><span>数据最多晚 " +
           std::to_string(kFreshSeconds) + " 秒</span></p>\n";
}

bool WebPages::answer(MHD_Connection* connection, const std::string& method,
                      const std::string& rawUri, const std::string& address, bool closeAfter) {
    const auto mark = rawUri.find('?');
    // Without a '?' mark is npos and substr() takes the whole URI.
    const std::string path = rawUri.substr(0, mark);
    // A view into rawUri, which outlives the reply() call that reads it.
    const std::string_view query =
        mark == std::string::npos ? std::string_view() : std::string_view(rawUri).substr(mark + 1);
    const WebReply r = reply(method, path, query);
    if (r.status >= 400) {
        std::fprintf(stderr, "hoofcharge-server: %d %s %s from %s: web page refused\n", r.status,
                     method.c_str(), path.c_str(), address.c_str());
    }
    // MUST_COPY because sending can go on after this function returns, when r has given up its
    // hold on the body. The cast only satisfies the C signature.
    MHD_Response* response = MHD_create_response_from_buffer(
        r.body->size(), const_cast<char*>(r.body->data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return false;
    addHeader(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType);
    addHeader(
        response, MHD_HTTP_HEADER_CACHE_CONTROL,
        r.maxAgeSeconds < 0 ? "no-store" : "public, max-age=" + std::to_string(r.maxAgeSeconds));
    addHeader(response, "Content-Security-Policy", kContentSecurityPolicy);
    addHeader(response, "X-Content-Type-Options", "nosniff");
    addHeader(response, "Referrer-Policy", "no-referrer");
    addHeader(response, "X-Frame-Options", "DENY");
    // HTTP requires a 405 to name the methods that are allowed.
    if (r.status == 405) addHeader(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    if (closeAfter) addHeader(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result result =
        MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
    // Drops this function's own reference, whether or not queueing worked; a queued response is
    // kept alive by libmicrohttpd until it is sent.
    MHD_destroy_response(response);
    return result == MHD_YES;
}

}  // namespace hoofserver
