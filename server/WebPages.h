#pragma once
// The server's public web pages: the leaderboard as HTML (GET / and /leaderboard, paged
// with the game's own "pages" and "pagesize"), the same rows as JSON (/leaderboard.json,
// every value a JSON string as in the game's replies), one player's row and rank
// (/player/ID) and the one stylesheet. Rows come from the query the game's leaderboard
// request reads, so order and ties are the game's. Pages show only public values: the
// nickname, score and highest level of an account, and its id for the link; never the
// phone number, a device field or a session.
//
// A built page is kept: while the board has not changed it is served as built, and after a
// change it is rebuilt once it is kFreshSeconds old, so a busy page costs the database one
// read per page every few seconds and is never more than that stale (the page says so).
// When several instances share one PostgreSQL database no instance sees every change, so
// a page is rebuilt whenever it is kFreshSeconds old: another instance's upload shows
// within that time too.
// Owned by the HttpServer; answer() and reply() run on any worker thread at once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "GameService.h"

struct MHD_Connection;

namespace hoofserver {

struct WebReply {
    int status = 200;
    const char* contentType = "text/html; charset=utf-8";
    std::shared_ptr<const std::string> body;
    int maxAgeSeconds = -1;  // how long a client or proxy may keep it; -1: not at all
};

class WebPages {
public:
    static constexpr std::int64_t kFreshSeconds = 5;
    static constexpr int kDefaultPageSize = 30;  // what the game asks for

    WebPages(GameService& service, std::int64_t maxPageSize);

    // True for the paths these pages answer.
    static bool serves(const std::string& path);

    // The reply to a request for a path that serves() accepts; `query` still encoded.
    WebReply reply(const std::string& method, const std::string& path, std::string_view query);

    // Sends reply() with the security and cache headers ("Connection: close" as well when
    // `closeAfter`); false when libmicrohttpd fails.
    bool answer(MHD_Connection* connection, const std::string& method, const std::string& rawUri,
                const std::string& address, bool closeAfter);

private:
    struct Entry {
        std::shared_ptr<const std::string> body;
        std::int64_t builtAt = 0;
        std::optional<std::uint64_t> generation;
    };
    struct Built {
        int status = 200;
        std::string body;
    };

    WebReply boardPage(std::string_view query, bool json);
    WebReply playerPage(const std::string& idText);
    // The cached reply under `key`, or build() made, kept when it succeeded.
    template <class Build>
    WebReply cached(const std::string& key, const char* contentType, Build build);

    Built buildBoard(std::int64_t page, std::int64_t pageSize);
    Built buildBoardJson(std::int64_t page, std::int64_t pageSize);
    Built buildPlayer(std::int64_t id);
    // When the page was built and how stale it may be, as a paragraph.
    std::string freshnessNote() const;

    GameService& m_service;
    std::int64_t m_maxPageSize;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_cache;
};

}  // namespace hoofserver
