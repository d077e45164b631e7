#pragma once
// The requests the game sends to its server, one builder per endpoint, and the send that
// hands a built request to the Http channel. Each builder fills the endpoint's query or
// body with the values given and the device fields (TheThirdParty), every value
// percent-encoded: only the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~) stay as
// they are, every other byte becomes %XX. So a password or nickname holding "&", "=", "+",
// "%", a space or Chinese reaches the server byte for byte after its form decoding, and can
// never add, change or drop another parameter. URLs start with GameConfig's server base
// URL. Static operations only; main thread.

#include <string>
#include <string_view>

#include "frame/PlayerInfo.h"
#include "frame/Tags.h"

// One request as Http::send takes it.
struct ServerRequest {
    std::string url;
    int type = 0;  // Http::kGet or Http::kPost
    std::string tag;
    std::string params;  // POST body; empty for a GET

    bool operator==(const ServerRequest&) const = default;
};

class ServerApi {
public:
    // Tags of the requests, as Http routes them: the names of RequestTag (frame/Tags.h).
    static constexpr const char* kLoginTag = RequestTag::kLogin;
    static constexpr const char* kRegistTag = RequestTag::kRegist;
    static constexpr const char* kCommitInfoTag = RequestTag::kCommitInfo;
    static constexpr const char* kRecordLoginTag = RequestTag::kRecordLogin;
    static constexpr const char* kScoreListTag = RequestTag::kGetScoreList;
    static constexpr const char* kPropsListTag = RequestTag::kGetPropsList;
    static constexpr const char* kPropsUpgradeTag = RequestTag::kPropsUpgrade;
    static constexpr const char* kChestUpgradeBloodTag = RequestTag::kChestUpgradeBlood;
    static constexpr const char* kChestUpgradeRunTag = RequestTag::kChestUpgradeRun;
    static constexpr const char* kPutScoreTag = RequestTag::kPutScore;
    static constexpr const char* kPutScoreForUpbloodTag = RequestTag::kPutScoreForUpblood;
    static constexpr const char* kPutScoreForUpRunTag = RequestTag::kPutScoreForUpRun;

    // Every byte but the unreserved characters as %XX (upper-case hexadecimal).
    static std::string encode(std::string_view value);
    // The server base URL (without a trailing "/") followed by `pathAndQuery`.
    static std::string url(std::string_view pathAndQuery);

    // POST /pig/login.json, "Login": phone number and password.
    static ServerRequest login(const std::string& acc, const std::string& psw);
    // POST /pig/register.json, "Regist": phone number, password, nickname and the device.
    static ServerRequest regist(const std::string& acc, const std::string& psw,
                                const std::string& name);
    // POST /pig/changelog.json, "CommitInfo": the player's id, score, gold and curpoints,
    // the version code and the device.
    static ServerRequest changelog(const PlayerInfo& player);
    // POST /pig/loginlog.json, "recordLogin": the player's id and the device.
    static ServerRequest loginlog(const std::string& userid);
    // GET /pig/userscoretop.json?pages=1&pagesize=30, "GetScoreList".
    static ServerRequest userscoretop();
    // GET /pig/proplist.json?userid=..., "GetPropsList".
    static ServerRequest proplist(const std::string& userid);
    // GET /pig/propupgrade.json?userid=...&number=... (number: the prop id) with the tag
    // kPropsUpgradeTag, kChestUpgradeBloodTag or kChestUpgradeRunTag. An empty request
    // (logged) for any other tag.
    static ServerRequest propupgrade(const std::string& userid, const std::string& number,
                                     const std::string& tag);
    // GET /pig/score.json with the player's id, gold, score and curpoints and their
    // signature (ScoreSignature) as "appkey", tag kPutScoreTag, kPutScoreForUpbloodTag or
    // kPutScoreForUpRunTag; logs (debug) that a signed upload was made, never the
    // signature nor the signing text.
    // An empty request (logged) for any other tag.
    static ServerRequest score(const PlayerInfo& player, const std::string& tag);

    // Hands the request to Http::send; false when it was refused (an empty request).
    static bool send(const ServerRequest& request);
};
