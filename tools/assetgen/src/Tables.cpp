// The game's data tables under Data/: levels, pigs, props and the prop side tables, in the
// JSON shapes the game reads (arrays of objects, integer values, Chinese keys).

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "Registry.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;

// The false turns off ASCII escaping, so Chinese keys stay readable as UTF-8. Keys keep the order
// in which they were inserted, because Json is the ordered variant.
std::string dump(const Json& j) {
    return j.dump(2, ' ', false) + "\n";
}

// 25 levels, 5 per chapter. Rows grow from 30 to 80; levels 3 and 4 of a chapter bring a
// small boss at a chance that rises through the game; level 5 is the big boss.
Json pointsInfo() {
    Json levels = Json::array();
    for (int level = 1; level <= 25; ++level) {
        // Both count from 1: level 8 is chapter 2, index 3.
        const int chapter = (level - 1) / 5 + 1, index = (level - 1) % 5 + 1;
        // The 50.0 keeps the division fractional and lround picks the nearest whole row: level 8
        // gives 30 + 350 / 24 = 44.6, so 45.
        const int rows = static_cast<int>(std::lround(30 + 50.0 * (level - 1) / 24));
        const bool small = index == 3 || index == 4;
        const bool big = index == 5;
        Json row;
        row["关卡id"] = level;
        row["猪猪总行数"] = rows;
        row["是否有小boss"] = small ? 1 : 0;
        // Starts at 8 and gains 6 per chapter, plus 3 for the fourth level: level 8 gets 14, level
        // 9 gets 17 and level 24 gets 35. Levels without a small boss get 0.
        row["小boss出现概率"] = small ? 8 + 6 * (chapter - 1) + (index == 4 ? 3 : 0) : 0;
        row["是否有大boss"] = big ? 1 : 0;
        levels.push_back(row);
    }
    return levels;
}

// Frame counts match the pictures shipped (Pig/<kind><c>_1..4.png).
Json pigsProperties() {
    Json pigs = Json::array();
    for (int chapter = 1; chapter <= 5; ++chapter) {
        const int step = chapter - 1;
        // Columns are damage, frame count, speed and speed range. Speeds and ranges grow with the
        // chapter, apart from the big boss's range, which stays at 1; an ordinary pig goes from
        // 220 and 40 to 320 and 80.
        const int rows[3][4] = {{1, 4, 220 + 25 * step, 40 + 10 * step},  // ordinary
                                {2, 4, 180 + 20 * step, 30 + 10 * step},  // small boss
                                {3, 4, 100 + 10 * step, 1}};              // big boss
        for (int kind = 0; kind < 3; ++kind) {
            Json pig;
            // Ids run from 1 to 15 without gaps, three per chapter: the small boss of chapter 2 is
            // 3 + 1 + 1 = 5.
            pig["猪猪id"] = 3 * step + kind + 1;
            pig["伤害数"] = rows[kind][0];
            pig["帧数"] = rows[kind][1];
            pig["猪猪速度"] = rows[kind][2];
            pig["速度范围"] = rows[kind][3];
            pigs.push_back(pig);
        }
    }
    return pigs;
}

struct PropDef {
    int id;
    const char* name;
    int initLevel, maxLevel;
    const char* description;
    int base, step;
};

// A new entry here brings its own list row and points file, but a result table has to be added by
// hand in registerTables.
const PropDef kProps[] = {
    {1001, "生命之心", 3, 10, "每升一级，狗狗多一颗生命星，能多挨一次撞。", 200, 100},
    {1002, "冲锋时间", 1, 10, "每升一级，冲锋多持续0.5秒，冲锋按钮也充得更快。", 150, 80},
    {1003, "顶猪号角", 0, 5, "神秘的号角，先解锁再慢慢升级，它的威力敬请期待！", 300, 150},
};

Json propsList() {
    Json props = Json::array();
    for (const auto& p : kProps) {
        Json row;
        row["道具id"] = p.id;
        row["道具名"] = p.name;
        row["初始等级"] = p.initLevel;
        row["最高等级"] = p.maxLevel;
        row["道具描述"] = p.description;
        row["升级骨头基数"] = p.base;
        row["升级骨头增长数"] = p.step;
        props.push_back(row);
    }
    return props;
}

// One object with a key per upgrade, worth ten times the level reached: prop 1001 runs from "3->4"
// at 40 to "9->10" at 100. initLevel must be below maxLevel, otherwise steps stays null and the
// array holds a null.
Json propPoints(const PropDef& p) {
    Json steps;
    for (int level = p.initLevel; level < p.maxLevel; ++level)
        steps[std::to_string(level) + "->" + std::to_string(level + 1)] = 10 * (level + 1);
    return Json::array({steps});
}

// A single row with the level inside each key, rising by 5 from 5 at level 1 to 55 at level 11.
Json houseProbabilities() {
    Json row;
    for (int level = 1; level <= 11; ++level)
        row["等级" + std::to_string(level) + "概率"] = 5 * level;
    return Json::array({row});
}

// Covers levels 1 to 5, up to the maximum of prop 1003; its starting level 0 has no entry. Level 1
// gives 3 and 4, level 5 gives 7 and 8.
Json rocketResults() {
    Json row;
    for (int level = 1; level <= 5; ++level) {
        row["等级" + std::to_string(level) + "顶怪数"] = 2 + level;
        row["等级" + std::to_string(level) + "伤害数"] = 3 + level;
    }
    return Json::array({row});
}

}  // namespace

// All tables form one job, and main collects a job's outputs only after it returns, so an
// exception in one builder means that no table is written.
void registerTables(std::vector<Job>& jobs) {
    jobs.push_back(Job{"tables", [](Sink& sink) {
                           sink.putText("Data/PointsInfo.json", dump(pointsInfo()));
                           sink.putText("Data/PigsProperties.json", dump(pigsProperties()));
                           sink.putText("Data/PropsList.json", dump(propsList()));
                           for (const auto& p : kProps)
                               sink.putText("Data/" + std::to_string(p.id) + "points.json",
                                            dump(propPoints(p)));
                           sink.putText("Data/1001result.json", dump(houseProbabilities()));
                           sink.putText("Data/1003result.json", dump(rocketResults()));
                       }});
}

}  // namespace assetgen
