/*
 * Loads and saves a guest's progress and works out upgrade values from the JSON tables under
 * "Data/". Numbers are enciphered through DataHide on the way to WRFileUtils and pass through
 * storedDigits on the way back, which yields digits or an empty text, so the reader supplies the
 * fallback. initLocalData ties the loading together and places the result in GameGlobal. For a
 * prop the order matters: the id gives the storage key, the key the level, and the level the
 * price.
 */
#include "persistence/LocalData.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "frame/GameGlobal.h"
#include "frame/MyTools.h"
#include "persistence/DataHide.h"
#include "persistence/WRFileUtils.h"

namespace {

constexpr const char* kWriteMode = "w+";

// Text that does not start with a number gives 0, and a value beyond 64 bits is clamped to the
// nearest limit, so callers need no error path.
long long toInteger(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// What the value cipher writes: 32 hexadecimal digits.
bool isCiphertext(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The stored item deciphered, or "" when it is absent or unusable. An item that is there
// but holds no enciphered number (empty, not 32 hexadecimal digits, not digits once
// deciphered) is moved aside first, so that the next save does not destroy it unseen.
std::string storedDigits(const std::string& key) {
    WRFileUtils* files = WRFileUtils::getInstance();
    const std::string cipher = files->getFileByName(key);
    // An empty result alone is ambiguous: an absent item is the normal case and ends here, while
    // an empty one that exists goes on to be moved aside.
    if (cipher.empty() && !files->hasFile(key)) return "";
    if (!isCiphertext(cipher)) {
        files->moveAside(key, cipher.empty() ? "is empty" : "is not an enciphered number");
        return "";
    }
    std::string plain = DataHide::getInstance()->getDataAsPlaintext(cipher);
    if (!MyTools::isPureDigital(plain)) {
        files->moveAside(key, "does not decipher to a number");
        return "";
    }
    return plain;
}

// The first element of a table under "Data/", or nothing when it does not parse.
std::optional<engine::Json> firstRow(const std::string& file) {
    auto text = engine::FileUtils::getInstance().getStringFromFile(file);
    if (!text) return std::nullopt;
    auto table = engine::Json::parse(*text);
    if (!table || !table->isArray() || table->size() == 0) return std::nullopt;
    engine::Json row = table->at(0);
    // A first element that is not an object counts as no row, so callers can look up columns
    // without checking its type.
    if (!row.isObject()) return std::nullopt;
    return row;
}

// A prop id as it may go into a resource path: no way out of "Data/".
bool isPlainId(const std::string& id) {
    return !id.empty() && id.find('/') == std::string::npos && id.find("..") == std::string::npos;
}

// The record's items (curpoints, gold, score), each enciphered.
WRFileUtils::Items recordItems(const PlayerInfo& info) {
    DataHide* hide = DataHide::getInstance();
    return {{LocalData::kCurpointsKey, hide->setDataAsCiphertext(info.curpoints)},
            {LocalData::kGoldKey, hide->setDataAsCiphertext(info.gold)},
            {LocalData::kScoreKey, hide->setDataAsCiphertext(info.score)}};
}

// Each prop's level item, enciphered.
WRFileUtils::Items levelItems(const std::vector<PropsInfo>& list) {
    DataHide* hide = DataHide::getInstance();
    WRFileUtils::Items items;
    for (const auto& prop : list)
        items.emplace_back(LocalData::propLevelKey(prop), hide->setDataAsCiphertext(prop.level));
    return items;
}

// 0 stands for the current time, so the epoch itself cannot be asked for. localtime_r fills the
// caller's own struct rather than a shared static one.
std::tm localCalendar(std::time_t seconds) {
    if (seconds == 0) seconds = std::time(nullptr);
    std::tm calendar{};
    localtime_r(&seconds, &calendar);
    return calendar;
}

}  // namespace

void LocalData::setPlayerId(const std::string& id) {
    // The id is stored as given, without the value cipher the numbers pass through, so getPlayerId
    // returns the item directly.
    WRFileUtils::getInstance()->saveFile(kPlayerIdKey, id, kWriteMode);
}

std::string LocalData::getPlayerId() {
    return WRFileUtils::getInstance()->getFileByName(kPlayerIdKey);
}

PlayerInfo LocalData::getLocalPlayerInfo() {
    PlayerInfo info;
    WRFileUtils* files = WRFileUtils::getInstance();
    // No level stored: a new guest, whatever else lies in the store.
    if (files->getFileByName(kCurpointsKey).empty()) {
        if (files->hasFile(kCurpointsKey)) files->moveAside(kCurpointsKey, "is empty");
        return info;
    }
    struct Field {
        const char* key;
        std::string PlayerInfo::*member;
    };
    const Field fields[] = {{kCurpointsKey, &PlayerInfo::curpoints},
                            {kGoldKey, &PlayerInfo::gold},
                            {kScoreKey, &PlayerInfo::score}};
    for (const auto& field : fields) {
        std::string value = storedDigits(field.key);
        // Each field falls back on its own: an unusable item leaves the value PlayerInfo starts
        // with, and the other fields still load.
        if (!value.empty()) info.*field.member = value;
    }
    return info;
}

void LocalData::saveLocalPlayerInfo(const PlayerInfo& info) {
    WRFileUtils::getInstance()->saveFiles(recordItems(info));
}

std::string LocalData::propLevelKey(const PropsInfo& prop) {
    return std::string(kPropLevelPrefix) + prop.id + kPropLevelSuffix;
}

// Only prop.id and prop.initLevel are read, so both must be set before the call; a prop with no
// usable stored level is at its initial one.
std::string LocalData::getPropsLevel(const PropsInfo& prop) {
    std::string level = storedDigits(propLevelKey(prop));
    return level.empty() ? prop.initLevel : level;
}

std::string LocalData::getPropsGold(const PropsInfo& prop) {
    // The levels are compared as text. At the top level there is no next upgrade, so the price is
    // empty rather than "0".
    if (prop.level == prop.maxLevel) return "";
    // Wrap-around instead of overflow for absurd table values.
    const auto base = static_cast<std::uint64_t>(toInteger(prop.upgradeBase));
    const auto step = static_cast<std::uint64_t>(toInteger(prop.upgradeStep));
    const auto level = static_cast<std::uint64_t>(toInteger(prop.level));
    // The price rises linearly with the current level: base 100, step 50 and level 3 give 100 + 50
    // * 3 = 250.
    const std::uint64_t cost = base + step * level;
    return MyTools::LLIntToStr(static_cast<long long>(cost));
}

void LocalData::saveLocalPropsInfoList(const std::vector<PropsInfo>& list) {
    WRFileUtils::getInstance()->saveFiles(levelItems(list));
}

void LocalData::saveLocalProgress(const PlayerInfo& info, const std::vector<PropsInfo>& list) {
    // Levels and record go out in a single saveFiles call, with the record's three items after the
    // levels.
    WRFileUtils::Items items = levelItems(list);
    const WRFileUtils::Items record = recordItems(info);
    items.insert(items.end(), record.begin(), record.end());
    WRFileUtils::getInstance()->saveFiles(items);
}

std::vector<PropsInfo> LocalData::getLocalPropsInfoList() {
    std::vector<PropsInfo> list;
    auto text = engine::FileUtils::getInstance().getStringFromFile("Data/PropsList.json");
    if (!text) return list;
    auto table = engine::Json::parse(*text);
    // An unreadable or malformed table gives an empty list, not an error.
    if (!table || !table->isArray()) return list;
    for (std::size_t i = 0; i < table->size(); ++i) {
        const engine::Json row = table->at(i);
        PropsInfo prop;
        prop.id = MyTools::LLIntToStr(row.getInt("道具id"));
        prop.name = row.getString("道具名");
        prop.initLevel = MyTools::LLIntToStr(row.getInt("初始等级"));
        prop.maxLevel = MyTools::LLIntToStr(row.getInt("最高等级"));
        prop.content = row.getString("道具描述");
        prop.upgradeBase = MyTools::LLIntToStr(row.getInt("升级骨头基数"));
        prop.upgradeStep = MyTools::LLIntToStr(row.getInt("升级骨头增长数"));
        // Must follow the id and initial level above and precede the price below, because
        // getPropsGold reads prop.level and prop.maxLevel.
        prop.level = getPropsLevel(prop);
        prop.gold = getPropsGold(prop);
        list.push_back(prop);
    }
    return list;
}

void LocalData::initLocalData() {
    GameGlobal* global = GameGlobal::getInstance();
    global->m_playerInfo = getLocalPlayerInfo();
    global->m_propsList = getLocalPropsInfoList();
    // Set after both the record and the prop list are in place; it is set even when they hold
    // nothing but defaults.
    global->m_guestSaveLoaded = true;
}

std::string LocalData::getPropsPoints(const PropsInfo& prop) {
    // The id is checked before it becomes part of a path, so an empty id or one with "/" or ".."
    // gives empty text and no file is opened.
    if (prop.level == prop.maxLevel || !isPlainId(prop.id)) return "";
    auto row = firstRow("Data/" + prop.id + "points.json");
    if (!row) return "";
    // Columns are named by the step they describe: level "3" looks up "3->4".
    const std::string key = prop.level + "->" + MyTools::LLIntToStr(toInteger(prop.level) + 1);
    return MyTools::LLIntToStr(row->getInt(key, 0));
}

std::string LocalData::getHouseProbByLevel(const std::string& level) {
    const long long number = toInteger(level);
    // Levels outside 1 to 11, and text that is no number (read as 0), give "5", as does an
    // unusable table. Level "3" looks up "等级3概率".
    if (number < 1 || number > 11) return "5";
    auto row = firstRow("Data/1001result.json");
    if (!row) return "5";
    return MyTools::LLIntToStr(row->getInt("等级" + level + "概率", 0));
}

int LocalData::getRocketResult(const std::string& level, int selector) {
    // These two values hold only when the table cannot be used. Once a row is found both are
    // replaced, with 0 as the fallback for a missing column.
    long long monsters = 2;
    long long damage = 3;
    if (auto row = firstRow("Data/1003result.json")) {
        monsters = row->getInt("等级" + level + "顶怪数", 0);
        damage = row->getInt("等级" + level + "伤害数", 0);
    }
    // Any non-zero selector picks the 顶怪数 column, 0 the 伤害数 column.
    return static_cast<int>(selector != 0 ? monsters : damage);
}

std::string LocalData::getLocalTime() {
    const std::tm now = localCalendar(0);
    std::string text;
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections. The six parts run from
    // year to second, as in 2031/12/25/18/30/45.
    for (int part :
         {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec}) {
        if (!text.empty()) text += "/";
        text += MyTools::IntToStr(part);
    }
    return text;
}

// For the parts of one date, pass the same non-zero seconds to getYear, getMonth and getDay; with
// 0 each call reads the clock anew, and midnight may fall between them.
int LocalData::getYear(std::time_t seconds) {
    return localCalendar(seconds).tm_year + 1900;
}

int LocalData::getMonth(std::time_t seconds) {
    return localCalendar(seconds).tm_mon + 1;
}

int LocalData::getDay(std::time_t seconds) {
    return localCalendar(seconds).tm_mday;
}
