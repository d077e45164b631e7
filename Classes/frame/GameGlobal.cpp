/*
 * Builds and frees the one shared object, loads the level and pig tables from JSON on first demand
 * and answers lookups in them and in the props cache. Lookups return copies, so a prop is changed
 * by fetching it, editing the copy and handing that to setPropsById. Best stars are kept outside
 * the object, as text in UserDefault under starKey, and a chapter's rating is worked out from them
 * at each call. Faulty table data is logged and turned into zeros or an empty table.
 */
#include "frame/GameGlobal.h"

#include <climits>
#include <new>

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"

GameGlobal* GameGlobal::m_instance = nullptr;

namespace {

// A table value as a 32-bit integer: a missing key reads 0, as the table format says; a
// value of another type or out of range is logged and reads 0 too.
std::int32_t readTableInt(const engine::Json& row, const char* key, const char* file,
                          std::size_t index) {
    if (!row.has(key)) return 0;
    engine::Json value = row.get(key);
    // LLONG_MIN is the fallback passed to asInt and marks a value that is no integer. It lies
    // outside the 32-bit range, so no acceptable value can be mistaken for it.
    long long number = value.asInt(LLONG_MIN);
    if (number == LLONG_MIN || number < INT32_MIN || number > INT32_MAX) {
        engine::log("%s: row %zu: \"%s\" is not a 32-bit integer, read as 0", file, index + 1, key);
        return 0;
    }
    return static_cast<std::int32_t>(number);
}

// The rows of a table file, or an empty list (logged) when the file is missing, does not
// parse or is not an array.
template <typename Record, typename Fill>
std::vector<Record> readTable(const char* file, Fill fill) {
    std::vector<Record> rows;
    std::optional<std::string> text = engine::FileUtils::getInstance().getStringFromFile(file);
    if (!text) {
        engine::log("%s: missing or unreadable, table left empty", file);
        return rows;
    }
    std::optional<engine::Json> table = engine::Json::parse(*text);
    if (!table || !table->isArray()) {
        engine::log("%s: not a JSON array, table left empty", file);
        return rows;
    }
    for (std::size_t i = 0; i < table->size(); ++i) {
        engine::Json row = table->at(i);
        Record record;
        // The reader passed to fill is bound to this row, so a table's fill function names just
        // its columns. A row whose values all read 0 is still appended, which keeps positions
        // equal to those in the file; getPointsInfo relies on that.
        fill([&](const char* key) { return readTableInt(row, key, file, i); }, record);
        rows.push_back(record);
    }
    return rows;
}

}  // namespace

GameGlobal* GameGlobal::getInstance() {
    if (!m_instance) {
        m_instance = new (std::nothrow) GameGlobal();
        if (m_instance) m_instance->init();
    }
    return m_instance;
}

void GameGlobal::destroyInstance() {
    MyLog("in GameGlobal::destroyInstance");
    // The pointer is cleared before the release, so that code running during destruction cannot
    // get the dying object from getInstance. A later getInstance builds a fresh one with empty
    // tables.
    GameGlobal* instance = m_instance;
    m_instance = nullptr;
    if (instance) instance->release();
    MyLog("in GameGlobal::destroyInstance end");
}

void GameGlobal::initData() {
    MyLog("in GameGlobal::initData");
    m_runBones = 0;
    m_runChests = 0;
    MyLog("in GameGlobal::initData end");
}

PropsInfo GameGlobal::getPropsById(const std::string& id) const {
    MyLog("in GameGlobal::getPropsById");
    for (const PropsInfo& props : m_propsList) {
        if (props.id == id) return props;
    }
    if (m_propsList.empty()) {
        engine::log("GameGlobal::getPropsById(%s): the props cache is empty", id.c_str());
        return PropsInfo();
    }
    // An unknown id gives the last prop without a log line; compare the id of the returned copy to
    // detect a miss.
    return m_propsList.back();
}

void GameGlobal::setPropsById(const PropsInfo& info, const std::string& id) {
    MyLog("in GameGlobal::setPropsById");
    for (PropsInfo& props : m_propsList) {
        if (props.id == id) {
            // The whole record is copied, its id included: if info.id differs from id, the entry
            // is found under the new id afterwards. Later entries with the same id stay as they
            // are.
            props = info;
            break;
        }
    }
    MyLog("in GameGlobal::setPropsById end");
}

namespace {

// x of a lane's point: the centre line plus `spread` design units per lane from lane 2.
float laneX(int lane, float spread) {
    float centre = engine::Director::getInstance().getWinSize().width * 0.5f;
    if (lane < 0 || lane > 4) return centre;
    // With a spread of 40, lane 0 lies at centre - 80 and lane 3 at centre + 40.
    return centre + static_cast<float>(lane - 2) * spread;
}

}  // namespace

engine::Vec2 GameGlobal::getStartPosByRoadNum(int lane) const {
    return {laneX(lane, 40), 643};
}

engine::Vec2 GameGlobal::getEndPosByRoadNum(int lane) const {
    // The spread grows from 40 at the start to 110 here, so the lanes fan out towards the player:
    // lane 4 goes from centre + 80 at y 643 to centre + 220 at y 0.
    return {laneX(lane, 110), 0};
}

void GameGlobal::showMsg(const std::string& text) {
    MyLog("in GameGlobal::showMsg");
    // The box adds itself to the running scene. While another box is shown the new one is refused,
    // and the text is then dropped.
    MsgBox::create(MsgBox::withText(text, 1), false);
    MyLog("in GameGlobal::showMsg end");
}

std::string GameGlobal::starKey(int level) {
    return "StarNum_SmallPoints." + std::to_string(level);
}

void GameGlobal::cleanPointsStarNum() {
    MyLog("in GameGlobal::cleanPointsStarNum");
    for (int level = 1; level <= 25; ++level) {
        engine::UserDefault::getInstance().setStringForKey(starKey(level), "");
    }
    MyLog("in GameGlobal::cleanPointsStarNum end");
}

int GameGlobal::getBigPointsStarNum(int chapter) const {
    MyLog("in GameGlobal::getBigPointsStarNum");
    int sum = 0;
    // Chapter 2 covers levels 6 to 10.
    for (int level = 5 * chapter - 4; level <= 5 * chapter; ++level) {
        // The limit of three characters keeps the number at 999 or less, so std::stoi cannot
        // overflow on a damaged value.
        std::string stored = engine::UserDefault::getInstance().getStringForKey(starKey(level));
        // Counts are stored as decimal text; an empty or non-numeric value counts 0.
        if (MyTools::isPureDigital(stored) && stored.size() <= 3) sum += std::stoi(stored);
    }
    // Stored counts of 2, 2, 2, 2 and 1 add up to 9 and give 2 stars; 8 would give 1 and 12 would
    // give 3.
    if (sum <= 0) return 0;
    if (sum <= 8) return 1;
    if (sum <= 11) return 2;
    return 3;
}

void GameGlobal::getPointsData() {
    MyLog("in GameGlobal::getPointsData");
    // The keys must match the file's column names exactly, since a missing key reads 0 without a
    // log line. The assignment replaces the whole table, so a failed reload also discards the rows
    // loaded before.
    m_pointsInfo = readTable<PointsInfo>("Data/PointsInfo.json", [](auto read, PointsInfo& info) {
        info.pointsId = read("关卡id");
        info.pigsLines = read("猪猪总行数");
        info.hasSmallBoss = read("是否有小boss");
        info.smallBossProb = read("小boss出现概率");
        info.hasBigBoss = read("是否有大boss");
    });
    MyLog("in GameGlobal::getPointsData end");
}

PointsInfo GameGlobal::getPointsInfo(int level) {
    MyLog("in GameGlobal::getPointsInfo");
    if (m_pointsInfo.empty()) getPointsData();
    // The row is chosen by position, not by pointsId: level 1 is row 0. Level 0 would pass the
    // size comparison, so the lower bound needs its own test before 1 is subtracted.
    if (level < 1 || static_cast<std::size_t>(level) > m_pointsInfo.size()) {
        engine::log("GameGlobal::getPointsInfo: level %d is not in the level table (%zu rows)",
                    level, m_pointsInfo.size());
        return PointsInfo();
    }
    return m_pointsInfo[static_cast<std::size_t>(level) - 1];
}

void GameGlobal::getPigsData() {
    MyLog("in GameGlobal::getPigsData");
    m_pigsProperties =
        readTable<PigsProperties>("Data/PigsProperties.json", [](auto read, PigsProperties& pig) {
            pig.pigId = read("猪猪id");
            pig.damage = read("伤害数");
            pig.frameNum = read("帧数");
            pig.speed = read("猪猪速度");
            pig.speedRange = read("速度范围");
        });
    MyLog("in GameGlobal::getPigsData end");
}

PigsProperties GameGlobal::getPigsProperties(int pigId) {
    MyLog("in GameGlobal::getPigsProperties");
    // An empty table is loaded again at each call, so a missing file is retried and logged each
    // time.
    if (m_pigsProperties.empty()) getPigsData();
    for (const PigsProperties& pig : m_pigsProperties) {
        if (pig.pigId == pigId) return pig;
    }
    if (m_pigsProperties.empty()) {
        engine::log("GameGlobal::getPigsProperties(%d): the pig table is empty", pigId);
        return PigsProperties();
    }
    return m_pigsProperties.front();
}

void GameGlobal::playEffect(const std::string& path) {
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect(path);
}
