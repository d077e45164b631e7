// The game's handlers of server replies on any reply text. Input: one control byte, then
// the reply. The control byte's low two bits pick the reply (leaderboard, prop levels,
// login report, or the leaderboard through dataReciveHttpInfo's routing), bit 2 makes the
// player an account holder, bit 3 stores the text as the saved copy and hands the handler
// a failed request instead. A reply with "code" "1" replaces the list it carries (ranks in
// order, prop levels whole numbers, every local prop kept) and is kept as the saved copy;
// any other reply leaves the lists as they were; only an accepted login report sends the
// login log. Requests go to 127.0.0.1:9 and are dropped after each input.

#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MyTools.h"
#include "frame/Tags.h"
#include "net/DataHandlers.h"
#include "persistence/LocalData.h"

namespace {

enum Reply { kScores = 0, kProps = 1, kCommit = 2, kRoutedScores = 3 };

const std::string& dataDir() {
    static const std::string dir = [] {
        std::string path = fuzzsupport::scratchDir() + "/handlers/";
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath(path);
        files.setResourceRoot(fuzzsupport::assetsDir());
        std::string error;
        GameConfig::getInstance().set("serverBaseUrl", "http://127.0.0.1:9", &error);
        return path;
    }();
    return dir;
}

bool accepted(const std::string& text) {
    const auto json = engine::Json::parse(text);
    return json && json->getString("code") == "1";
}

void checkScores(const std::string& text, const std::vector<RankingInfo>& before) {
    const GameGlobal* global = GameGlobal::getInstance();
    if (!accepted(text)) {
        FUZZ_CHECK(global->m_rankingList == before);
        return;
    }
    const std::size_t rows = engine::Json::parse(text)->get("results").size();
    int last = 0;
    for (const RankingInfo& row : global->m_rankingList) {
        FUZZ_CHECK(row.rank > last && row.rank <= static_cast<int>(rows));
        last = row.rank;
    }
}

void checkProps(const std::string& text) {
    const std::vector<PropsInfo> local = LocalData::getLocalPropsInfoList();
    const std::vector<PropsInfo>& props = GameGlobal::getInstance()->m_propsList;
    FUZZ_CHECK(props.size() == local.size());
    for (std::size_t i = 0; i < props.size(); ++i) {
        FUZZ_CHECK(props[i].id == local[i].id);
        FUZZ_CHECK(MyTools::isPureDigital(props[i].level) && props[i].level.size() <= 9);
        FUZZ_CHECK(props[i].gold == LocalData::getPropsGold(props[i]));
        if (!accepted(text)) FUZZ_CHECK(props[i] == local[i]);
    }
}

void handle(int reply, const std::string& text) {
    if (reply == kScores) {
        dataHandleScoreData(text);
    } else if (reply == kProps) {
        dataHandlePropsData(text);
    } else if (reply == kCommit) {
        commitRecv(text);
    } else {
        dataReciveHttpInfo(text, RequestTag::kGetScoreList);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), !dataDir().empty());
    (void)ready;
    if (size == 0) return 0;
    const int control = data[0];
    const int reply = control & 3;
    const bool online = control & 4;
    const bool fromStore = (control & 8) && reply != kCommit;
    const std::string text(fuzzsupport::asText(data + 1, size - 1));

    fuzzsupport::clearDirectory(dataDir());
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    settings.reload();
    GameGlobal* global = GameGlobal::getInstance();
    global->m_isOnline = online ? 1 : 0;
    global->m_scoreListLoaded = global->m_propsListLoaded = false;
    global->m_rankingList = {RankingInfo{}};
    global->m_propsList.clear();
    const std::vector<RankingInfo> before = global->m_rankingList;

    const char* key = reply == kProps ? kPropsListInfoKey : kScoreListInfoKey;
    if (fromStore) settings.setStringForKey(key, text);
    handle(reply, fromStore ? "" : text);

    const bool kept = accepted(text) && !fromStore && reply != kCommit;
    FUZZ_CHECK(!kept || settings.getStringForKey(key) == text);
    if (reply == kProps) {
        if (!text.empty()) checkProps(text);
    } else if (reply != kCommit) {
        checkScores(text, before);
    }
    engine::HttpClient& client = engine::HttpClient::getInstance();
    const bool sentLog = reply == kCommit && accepted(text);
    const bool askedProps = reply == kRoutedScores && online;
    FUZZ_CHECK((client.inFlight() > 0) == (sentLog || askedProps));
    if (client.inFlight() > 0) client.shutdown();
    return 0;
}
