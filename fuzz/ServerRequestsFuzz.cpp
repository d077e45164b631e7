// The game server's request handling end to end: GameService over a temporary SQLite
// database, each request's form decoded as HttpServer's finish() does (a refused form is
// answered 400 there, without the service). The target keeps its own account book of what
// the replies so far must have done (accounts, bones, scores, levels, prop levels, accepted
// uploads, daily gift days, the login throttle's failures) and checks every reply against
// it, and, after each input, the database itself as a second store reads it back.
//
// Input: requests separated by 0x1E (at most kMaxRequests). A request is a control byte,
// then the form text (the query of a GET, the body of a POST):
//   bits 0-3  the route: 0-8 the nine paths of GameService::methodOf with their method,
//             9-13 five of them with the other method, 14-15 two unknown paths
//   bits 4-5  the session: none, the input's own account's, a forged token, or the one the
//             last good login of this input returned
//   bit 6     on /pig/score.json: the target signs the upload the way the game does
//             (appkey = MD5 of "userid-gold-score-curpoints-KEY" over the decoded fields);
//             elsewhere: the request comes from a second client address
//   bit 7     the clock first moves kClockStep forward
// In the form text $UID, $ACC and $PSW stand for the own account's id, phone number and
// password (percent-encoded), $LID for the id the last good login of this input returned.
//
// Every input starts from the same state: the database as it was once the started service
// had registered the inputs' own account and logged it in (its session takes the requests
// past the session check): every table that was empty after the start is emptied and given
// back the rows it held then, through a connection of the target's own; the clock at
// kStartTime, and the book of that state. So an input replays alone as it ran, and what it
// allocates it frees (libFuzzer's leak check stays on for every input). The service itself
// (its threads, its statements, the device key, the own account's registration and login,
// made through the same requests and checks as the inputs') outlives the inputs: a fresh
// one costs more than the requests. What it keeps in memory does not change a reply: the
// leaderboard pages it cached are dropped after each input, the log pruning's clock only
// decides whether old log rows go, and the per-address budgets never bind, since a fresh
// service renews them every kInputsPerService inputs, before they could be spent.

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FormCodec.h"
#include "FuzzSupport.h"
#include "GameService.h"
#include "GameStore.h"
#include "MD5.h"  // the server's score signature digest (server/CMakeLists.txt)
#include "PropsTable.h"

namespace fs = std::filesystem;
using hoofserver::ApiReply;
using hoofserver::ApiRequest;
using hoofserver::FormCodec;
using hoofserver::FormFields;
using hoofserver::FormResult;
using hoofserver::GameService;
using hoofserver::GameStore;
using hoofserver::PropRule;
using hoofserver::ServerSettings;
using nlohmann::json;

namespace {

constexpr std::size_t kMaxRequests = 64;
// A budget's tokens come back only when the clock passes the latest time it saw, so a
// service may take at most this many inputs of at most kMaxRequests + 1 registrations or
// log writes each from a budget of kBudgetPerHour.
constexpr int kInputsPerService = 4096;
constexpr int kBudgetPerHour = 1'000'000;
static_assert(kInputsPerService * (kMaxRequests + 1) < std::size_t{kBudgetPerHour});
constexpr std::int64_t kStartTime = 1781524800;  // 2026-06-15 12:00 UTC
// A clock step is more than a calendar day and more than the login throttle's window; 20
// of them outlive a session.
constexpr std::int64_t kClockStep = 36 * 3600;

constexpr const char* kPassword = "Zq9#xW4!pL";
constexpr const char* kName = "fuzz";
const char* const kAddresses[2] = {"127.0.0.1", "10.20.30.40"};
// What HttpServer answers for a form it cannot decode.
constexpr const char* kMsgBadForm = "请求格式有误";

constexpr const char* kLogin = "/pig/login.json";
constexpr const char* kRegister = "/pig/register.json";
constexpr const char* kChangeLog = "/pig/changelog.json";
constexpr const char* kLoginLog = "/pig/loginlog.json";
constexpr const char* kScoreTop = "/pig/userscoretop.json";
constexpr const char* kPropList = "/pig/proplist.json";
constexpr const char* kPropUpgrade = "/pig/propupgrade.json";
constexpr const char* kScore = "/pig/score.json";
constexpr const char* kHealth = "/health";

struct Route {
    const char* path;
    bool otherMethod;
};

const Route kRoutes[16] = {
    {kLogin, false},    {kRegister, false}, {kChangeLog, false},         {kLoginLog, false},
    {kScoreTop, false}, {kPropList, false}, {kPropUpgrade, false},       {kScore, false},
    {kHealth, false},   {kLogin, true},     {kRegister, true},           {kPropUpgrade, true},
    {kScore, true},     {kHealth, true},    {"/pig/score.json/", false}, {"/pig/Login.json", false},
};

// What the replies so far must have left of one account.
struct Player {
    std::int64_t id = 0;
    std::string phone, name, password;
    std::int64_t gold = 0, score = 0, curpoints = 1;
    std::map<std::string, std::int64_t> levels;    // the props upgraded at least once
    std::set<std::string> signatures;              // uploads accepted at the current score
    std::string giftDay;                           // the calendar day of the last gift
    std::map<std::string, std::int64_t> sessions;  // by address: when the last one expires
    std::int64_t progressAt = 0;                   // the last good login or accepted upload
};

struct Failure {
    std::string phone, address;
    std::int64_t at = 0;
    bool trusted = false;  // from an address the account has an unexpired session from
};

// The account book: everything the database must hold, as far as the replies show it.
struct Book {
    std::int64_t now = kStartTime;
    std::map<std::int64_t, Player> players;
    std::map<std::string, std::int64_t> idOfPhone;
    std::vector<Failure> failures;  // the login throttle's, oldest first
    // The input's own account and its session.
    std::int64_t uid = 0;
    std::string phone;
    std::string token;
    std::int64_t tokenExpires = 0;
    std::string passwordHash;
};

// What one input has seen so far.
struct Input {
    std::string lastToken;  // the session of the last good login
    std::int64_t lastId = 0;
    std::int64_t lastExpires = 0;
};

struct World {
    ServerSettings settings;
    hoofserver::PropsTable props;
    std::int64_t topLevel = 0;  // the game's level count
    std::string db;
    std::unique_ptr<GameService> service;
    std::unique_ptr<GameStore> reader;  // a second store over the same file, for reading back
    sqlite3* cleaner = nullptr;         // resets the tables between two inputs
    // The statements that do that, prepared once: a transaction of a DELETE for each table,
    // a count of the rows left in them, and the rows of the start state copied back.
    sqlite3_stmt* begin = nullptr;
    std::vector<sqlite3_stmt*> deletes;
    sqlite3_stmt* rowsLeft = nullptr;
    std::vector<sqlite3_stmt*> restores;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* dataVersion = nullptr;  // changes when another connection has committed
    std::int64_t versionAfterReset = -1;
    std::vector<std::string> tables;  // the ones the started service left empty
    int inputs = 0;                   // of the present service
    Book book;
    Book startBook;  // the book of the start state: the own account, logged in
    // The body of a refused login, not throttled [0] and throttled [1]: the same for every
    // phone number, registered or not.
    std::string refusedLogin[2];
};

World& world() {
    static World w;
    return w;
}

const std::string* get(const FormFields& fields, const char* name) {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

std::string text(const json& results, const char* key) {
    if (!results.is_object()) return {};
    auto it = results.find(key);
    return it != results.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool onlyStrings(const json& value) {
    if (value.is_string()) return true;
    if (!value.is_object() && !value.is_array()) return false;
    return std::all_of(value.begin(), value.end(), [](const json& v) { return onlyStrings(v); });
}

bool isCount(const std::string& value) {
    std::int64_t ignored = 0;
    return FormCodec::parseCount(value, &ignored);
}

std::string calendarDay(std::int64_t now) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return day;
}

// A password that no reason text could hold by chance: the reasons are plain English
// (letters, digits, spaces, ',', ':' and '-'), so a password with another byte found in one
// was copied there.
bool looksSecret(const std::string& password) {
    if (password.size() < 6) return false;
    return std::any_of(password.begin(), password.end(), [](unsigned char c) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == ',' || c == ':' || c == '-';
        return !plain;
    });
}

bool isPhoneNumber(const std::string& value) {
    return value.size() == 11 && value[0] == '1' &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool plainName(const std::string& value) {
    return !value.empty() && value.size() <= 12 &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string expand(std::string_view form, const Input& in) {
    std::string out(form);
    const Book& book = world().book;
    replaceAll(out, "$UID", std::to_string(book.uid));
    replaceAll(out, "$LID", std::to_string(in.lastId));
    replaceAll(out, "$ACC", book.phone);
    replaceAll(out, "$PSW", FormCodec::encodeComponent(kPassword));
    return out;
}

std::int64_t levelOf(const Player& player, const PropRule& rule) {
    auto it = player.levels.find(rule.number);
    return it == player.levels.end() ? rule.initLevel : it->second;
}

// --- the checks every reply passes --------------------------------------------------------

// The envelope: a JSON object {"code": "1"|"0", "results": ...} of strings only, a refusal
// with its message and reason, a success with neither; a cookie only with a good login;
// no password, token or key in the reason, no token or stored hash in the body.
json checkEnvelope(const ApiRequest& r, const ApiReply& reply, const Input& in) {
    const Book& book = world().book;
    // A database error or hashing overload (500, 503) is a finding: the scratch database
    // is healthy and the target sends one request at a time.
    FUZZ_CHECK(reply.status == 200 || reply.status == 400 || reply.status == 404 ||
               reply.status == 405);
    json body = json::parse(reply.body, nullptr, false);
    FUZZ_CHECK(body.is_object());
    FUZZ_CHECK(body.size() == 2 && body.contains("code") && body.contains("results"));
    FUZZ_CHECK(body["code"] == "1" || body["code"] == "0");
    const json& results = body["results"];
    FUZZ_CHECK(results.is_object() || results.is_array());
    FUZZ_CHECK(onlyStrings(results));
    if (body["code"] == "1") {
        FUZZ_CHECK(reply.status == 200);
        FUZZ_CHECK(reply.logReason.empty());
    } else {
        FUZZ_CHECK(results.is_object() && results.size() == 1);
        FUZZ_CHECK(!text(results, "message").empty());
        FUZZ_CHECK(!reply.logReason.empty());
    }
    if (!reply.setCookie.empty()) FUZZ_CHECK(r.path == kLogin && body["code"] == "1");

    for (const std::string* secret : {&book.token, &in.lastToken}) {
        if (secret->empty()) continue;
        FUZZ_CHECK(reply.logReason.find(*secret) == std::string::npos);
        FUZZ_CHECK(reply.body.find(*secret) == std::string::npos);
    }
    FUZZ_CHECK(reply.logReason.find(kPassword) == std::string::npos);
    FUZZ_CHECK(reply.logReason.find(world().settings.signingKey) == std::string::npos);
    if (!book.passwordHash.empty())
        FUZZ_CHECK(reply.body.find(book.passwordHash) == std::string::npos);
    if (const std::string* password = get(r.fields, "psw"); password && looksSecret(*password))
        FUZZ_CHECK(reply.logReason.find(*password) == std::string::npos);
    return body;
}

enum class Auth { Malformed, Refused, Passed };

// What GameService's session check must decide: "userid" a count, and the session that
// account's (a guest, "0", passes where guests may).
Auth authorize(const FormFields& fields, bool guestAllowed, std::int64_t owner,
               std::int64_t* userId) {
    const std::string* id = get(fields, "userid");
    if (!id || !FormCodec::parseCount(*id, userId)) return Auth::Malformed;
    if (*userId == 0 && guestAllowed) return Auth::Passed;
    return owner != 0 && owner == *userId ? Auth::Passed : Auth::Refused;
}

// The session check's own refusals; true when the handler went on.
bool checkAuth(Auth auth, const ApiReply& reply, bool ok) {
    if (auth == Auth::Malformed) FUZZ_CHECK(reply.status == 400);
    if (auth == Auth::Refused) FUZZ_CHECK(!ok && reply.status == 200);
    if (ok) FUZZ_CHECK(auth == Auth::Passed);
    return auth == Auth::Passed;
}

bool hasDeviceField(const FormFields& fields) {
    return get(fields, "imei") || get(fields, "imsi") || get(fields, "channelid") ||
           get(fields, "channelname");
}

// --- one check per endpoint ---------------------------------------------------------------

void sameRefusal(int throttled, const ApiReply& reply) {
    std::string& seen = world().refusedLogin[throttled];
    if (seen.empty()) seen = reply.body;
    FUZZ_CHECK(reply.body == seen);
}

void checkLogin(const ApiRequest& r, const ApiReply& reply, bool ok, const json& results,
                Input& in) {
    World& w = world();
    Book& book = w.book;
    const std::string* phone = get(r.fields, "acc");
    const std::string* password = get(r.fields, "psw");
    if (!phone || !password) {
        FUZZ_CHECK(reply.status == 400);
        return;
    }
    FUZZ_CHECK(reply.status == 200);
    const std::int64_t since = book.now - w.settings.loginFailWindowSeconds;
    std::erase_if(book.failures, [since](const Failure& f) { return f.at <= since; });
    auto known = book.idOfPhone.find(*phone);
    // An address the account has an unexpired session from is not held by the limit over
    // all addresses, nor counted in it.
    bool trusted = false;
    if (known != book.idOfPhone.end()) {
        const auto& sessions = book.players[known->second].sessions;
        const auto at = sessions.find(r.address);
        trusted = at != sessions.end() && at->second > book.now;
    }
    int pair = 0, address = 0, account = 0;
    for (const Failure& f : book.failures) {
        pair += f.phone == *phone && f.address == r.address;
        address += f.address == r.address;
        account += f.phone == *phone && !f.trusted;
    }
    if (pair >= w.settings.loginFailLimitAccount || address >= w.settings.loginFailLimitAddress ||
        (!trusted && account >= w.settings.loginFailLimitAccountTotal)) {
        FUZZ_CHECK(!ok);
        sameRefusal(1, reply);
        return;
    }
    book.failures.push_back({*phone, r.address, book.now, trusted});
    const bool good =
        known != book.idOfPhone.end() && book.players[known->second].password == *password;
    FUZZ_CHECK(ok == good);
    if (!good) {
        sameRefusal(0, reply);
        return;
    }
    // A good password clears this phone number's failures from this address.
    std::erase_if(book.failures,
                  [&](const Failure& f) { return f.phone == *phone && f.address == r.address; });
    Player& player = book.players[known->second];
    const std::string today = calendarDay(book.now);
    const std::int64_t given = player.giftDay == today ? 0 : w.settings.dailyGift;
    player.giftDay = today;
    player.gold += given;
    FUZZ_CHECK(text(results, "id") == std::to_string(player.id));
    FUZZ_CHECK(text(results, "name") == player.name);
    FUZZ_CHECK(text(results, "gold") == std::to_string(player.gold));
    FUZZ_CHECK(text(results, "score") == std::to_string(player.score));
    FUZZ_CHECK(text(results, "curpoints") == std::to_string(player.curpoints));
    FUZZ_CHECK(text(results, "givegold") == std::to_string(given));
    FUZZ_CHECK(isCount(text(results, "resurrection")));

    // The session cookie: 256 random bits in hex, living as long as the session.
    const std::string prefix = std::string(GameService::kSessionCookie) + "=";
    FUZZ_CHECK(reply.setCookie.rfind(prefix, 0) == 0);
    const std::size_t end = reply.setCookie.find(';');
    FUZZ_CHECK(end == prefix.size() + 64);
    const std::string token = reply.setCookie.substr(prefix.size(), 64);
    FUZZ_CHECK(std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    }));
    const std::int64_t lifetime = std::int64_t{w.settings.sessionDays} * 86400;
    FUZZ_CHECK(reply.setCookie.find("; Max-Age=" + std::to_string(lifetime) + ";") !=
               std::string::npos);
    FUZZ_CHECK(reply.setCookie.find("HttpOnly") != std::string::npos);
    in.lastToken = token;
    in.lastId = player.id;
    in.lastExpires = book.now + lifetime;
    player.sessions[r.address] = book.now + lifetime;
    player.progressAt = book.now;
    // The device token: the account's id, when it was issued, a MAC.
    const std::string device = std::string(GameService::kDeviceCookie) + "=" +
                               std::to_string(player.id) + "." + std::to_string(book.now) + ".";
    FUZZ_CHECK(reply.deviceCookie.rfind(device, 0) == 0);
    FUZZ_CHECK(reply.deviceCookie.find("HttpOnly") != std::string::npos);
}

void checkRegister(const ApiRequest& r, const ApiReply& reply, bool ok) {
    World& w = world();
    Book& book = w.book;
    const std::string* phone = get(r.fields, "acc");
    const std::string* password = get(r.fields, "psw");
    const std::string* name = get(r.fields, "name");
    if (!phone || !password || !name) {
        FUZZ_CHECK(reply.status == 400);
        return;
    }
    const bool taken = book.idOfPhone.count(*phone) > 0;
    const bool fits = isPhoneNumber(*phone) && !name->empty() && name->size() <= 12 &&
                      password->size() >= 6 && password->size() <= 256;
    const auto stored = w.reader->findAccountByPhone(*phone);
    if (!ok) {
        // A refused registration makes no account and leaves a taken one as it was.
        FUZZ_CHECK(!(fits && plainName(*name) && !taken && !hasDeviceField(r.fields)));
        FUZZ_CHECK(stored.has_value() == taken);
        if (taken) FUZZ_CHECK(stored->id == book.idOfPhone[*phone]);
        if (taken) FUZZ_CHECK(stored->name == book.players[stored->id].name);
        return;
    }
    FUZZ_CHECK(fits && !taken);
    FUZZ_CHECK(stored.has_value());
    FUZZ_CHECK(book.players.count(stored->id) == 0);
    FUZZ_CHECK(stored->name == *name);
    FUZZ_CHECK(stored->gold == w.settings.newPlayerGold);
    FUZZ_CHECK(stored->score == 0 && stored->curpoints == 1);
    Player& player = book.players[stored->id];
    player.id = stored->id;
    player.phone = *phone;
    player.name = *name;
    player.password = *password;
    player.gold = w.settings.newPlayerGold;
    book.idOfPhone[*phone] = stored->id;
}

void checkLogs(const ApiRequest& r, const ApiReply& reply, bool ok, std::int64_t owner) {
    std::int64_t userId = 0;
    if (!checkAuth(authorize(r.fields, true, owner, &userId), reply, ok)) return;
    bool plain = !hasDeviceField(r.fields);
    if (r.path == kChangeLog) {
        for (const char* name : {"score", "gold", "curpoints", "version"}) {
            const std::string* value = get(r.fields, name);
            if (!value) {
                FUZZ_CHECK(reply.status == 400);
                return;
            }
            if (!isCount(*value)) {
                FUZZ_CHECK(!ok);
                return;
            }
        }
    }
    if (plain) FUZZ_CHECK(ok);
}

void checkScoreTop(const ApiRequest& r, const ApiReply& reply, bool ok, const json& results) {
    const World& w = world();
    std::int64_t page = 1, size = 30;
    const std::string* pageText = get(r.fields, "pages");
    const std::string* sizeText = get(r.fields, "pagesize");
    const bool valid = (!pageText || FormCodec::parseCount(*pageText, &page)) &&
                       (!sizeText || FormCodec::parseCount(*sizeText, &size)) && page >= 1 &&
                       page <= 1'000'000 && size >= 1 && size <= w.settings.maxPageSize;
    FUZZ_CHECK(ok == valid);
    if (!ok) {
        FUZZ_CHECK(reply.status == 400);
        return;
    }
    // Every account is on the board: score descending, ties in account order.
    std::vector<const Player*> board;
    for (const auto& [id, player] : w.book.players)
        board.push_back(&player);
    std::stable_sort(board.begin(), board.end(),
                     [](const Player* a, const Player* b) { return a->score > b->score; });
    FUZZ_CHECK(results.is_array());
    const std::size_t from = static_cast<std::size_t>((page - 1) * size);
    const std::size_t rows =
        from >= board.size() ? 0 : std::min(board.size() - from, static_cast<std::size_t>(size));
    FUZZ_CHECK(results.size() == rows);
    for (std::size_t i = 0; i < rows; ++i) {
        FUZZ_CHECK(results[i].size() == 2);
        FUZZ_CHECK(text(results[i], "username") == board[from + i]->name);
        FUZZ_CHECK(text(results[i], "score") == std::to_string(board[from + i]->score));
    }
}

void checkPropList(const ApiRequest& r, const ApiReply& reply, bool ok, const json& results,
                   std::int64_t owner) {
    const World& w = world();
    std::int64_t userId = 0;
    if (!checkAuth(authorize(r.fields, false, owner, &userId), reply, ok)) return;
    FUZZ_CHECK(ok);
    const Player& player = w.book.players.at(userId);
    const auto& rules = w.props.rules();
    FUZZ_CHECK(results.is_array() && results.size() == rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        FUZZ_CHECK(text(results[i], "number") == rules[i].number);
        FUZZ_CHECK(text(results[i], "curr_grade") == std::to_string(levelOf(player, rules[i])));
    }
}

void checkPropUpgrade(const ApiRequest& r, const ApiReply& reply, bool ok, const json& results,
                      std::int64_t owner) {
    World& w = world();
    std::int64_t userId = 0;
    if (!checkAuth(authorize(r.fields, false, owner, &userId), reply, ok)) return;
    const std::string* number = get(r.fields, "number");
    if (!number) {
        FUZZ_CHECK(reply.status == 400);
        return;
    }
    FUZZ_CHECK(reply.status == 200);
    const PropRule* rule = w.props.find(*number);
    Player& player = w.book.players.at(userId);
    // The price of the next level is taken and the level raised, or nothing changes.
    const std::int64_t level = rule ? levelOf(player, *rule) : 0;
    const bool affordable = rule && level < rule->maxLevel && player.gold >= rule->priceAt(level);
    FUZZ_CHECK(ok == affordable);
    if (!ok) return;
    player.gold -= rule->priceAt(level);
    player.levels[rule->number] = level + 1;
    FUZZ_CHECK(text(results, "number") == rule->number);
    FUZZ_CHECK(text(results, "curr_grade") == std::to_string(level + 1));
    FUZZ_CHECK(text(results, "gold") == std::to_string(player.gold));
}

std::string signatureOf(const FormFields& fields) {
    return MD5::hexDigest(*get(fields, "userid") + "-" + *get(fields, "gold") + "-" +
                          *get(fields, "score") + "-" + *get(fields, "curpoints") + "-" +
                          world().settings.signingKey);
}

void checkScore(const ApiRequest& r, const ApiReply& reply, bool ok, const json& results,
                std::int64_t owner) {
    World& w = world();
    std::int64_t userId = 0;
    if (!checkAuth(authorize(r.fields, false, owner, &userId), reply, ok)) return;
    const std::string* appkey = get(r.fields, "appkey");
    if (!get(r.fields, "gold") || !get(r.fields, "score") || !get(r.fields, "curpoints") ||
        !appkey) {
        FUZZ_CHECK(reply.status == 400);
        return;
    }
    FUZZ_CHECK(reply.status == 200);
    const std::string signature = signatureOf(r.fields);
    std::int64_t gold = 0, score = 0, level = 0;
    const bool values = FormCodec::parseCount(*get(r.fields, "gold"), &gold) &&
                        FormCodec::parseCount(*get(r.fields, "score"), &score) &&
                        FormCodec::parseCount(*get(r.fields, "curpoints"), &level) && level >= 1 &&
                        level <= w.topLevel;
    Player& player = w.book.players.at(userId);
    // What play can earn since the last good login or accepted upload (GameService's
    // bound, from the default chest award of 100 and the dearest upgrade).
    const std::int64_t since = std::clamp<std::int64_t>(w.book.now - player.progressAt, 0, 86400);
    const bool earnable = gold - player.gold <= 12 * since + 300 + w.props.highestPrice() &&
                          score - player.score <= 20 * since + 1000;
    // Refused: a wrong signature or values, a lower score, a replay of an accepted upload,
    // a level more than one above the stored one, more than play can earn.
    const bool accepted = *appkey == signature && values && score >= player.score &&
                          player.signatures.count(signature) == 0 &&
                          level <= player.curpoints + 1 && earnable;
    FUZZ_CHECK(ok == accepted);
    if (!ok) return;
    if (score > player.score) player.signatures.clear();
    player.signatures.insert(signature);
    player.gold = gold;
    player.score = score;
    player.curpoints = std::max(player.curpoints, level);  // progress is never lost
    player.progressAt = w.book.now;
    FUZZ_CHECK(text(results, "gold") == std::to_string(player.gold));
    FUZZ_CHECK(text(results, "score") == std::to_string(player.score));
    FUZZ_CHECK(text(results, "curpoints") == std::to_string(player.curpoints));
}

// With HOOF_FUZZ_LOG set, one line per request handled, to follow what an input does.
void trace(const ApiRequest& r, const ApiReply& reply) {
    static const bool on = std::getenv("HOOF_FUZZ_LOG") != nullptr;
    if (!on) return;
    std::string form;
    for (const auto& [name, value] : r.fields)
        form += (form.empty() ? "" : "&") + name + "=" + value;
    std::fprintf(stderr, "server_requests: t+%lld %s %s [%s] session %s from %s -> %d %s %s\n",
                 static_cast<long long>(world().book.now - kStartTime), r.method.c_str(),
                 r.path.c_str(), form.c_str(), r.sessionToken.substr(0, 8).c_str(),
                 r.address.c_str(), reply.status, reply.body.c_str(), reply.logReason.c_str());
}

// --- requests -----------------------------------------------------------------------------

void request(std::string_view piece, Input& in) {
    World& w = world();
    Book& book = w.book;
    const auto control = static_cast<unsigned char>(piece[0]);
    const Route& route = kRoutes[control & 15];
    const int session = (control >> 4) & 3;
    const bool bit6 = (control & 0x40) != 0;
    if (control & 0x80) book.now += kClockStep;

    ApiRequest r;
    r.path = route.path;
    const char* method = GameService::methodOf(r.path);
    if (!method)
        r.method = "GET";
    else if (!route.otherMethod)
        r.method = method;
    else
        r.method = std::string_view(method) == "GET" ? "POST" : "GET";
    const bool scorePath = r.path == kScore;
    r.address = kAddresses[!scorePath && bit6];
    std::int64_t owner = 0;
    if (session == 1) {
        r.sessionToken = book.token;
        owner = book.now < book.tokenExpires ? book.uid : 0;
    } else if (session == 2) {
        // A forged token: the own account's with its first digit changed.
        r.sessionToken = book.token;
        r.sessionToken[0] = r.sessionToken[0] == '0' ? '1' : '0';
    } else if (session == 3) {
        r.sessionToken = in.lastToken;
        owner = !in.lastToken.empty() && book.now < in.lastExpires ? in.lastId : 0;
    }

    if (!method || r.method != method) {
        // HttpServer refuses these from the request's head, before reading the form.
        const ApiReply reply = w.service->handle(r);
        trace(r, reply);
        checkEnvelope(r, reply, in);
        FUZZ_CHECK(reply.status == (method ? 405 : 404));
        return;
    }
    FormResult form = FormCodec::parse(expand(piece.substr(1), in));
    if (!form.ok) {
        // HttpServer's finish() answers a form it cannot decode itself.
        ApiReply reply;
        reply.status = 400;
        reply.body = GameService::failureBody(kMsgBadForm);
        reply.logReason = form.error;
        trace(r, reply);
        checkEnvelope(r, reply, in);
        return;
    }
    r.fields = std::move(form.fields);
    if (scorePath && bit6 && get(r.fields, "userid") && get(r.fields, "gold") &&
        get(r.fields, "score") && get(r.fields, "curpoints"))
        r.fields.insert_or_assign("appkey", signatureOf(r.fields));

    const ApiReply reply = w.service->handle(r);
    trace(r, reply);
    const json body = checkEnvelope(r, reply, in);
    const bool ok = body["code"] == "1";
    const json& results = body["results"];
    if (r.path == kLogin) {
        checkLogin(r, reply, ok, results, in);
    } else if (r.path == kRegister) {
        checkRegister(r, reply, ok);
    } else if (r.path == kChangeLog || r.path == kLoginLog) {
        checkLogs(r, reply, ok, owner);
    } else if (r.path == kScoreTop) {
        checkScoreTop(r, reply, ok, results);
    } else if (r.path == kPropList) {
        checkPropList(r, reply, ok, results, owner);
    } else if (r.path == kPropUpgrade) {
        checkPropUpgrade(r, reply, ok, results, owner);
    } else if (r.path == kScore) {
        checkScore(r, reply, ok, results, owner);
    } else {
        FUZZ_CHECK(ok && text(results, "database") == "ok");
    }
}

// The database as a second store reads it: the accounts as the book has them, bones and
// scores not negative, the level a level of the game, prop levels within their table's.
void readBack(const Player& player) {
    const World& w = world();
    const std::int64_t id = player.id;
    {
        const auto stored = w.reader->findAccountByPhone(player.phone);
        FUZZ_CHECK(stored.has_value() && stored->id == id);
        FUZZ_CHECK(stored->gold >= 0 && stored->score >= 0);
        FUZZ_CHECK(stored->curpoints >= 1 && stored->curpoints <= w.topLevel);
        FUZZ_CHECK(stored->gold == player.gold);
        FUZZ_CHECK(stored->score == player.score);
        FUZZ_CHECK(stored->curpoints == player.curpoints);
        std::map<std::string, std::int64_t> levels;
        FUZZ_CHECK(w.reader->propLevels(id, &levels) == GameStore::Result::Ok);
        for (const auto& [number, level] : levels) {
            const PropRule* rule = w.props.find(number);
            FUZZ_CHECK(rule != nullptr);
            FUZZ_CHECK(level >= rule->initLevel && level <= rule->maxLevel);
        }
        FUZZ_CHECK(levels == player.levels);
    }
}

void runInput(std::string_view input, Input& in) {
    std::size_t count = 0;
    while (!input.empty() && count < kMaxRequests) {
        const std::size_t cut = input.find(fuzzsupport::kSeparator);
        const std::string_view piece = input.substr(0, cut);
        if (!piece.empty()) {
            request(piece, in);
            ++count;
        }
        if (cut == std::string_view::npos) break;
        input.remove_prefix(cut + 1);
    }
}

void fail(const std::string& what) {
    std::fprintf(stderr, "server_requests: %s\n", what.c_str());
    std::abort();
}

std::int64_t queryCount(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(world().cleaner, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        fail(sql + ": " + sqlite3_errmsg(world().cleaner));
    return statement;
}

// Runs a prepared statement to its end; false on an error.
bool run(sqlite3_stmt* statement) {
    int status = SQLITE_ROW;
    while (status == SQLITE_ROW)
        status = sqlite3_step(statement);
    sqlite3_reset(statement);
    return status == SQLITE_DONE;
}

// The cleaner's connection and statements: every table the started service left empty.
void openCleaner() {
    World& w = world();
    if (sqlite3_open_v2(w.db.c_str(), &w.cleaner, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(w.db + ": " + sqlite3_errmsg(w.cleaner));
    sqlite3_busy_timeout(w.cleaner, 5000);
    sqlite3_stmt* tables = prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
    std::vector<std::string> names;
    while (sqlite3_step(tables) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
    sqlite3_finalize(tables);
    std::string rowsLeft = "SELECT 0";
    for (const std::string& name : names) {
        const std::string quoted = "\"" + name + "\"";
        if (queryCount(w.cleaner, "SELECT count(*) FROM " + quoted) != 0) continue;
        w.tables.push_back(name);
        w.deletes.push_back(prepare("DELETE FROM " + quoted));
        rowsLeft += " + (SELECT count(*) FROM main." + quoted + ")";
    }
    // The start state's rows live in a database of the cleaner's own, in memory.
    if (sqlite3_exec(w.cleaner, "ATTACH ':memory:' AS start", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        fail(std::string("cannot attach the start state: ") + sqlite3_errmsg(w.cleaner));
    // The scratch database need not survive a power cut: the target's own commits skip the
    // flush (the service's connections keep their own setting).
    if (sqlite3_exec(w.cleaner, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(std::string("cannot set up the cleaner: ") + sqlite3_errmsg(w.cleaner));
    w.dataVersion = prepare("PRAGMA data_version");
    w.begin = prepare("BEGIN IMMEDIATE");
    w.rowsLeft = prepare(rowsLeft);
    w.commit = prepare("COMMIT");
}

void closeCleaner() {
    World& w = world();
    for (auto* list : {&w.deletes, &w.restores}) {
        for (sqlite3_stmt* statement : *list)
            sqlite3_finalize(statement);
        list->clear();
    }
    w.tables.clear();
    w.versionAfterReset = -1;
    for (sqlite3_stmt** statement : {&w.begin, &w.rowsLeft, &w.commit, &w.dataVersion}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close(w.cleaner);
    w.cleaner = nullptr;
}

std::int64_t rowsLeft() {
    World& w = world();
    const bool counted = sqlite3_step(w.rowsLeft) == SQLITE_ROW;
    const std::int64_t left = counted ? sqlite3_column_int64(w.rowsLeft, 0) : -1;
    sqlite3_reset(w.rowsLeft);
    return left;
}

// The database back to the start state: every table the started service left empty is
// emptied and given the rows it held once the own account had logged in. A second round of
// deletes when the first left rows: a trigger of an account's deletion writes to the
// leaderboard's counts, which may come first.
std::int64_t dataVersion() {
    World& w = world();
    const std::int64_t version =
        sqlite3_step(w.dataVersion) == SQLITE_ROW ? sqlite3_column_int64(w.dataVersion, 0) : -1;
    sqlite3_reset(w.dataVersion);
    return version;
}

void resetTables() {
    World& w = world();
    // Nobody committed since the last reset (the input only read or was refused before any
    // write): the database still is the start state.
    if (w.versionAfterReset >= 0 && dataVersion() == w.versionAfterReset) return;
    bool done = run(w.begin);
    std::int64_t left = -1;
    for (int round = 0; done && left != 0 && round < 2; ++round) {
        for (sqlite3_stmt* statement : w.deletes)
            done = done && run(statement);
        left = rowsLeft();
    }
    for (sqlite3_stmt* statement : w.restores)
        done = done && run(statement);
    if (!done || left != 0 || !run(w.commit))
        fail(std::string("cannot reset the tables: ") + sqlite3_errmsg(w.cleaner));
    w.versionAfterReset = dataVersion();
}

// Rows of a table that the start state's copy does not hold, or the other way round.
std::int64_t differences(const std::string& table) {
    const std::string main = "main.\"" + table + "\"";
    const std::string start = "start.\"kept_" + table + "\"";
    return queryCount(world().cleaner, "SELECT (SELECT count(*) FROM (SELECT * FROM " + main +
                                           " EXCEPT SELECT * FROM " + start +
                                           ")) + (SELECT count(*) FROM (SELECT * FROM " + start +
                                           " EXCEPT SELECT * FROM " + main + "))");
}

// Copies the start state (the own account logged in) and checks once that a reset brings
// it back whole. The leaderboard's counts (kept by the accounts' triggers) and SQLite's
// own sequence table come back with the accounts, so only the other tables are copied in.
void keepStartState() {
    World& w = world();
    for (const std::string& name : w.tables) {
        const std::string quoted = "\"" + name + "\"";
        // Named apart from the original (SQLite's own table names are reserved).
        const std::string kept = "start.\"kept_" + name + "\"";
        const std::string copy = "CREATE TABLE " + kept + " AS SELECT * FROM main." + quoted;
        if (sqlite3_exec(w.cleaner, copy.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(copy + ": " + sqlite3_errmsg(w.cleaner));
        if (name == "board_counts" || name == "sqlite_sequence") continue;
        w.restores.push_back(prepare("INSERT INTO main." + quoted + " SELECT * FROM " + kept));
    }
    resetTables();
    for (const std::string& name : w.tables) {
        if (differences(name) != 0) fail("a reset does not bring back the table " + name);
    }
}

void ownAccount();

// A fresh database with the service, the reading store and the cleaner over it, and the
// start state: the own account registered and logged in.
void open() {
    World& w = world();
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(w.db + suffix, ignored);
    w.book = Book{};
    w.inputs = 0;
    w.settings.db = w.db;
    w.service = std::make_unique<GameService>(w.settings);
    std::string error;
    if (!w.service->start(&error)) fail(error);
    w.service->setClock([] { return world().book.now; });
    hoofserver::StoreOptions readerOptions;
    readerOptions.db = w.db;
    readerOptions.poolSize = 1;
    w.reader = GameStore::open(readerOptions, &error);
    if (!w.reader) fail(error);
    openCleaner();
    ownAccount();
    w.startBook = w.book;
    keepStartState();
}

void close() {
    World& w = world();
    closeCleaner();
    w.reader.reset();
    w.service.reset();
}

// The inputs' own account: registered and logged in through the same requests and checks
// as the inputs', once per service (the start state every input begins from).
void ownAccount() {
    World& w = world();
    Book& book = w.book;
    book.phone = "13800000000";
    Input setUp;
    const std::string login = "acc=$ACC&psw=$PSW";
    std::string script = "\x01" + login + "&name=" + kName;  // register (route 1)
    script += fuzzsupport::kSeparator;
    script += '\0' + login;  // log in (route 0)
    runInput(script, setUp);
    if (setUp.lastToken.empty()) fail("the own account cannot log in");
    book.uid = setUp.lastId;
    book.token = setUp.lastToken;
    book.tokenExpires = setUp.lastExpires;
    book.passwordHash = w.reader->findAccountByPhone(book.phone)->passwordHash;
}

std::int64_t levelCount(const std::string& dataDir) {
    std::ifstream in(dataDir + "/PointsInfo.json", std::ios::binary);
    const json levels = json::parse(in, nullptr, false);
    return levels.is_array() ? static_cast<std::int64_t>(levels.size()) : 0;
}

bool setUp() {
    // The scratch directory first, so that it outlives the service at exit.
    const std::string dir = fuzzsupport::scratchDir() + "/server";
    World& w = world();
    fs::create_directories(dir);
    w.db = dir + "/server.db";
    w.settings.dataDir = fuzzsupport::assetsDir() + "/Data";
    w.settings.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
    w.settings.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
    // The per-address budgets are the HTTP tests' (AttackTest); here they never bind, so
    // that every input's requests are judged by the rules the book models.
    w.settings.registrationsPerAddressHour = kBudgetPerHour;
    w.settings.logWritesPerAddressHour = kBudgetPerHour;
    std::string error;
    if (!w.props.loadFile(w.settings.dataDir + "/PropsList.json", &error)) fail(error);
    w.topLevel = levelCount(w.settings.dataDir);
    if (w.topLevel <= 0) fail("no level table in " + w.settings.dataDir);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = setUp();
    (void)ready;
    World& w = world();
    if (w.inputs == kInputsPerService) close();
    if (w.service)
        resetTables();
    else
        open();
    ++w.inputs;
    w.book = w.startBook;
    Input in;
    runInput(fuzzsupport::asText(data, size), in);
    // No account changed that the book does not know of.
    for (const auto& [id, player] : w.book.players)
        readBack(player);
    // What the input made is let go within it: an input that leaves more allocations than
    // it frees is run again by libFuzzer, for its leak check.
    w.book = Book{};
    w.service->forgetBoardCopies();
    return 0;
}
