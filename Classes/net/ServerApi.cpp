/*
 * Turns game values into ServerRequest records and passes them to the Http channel. A builder
 * hands its names and values to form(), which encodes each value, and get() or post() then joins
 * the path to the base URL and attaches the tag. Building sends nothing: the caller gives the
 * record to send(). No state is kept here; the base URL and device values are read anew for each
 * request. propupgrade() and score() first check the caller's tag, as each serves several.
 */
#include "net/ServerApi.h"

#include <initializer_list>
#include <utility>

#include "engine/Log.h"
#include "frame/GameConfig.h"
#include "frame/MyLog.h"
#include "net/Http.h"
#include "persistence/ScoreSignature.h"
#include "platform/TheThirdParty.h"

namespace {

using Field = std::pair<const char*, std::string>;

// "name=value&name=value", every value encoded; the names are ours and need none.
std::string form(std::initializer_list<Field> fields) {
    std::string out;
    for (const Field& field : fields) {
        // The separator goes before every field but the first, so acc "a&b" and psw "1" give
        // "acc=a%26b&psw=1".
        if (!out.empty()) out += '&';
        out += field.first;
        out += '=';
        out += ServerApi::encode(field.second);
    }
    return out;
}

// Explicit ASCII ranges keep the result independent of the locale, which isalnum() would not.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool oneOf(const std::string& tag, std::initializer_list<const char*> tags) {
    for (const char* candidate : tags) {
        // The left side is a std::string, so this compares the text and not the pointers.
        if (tag == candidate) return true;
    }
    return false;
}

// The query must arrive already encoded and with its leading "?", since it is appended as it
// stands. The body stays empty.
ServerRequest get(std::string_view path, const std::string& query, std::string tag) {
    return {ServerApi::url(std::string(path) + query), Http::kGet, std::move(tag), ""};
}

ServerRequest post(std::string_view path, std::string body, std::string tag) {
    return {ServerApi::url(path), Http::kPost, std::move(tag), std::move(body)};
}

}  // namespace

std::string ServerApi::encode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // Where char is signed, a byte such as 0xE4 is negative, and shifting it would give a
        // negative index into kHex. The unsigned value keeps both indexes within 0 to 15.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: "&" is 0x26, so
            // it becomes "%26".
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

std::string ServerApi::url(std::string_view pathAndQuery) {
    // This is a copy, so dropping the slash leaves the configuration unchanged.
    std::string base = GameConfig::getInstance().serverBaseUrl;
    // The paths passed in start with "/", so a base that ends in one would give "//". One slash at
    // most is removed, and the empty check is needed because back() on an empty string is
    // undefined.
    if (!base.empty() && base.back() == '/') base.pop_back();
    return base + std::string(pathAndQuery);
}

ServerRequest ServerApi::login(const std::string& acc, const std::string& psw) {
    // As a POST, this carries the password in the body and not in the URL.
    return post("/pig/login.json", form({{"acc", acc}, {"psw", psw}}), kLoginTag);
}

ServerRequest ServerApi::regist(const std::string& acc, const std::string& psw,
                                const std::string& name) {
    return post("/pig/register.json",
                form({{"acc", acc},
                      {"psw", psw},
                      {"name", name},
                      {"imei", TheThirdParty::get_imei()},
                      {"imsi", TheThirdParty::get_imsi()},
                      {"channelid", TheThirdParty::getChannelId()},
                      {"channelname", TheThirdParty::getChannelName()}}),
                kRegistTag);
}

ServerRequest ServerApi::changelog(const PlayerInfo& player) {
    return post("/pig/changelog.json",
                form({{"userid", player.id},
                      {"score", player.score},
                      {"gold", player.gold},
                      {"curpoints", player.curpoints},
                      {"version", std::to_string(TheThirdParty::getVersionCode())},
                      {"imsi", TheThirdParty::get_imsi()},
                      {"imei", TheThirdParty::get_imei()},
                      {"channelid", TheThirdParty::getChannelId()},
                      {"channelname", TheThirdParty::getChannelName()}}),
                kCommitInfoTag);
}

ServerRequest ServerApi::loginlog(const std::string& userid) {
    return post("/pig/loginlog.json",
                form({{"userid", userid},
                      {"imsi", TheThirdParty::get_imsi()},
                      {"imei", TheThirdParty::get_imei()},
                      {"channelid", TheThirdParty::getChannelId()},
                      {"channelname", TheThirdParty::getChannelName()}}),
                kRecordLoginTag);
}

ServerRequest ServerApi::userscoretop() {
    // The query is a fixed literal of unreserved characters and separators, so it needs no form().
    // It asks for page 1 with 30 entries.
    return get("/pig/userscoretop.json", "?pages=1&pagesize=30", kScoreListTag);
}

ServerRequest ServerApi::proplist(const std::string& userid) {
    return get("/pig/proplist.json", "?" + form({{"userid", userid}}), kPropsListTag);
}

ServerRequest ServerApi::propupgrade(const std::string& userid, const std::string& number,
                                     const std::string& tag) {
    // Three tags share this endpoint and the URL does not show which was used, so the tag alone
    // tells the requests apart. An unknown one is stopped before a URL is built.
    if (!oneOf(tag, {kPropsUpgradeTag, kChestUpgradeBloodTag, kChestUpgradeRunTag})) {
        engine::log("ServerApi::propupgrade: \"%s\" is not an upgrade tag", tag.c_str());
        // The empty record has type 0 and empty strings, so callers can recognise it by its empty
        // url.
        return {};
    }
    return get("/pig/propupgrade.json", "?" + form({{"userid", userid}, {"number", number}}), tag);
}

ServerRequest ServerApi::score(const PlayerInfo& player, const std::string& tag) {
    MyLog("in ServerApi::score");
    if (!oneOf(tag, {kPutScoreTag, kPutScoreForUpbloodTag, kPutScoreForUpRunTag})) {
        engine::log("ServerApi::score: \"%s\" is not a score upload tag", tag.c_str());
        return {};
    }
    // The key is computed from the raw values, before form() encodes them. The query below must
    // carry the same four fields, so a change to one list has to be made in the other.
    const std::string appkey =
        ScoreSignature::appKey(player.id, player.gold, player.score, player.curpoints);
    engine::logDebug("积分上传，通关: score upload signed");
    ServerRequest request = get("/pig/score.json",
                                "?" + form({{"userid", player.id},
                                            {"gold", player.gold},
                                            {"score", player.score},
                                            {"curpoints", player.curpoints},
                                            {"appkey", appkey}}),
                                tag);
    MyLog("in ServerApi::score end");
    return request;
}

bool ServerApi::send(const ServerRequest& request) {
    Http* http = Http::getInstance();
    // Without an Http instance the result is false and nothing is sent; otherwise it is the
    // channel's own answer.
    return http && http->send(request.url, request.type, request.tag, request.params);
}
