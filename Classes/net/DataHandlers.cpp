/*
 * Asks the server for the leaderboard and prop levels and turns the replies into the lists held by
 * GameGlobal. Replies are matched to a handler by their tag. A good reply is stored on the device
 * and sets a loaded flag that stops further requests; a failed one falls back on the stored copy
 * and leaves the flag alone, so a later call can ask again.
 */
#include "net/DataHandlers.h"

#include <optional>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "frame/Tags.h"
#include "net/ServerApi.h"
#include "persistence/LocalData.h"

namespace {

// The leaderboard reply; with an account the prop levels are asked for first.
void reciveScoreList(const std::string& text) {
    // Runs even when the leaderboard request failed; dataLoadPropsList sends nothing once the
    // levels have been loaded.
    if (GameGlobal::getInstance()->m_isOnline == 1) dataLoadPropsList();
    dataHandleScoreData(text);
}

constexpr DataRoute kDataRoutes[] = {
    {RequestTag::kGetScoreList, reciveScoreList, true},
    {RequestTag::kGetPropsList, dataHandlePropsData, true},
    {RequestTag::kCommitInfo, commitRecv, false},
};

// A prop level: decimal digits, few enough to fit an int.
bool isLevel(const std::string& text) {
    // Nine digits reach 999999999, which fits a 32-bit int; ten digits could pass its limit of
    // 2147483647.
    return MyTools::isPureDigital(text) && text.size() <= 9;
}

// The reply text, or the stored copy under `key` when the request failed (empty text);
// nothing when both are empty.
std::optional<std::string> replyOrStoredCopy(const std::string& text, const char* key) {
    if (!text.empty()) return text;
    std::string stored = engine::UserDefault::getInstance().getStringForKey(key);
    if (stored.empty()) return std::nullopt;
    return stored;
}

}  // namespace

std::span<const DataRoute> dataRoutes() {
    return kDataRoutes;
}

void dataLoadScoreList() {
    MyLog("in dataLoadScoreList");
    // The flag is set when a good reply is handled, not when the request is sent.
    if (GameGlobal::getInstance()->m_scoreListLoaded) return;
    ServerApi::send(ServerApi::userscoretop());
    MyLog("in dataLoadScoreList end");
}

void dataLoadPropsList() {
    MyLog("in dataLoadPropsList");
    GameGlobal* global = GameGlobal::getInstance();
    if (global->m_propsListLoaded) return;
    ServerApi::send(ServerApi::proplist(global->m_playerInfo.id));
    MyLog("in dataLoadPropsList end");
}

// A tag without a route is ignored.
void dataReciveHttpInfo(const std::string& text, const std::string& tag) {
    engine::logDebug("in dataReciveHttpInfo");
    for (const DataRoute& route : kDataRoutes) {
        if (tag == route.tag) {
            route.onReply(text);
            return;
        }
    }
}

void dataHandleScoreData(const std::string& text) {
    MyLog("in dataHandleScoreData");
    std::optional<std::string> source = replyOrStoredCopy(text, kScoreListInfoKey);
    if (!source) return;
    std::optional<engine::Json> json = engine::Json::parse(*source);
    if (!json) {
        engine::log("dataHandleScoreData: the leaderboard is not JSON, list left as it was");
        return;
    }
    const std::string code = json->getString("code");
    engine::logDebug("code = %s", code.c_str());
    // Any other code keeps the current list and leaves both the stored copy and the flag
    // untouched.
    if (code != "1") return;

    GameGlobal* global = GameGlobal::getInstance();
    // Non-empty text means the data came from the server and not from the stored copy.
    if (!text.empty()) {
        global->m_scoreListLoaded = true;
        engine::UserDefault::getInstance().setStringForKey(kScoreListInfoKey, text);
    }
    // Filled apart and moved in at the end, so the old list is replaced as a whole. Results that
    // are no array give an empty list.
    std::vector<RankingInfo> list;
    const engine::Json results = json->get("results");
    const std::size_t rows = results.isArray() ? results.size() : 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const engine::Json row = results.at(i);
        if (!row.get("username").isString() || !row.get("score").isString()) {
            engine::log("dataHandleScoreData: row %zu skipped: username and score must be texts",
                        i + 1);
            continue;
        }
        RankingInfo info;
        info.name = row.getString("username");
        info.score = row.getString("score");
        // The rank is the place in the reply: if the second row is skipped, the others keep ranks
        // 1 and 3.
        info.rank = static_cast<int>(i) + 1;
        list.push_back(info);
    }
    global->m_rankingList = std::move(list);
    MyLog("in dataHandleScoreData end");
}

void dataHandlePropsData(const std::string& text) {
    MyLog("in dataHandlePropsData");
    std::optional<std::string> source = replyOrStoredCopy(text, kPropsListInfoKey);
    if (!source) return;
    // Starts from the local props, so a prop the reply does not mention keeps its local level and
    // an unknown number adds nothing.
    std::vector<PropsInfo> props = LocalData::getLocalPropsInfoList();
    GameGlobal* global = GameGlobal::getInstance();

    std::optional<engine::Json> json = engine::Json::parse(*source);
    if (json && json->getString("code") == "1") {
        if (!text.empty()) {
            global->m_propsListLoaded = true;
            engine::UserDefault::getInstance().setStringForKey(kPropsListInfoKey, text);
        }
        const engine::Json results = json->get("results");
        const std::size_t rows = results.isArray() ? results.size() : 0;
        for (std::size_t i = 0; i < rows; ++i) {
            const engine::Json row = results.at(i);
            const engine::Json number = row.get("number");
            const engine::Json grade = row.get("curr_grade");
            if (!number.isString() || !grade.isString() || !isLevel(grade.asString())) {
                engine::log(
                    "dataHandlePropsData: row %zu skipped: number and curr_grade must be "
                    "texts, the grade a whole number",
                    i + 1);
                continue;
            }
            for (PropsInfo& prop : props) {
                if (prop.id != number.asString()) continue;
                prop.level = grade.asString();
                // Has to follow the new level, because the price is looked up from the prop as it
                // now stands.
                prop.gold = LocalData::getPropsGold(prop);
                break;
            }
        }
        // Levels and prices are the player's stored values: the count only.
        engine::logDebug("道具列表信息: %zu props", props.size());
    } else {
        engine::log("dataHandlePropsData: no prop levels in the reply, local levels kept");
    }
    // Also reached when the reply was unusable; the global list then holds the local levels.
    global->m_propsList = std::move(props);
    MyLog("in dataHandlePropsData end");
}

// The login log is requested only after the commit was accepted with code "1"; otherwise the chain
// ends here.
void commitRecv(const std::string& text) {
    MyLog("in commitRecv");
    std::optional<engine::Json> json = engine::Json::parse(text);
    if (!json || json->getString("code") != "1") return;
    ServerApi::send(ServerApi::loginlog(GameGlobal::getInstance()->m_playerInfo.id));
    MyLog("in commitRecv end");
}
