// The public web pages of the leaderboard: order and ties as the game's request, escaping,
// privacy, paging, the JSON twin, unknown players, staleness and the headers.

#include <regex>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

// Compares the HTML leaderboard and player pages with the game's own leaderboard request and with
// the JSON twin. Players are made through the same registration and upload requests the game uses,
// then pageRows() turns the HTML back into rows that can be set beside the JSON results. The pages
// are served from a copy up to five seconds old, so a test must finish its changes before the
// first page is fetched or move the clock on with advance(). Names the registration would refuse
// are written straight into the database.
struct PageRow {
    std::string rank, id, name, score, level;
};

// The rows of a leaderboard page, in page order, with the name as written in the HTML.
std::vector<PageRow> pageRows(const std::string& html) {
    // The name group stops at the first "<", so a name that reached the page unescaped breaks the
    // match and its row goes missing from the result. The medal span is optional because not every
    // rank has one. The pattern is static, so it is compiled once.
    static const std::regex row(
        R"re(<tr[^>]*><td class="rank">(?:<span class="medal m\d">)?(\d+)(?:</span>)?</td>)re"
        R"re(<td class="name"><a href="/player/(\d+)">([^<]*)</a></td>)re"
        R"re(<td class="num score">(\d+)</td><td class="level">(\d+)</td></tr>)re");
    std::vector<PageRow> rows;
    for (std::sregex_iterator it(html.begin(), html.end(), row), end; it != end; ++it) {
        rows.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4], (*it)[5]});
    }
    return rows;
}

// Searches the raw header block, ignoring case, and returns an empty string when the header is
// absent. The match must begin at a line start, so "Type" would not find "Content-Type". The name
// goes into the pattern as it is and must hold no regex characters.
std::string header(const Reply& r, const std::string& name) {
    const std::regex line("(?:^|\r\n)" + name + ": ([^\r\n]*)", std::regex::icase);
    std::smatch m;
    return std::regex_search(r.headers, m, line) ? m[1].str() : std::string();
}

class WebPagesTest : public ServerTest {
protected:
    // A player with a score and a highest level reached by uploads, as the game makes them.
    std::string addPlayer(const std::string& phone, const std::string& name, int score, int level) {
        Client c;
        std::string id = newPlayer(c, phone, name);
        // One upload per level, each with the same score: level 3 means three uploads of 500, and
        // the page still has to show 500 with level 3. A level of 0 would leave the player without
        // any upload.
        for (int l = 1; l <= level; ++l) {
            EXPECT_EQ(uploadScore(c, id, "300", std::to_string(score), std::to_string(l)).code(),
                      "1");
        }
        return id;
    }
    // A nickname the registration limits would refuse, as rows from elsewhere may hold.
    void renameInDatabase(const std::string& id, const std::string& name) {
        // Bypasses the server, so call it before the first page is fetched; a page already held
        // would go on showing the old name.
        execStatement("UPDATE accounts SET name = $1 WHERE id = $2", {name, id});
    }
};

TEST_F(WebPagesTest, PageAndJsonListTheGameLeaderboardWithValuesEscaped) {
    // Registered before the other player with 500 points, which is what puts it ahead in the tie
    // checked at the end.
    const std::string script = addPlayer("13800000001", "tmp", 500, 3);
    const std::string ming = addPlayer("13800000002", "小明&x=1", 900, 2);
    const std::string tie = addPlayer("13800000003", "<i>甲</i>", 500, 1);
    addPlayer("13800000004", "丁", 700, 4);
    renameInDatabase(script, "<script>alert(1)</script>");
    Client c;
    const Reply game = c.get(url("/pig/userscoretop.json?pages=1&pagesize=30"));
    const Reply page = c.get(url("/leaderboard"));
    const Reply root = c.get(url("/"));
    const Reply data = c.get(url("/leaderboard.json"));
    // The size checks below stop the test as well, because the loop indexes all three results by
    // the same position.
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(root.body, page.body);

    const std::vector<PageRow> rows = pageRows(page.body);
    const auto& results = game.json["results"];
    ASSERT_EQ(rows.size(), 4u) << page.body;
    ASSERT_EQ(results.size(), 4u) << game.body;
    ASSERT_EQ(data.json["results"].size(), 4u) << data.body;
    // In page order for the scores 900, 700, 500 and 500. The ampersand has to be escaped as well
    // as the angle brackets.
    const char* escapedNames[] = {"小明&amp;x=1", "丁", "&lt;script&gt;alert(1)&lt;/script&gt;",
                                  "&lt;i&gt;甲&lt;/i&gt;"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& json = data.json["results"][i];
        // Ranks count positions even for equal scores: the two players with 500 points get 3 and
        // 4, not a shared 3.
        EXPECT_EQ(rows[i].rank, std::to_string(i + 1));
        EXPECT_EQ(rows[i].name, escapedNames[i]);
        EXPECT_EQ(rows[i].score, results[i]["score"]);
        // The JSON carries the name unescaped, as the game's reply does; escaping belongs to the
        // HTML alone.
        EXPECT_EQ(json["username"], results[i]["username"]);
        EXPECT_EQ(json["score"], results[i]["score"]);
        EXPECT_EQ(json["rank"], std::to_string(i + 1));
        EXPECT_EQ(json["id"], rows[i].id);
        // The JSON field "curpoints" holds the number the page shows in its level column.
        EXPECT_EQ(json["curpoints"], rows[i].level);
    }
    // Equal scores: the older account first, as in the game's reply.
    EXPECT_EQ(rows[0].id, ming);
    EXPECT_EQ(rows[2].id, script);
    EXPECT_EQ(rows[3].id, tie);
    EXPECT_EQ(rows[2].level, "3");
    EXPECT_EQ(data.json["code"], "1");
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
    EXPECT_EQ(page.body.find("<i>"), std::string::npos);
}

TEST_F(WebPagesTest, PlayerPagesShowThePublicRowAndRankAndUnknownIdsGet404Pages) {
    Client device;
    const std::string first = addPlayer("13800000011", "阿大", 800, 2);
    // Has the same 800 points as the first player but a newer account, hence rank 2 below.
    const std::string second = addPlayer("13800000012", "小明&x=1", 800, 5);
    // Uploads no score, and its page must still answer 200. Its client keeps the session used for
    // every request in this test.
    const std::string sessionHolder = newPlayer(device, "13800000013", "阿三");
    const Reply page = device.get(url("/player/" + second));
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_NE(page.body.find("<h1>小明&amp;x=1</h1>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<dd class=\"rank-value\">2</dd>"), std::string::npos);
    EXPECT_NE(page.body.find("<dd class=\"score\">800</dd>"), std::string::npos);
    EXPECT_NE(page.body.find("<dd class=\"level\">5</dd>"), std::string::npos);
    EXPECT_NE(page.body.find("href=\"/leaderboard?pages=1\""), std::string::npos);

    // Nothing private on any page: no phone number, device field or session.
    const std::string session = device.sessionCookie();
    // An empty string is found in any text, so without a session the search below would fail for
    // the wrong reason.
    ASSERT_FALSE(session.empty());
    const std::vector<std::string> paths = {"/leaderboard", "/leaderboard.json", "/player/" + first,
                                            "/player/" + sessionHolder};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Reply r = device.get(url(path));
        EXPECT_EQ(r.status, 200);
        // The first entry is the shared beginning of the three phone numbers, so it catches each
        // of them, even with the last digit cut off.
        for (const char* secret : {"1380000001", "860000000000001", "460000000000001", "墨川"}) {
            EXPECT_EQ(r.body.find(secret), std::string::npos) << secret;
        }
        EXPECT_EQ(r.body.find(session), std::string::npos);
        // Reading a public page must not set a cookie, even for a client that is signed in.
        EXPECT_EQ(header(r, "Set-Cookie"), "");
    }

    // Besides an id nobody has, these are zero, letters, nothing at all, digits followed by a
    // letter, a number too large for 64 bits, and encoded markup. Each must end in the same
    // complete 404 page rather than a parse error.
    for (const char* path : {"/player/9999", "/player/0", "/player/abc", "/player/", "/player/1x",
                             "/player/99999999999999999999", "/player/%3Cscript%3E"}) {
        SCOPED_TRACE(path);
        const Reply r = device.get(url(path));
        EXPECT_EQ(r.status, 404);
        EXPECT_EQ(header(r, "Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(r.body.find("找不到这个玩家"), std::string::npos) << r.body;
        EXPECT_NE(r.body.find("</html>"), std::string::npos);
    }
}

TEST_F(WebPagesTest, PagesFollowTheGamePagingAndRefuseBadQueries) {
    for (int i = 1; i <= 5; ++i) {
        addPlayer("1380000002" + std::to_string(i), "p" + std::to_string(i), 100 * i, 1);
    }
    Client c;
    struct Case {
        const char* query;
        std::vector<std::string> ranks;
        bool prev, next;
    };
    // Five rows at two per page: page 3 holds only the fifth, and page 4 lies past the end. That
    // is no error but an empty page with a link back and none forward. Without a query all five
    // fit on one page.
    const Case cases[] = {{"?pages=1&pagesize=2", {"1", "2"}, false, true},
                          {"?pages=2&pagesize=2", {"3", "4"}, true, true},
                          {"?pages=3&pagesize=2", {"5"}, true, false},
                          {"?pages=4&pagesize=2", {}, true, false},
                          {"", {"1", "2", "3", "4", "5"}, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.query);
        const Reply r = c.get(url(std::string("/leaderboard") + k.query));
        ASSERT_EQ(r.status, 200);
        std::vector<std::string> ranks;
        for (const PageRow& row : pageRows(r.body))
            ranks.push_back(row.rank);
        EXPECT_EQ(ranks, k.ranks);
        EXPECT_EQ(r.body.find("rel=\"prev\"") != std::string::npos, k.prev);
        EXPECT_EQ(r.body.find("rel=\"next\"") != std::string::npos, k.next);
        const Reply game = c.get(url(std::string("/pig/userscoretop.json") + k.query));
        const Reply json = c.get(url(std::string("/leaderboard.json") + k.query));
        // The twin must page exactly like the game's request; equal sizes are needed before the
        // names are compared by index.
        ASSERT_EQ(json.json["results"].size(), game.json["results"].size());
        for (std::size_t i = 0; i < ranks.size(); ++i) {
            EXPECT_EQ(json.json["results"][i]["username"], game.json["results"][i]["username"]);
        }
    }
    // The link keeps the page size, and its "&" is written as "&amp;" because it stands inside an
    // HTML attribute.
    EXPECT_NE(c.get(url("/leaderboard?pages=2&pagesize=2"))
                  .body.find("href=\"/leaderboard?pages=3&amp;pagesize=2\""),
              std::string::npos);
    // Values out of range are refused rather than clamped, and so are a parameter given twice and
    // a broken escape. The JSON twin sends the same status with code "0".
    for (const char* query : {"pages=0", "pagesize=0", "pagesize=101", "pages=-1", "pages=x",
                              "pages=1&pages=2", "pages=%zz"}) {
        SCOPED_TRACE(query);
        const Reply page = c.get(url(std::string("/leaderboard?") + query));
        EXPECT_EQ(page.status, 400);
        EXPECT_NE(page.body.find("请求格式有误"), std::string::npos);
        const Reply json = c.get(url(std::string("/leaderboard.json?") + query));
        EXPECT_EQ(json.status, 400);
        EXPECT_EQ(json.code(), "0");
    }
}

TEST_F(WebPagesTest, PagesAreAtMostFiveSecondsStaleAndCarrySecurityHeaders) {
    Client c;
    const std::string id = newPlayer(c, "13800000031", "阿甲");
    ASSERT_EQ(uploadScore(c, id, "300", "100", "1").code(), "1");
    const Reply before = c.get(url("/leaderboard"));
    EXPECT_EQ(pageRows(before.body).at(0).score, "100");
    EXPECT_NE(before.body.find("数据最多晚 5 秒"), std::string::npos);
    // A fresh copy may be kept for the full five seconds.
    EXPECT_EQ(header(before, "Cache-Control"), "public, max-age=5");

    // Uploaded after the page was fetched, so the held copy does not know of it.
    ASSERT_EQ(uploadScore(c, id, "300", "200", "1").code(), "1");
    advance(3);
    const Reply stale = c.get(url("/leaderboard"));
    EXPECT_EQ(pageRows(stale.body).at(0).score, "100");
    // Three of the five seconds have passed, so caches may keep the page for the remaining two
    // only. A constant 5 here would let the delays add up beyond the promised limit.
    EXPECT_EQ(header(stale, "Cache-Control"), "public, max-age=2");
    // The game's own request shows the new score at once; only the web pages lag behind.
    EXPECT_EQ(c.get(url("/pig/userscoretop.json")).json["results"][0]["score"], "200");
    // 3 + 2 = 5 seconds: at exactly the limit the page must be built anew.
    advance(2);
    EXPECT_EQ(pageRows(c.get(url("/leaderboard")).body).at(0).score, "200");

    struct Case {
        std::string method, path;
        long status;
        const char* type;
    };
    // Covers error replies and the stylesheet as well as good pages, because the security headers
    // must be on all of them. Only one player exists, so id 77 is unknown.
    const Case cases[] = {{"GET", "/leaderboard", 200, "text/html; charset=utf-8"},
                          {"GET", "/leaderboard.json", 200, "application/json; charset=utf-8"},
                          {"GET", "/player/" + id, 200, "text/html; charset=utf-8"},
                          {"GET", "/web/style.css", 200, "text/css; charset=utf-8"},
                          {"GET", "/player/77", 404, "text/html; charset=utf-8"},
                          {"POST", "/leaderboard", 405, "text/html; charset=utf-8"},
                          {"DELETE", "/player/" + id, 405, "text/html; charset=utf-8"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method + " " + k.path);
        const Reply r = c.send(k.method, url(k.path));
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(header(r, "Content-Type"), k.type);
        const std::string csp = header(r, "Content-Security-Policy");
        EXPECT_NE(csp.find("default-src 'none'"), std::string::npos) << csp;
        EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos) << csp;
        // With no script-src the browser falls back to default-src 'none', so no script may run at
        // all.
        EXPECT_EQ(csp.find("script-src"), std::string::npos) << csp;
        EXPECT_EQ(header(r, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(header(r, "Referrer-Policy"), "no-referrer");
        if (k.status != 200) {
            // A stored 404 could hide a player who registers later.
            EXPECT_EQ(header(r, "Cache-Control"), "no-store");
        }
        if (k.status == 405) {
            // HTTP requires a 405 reply to name the methods that are allowed.
            EXPECT_EQ(header(r, "Allow"), "GET, HEAD");
        }
        EXPECT_EQ(r.body.find("<script"), std::string::npos);
    }
}

}  // namespace
}  // namespace servertest
