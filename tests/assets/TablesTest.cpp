// The data tables parse, have the shape the game reads (arrays of objects, integer values
// under the Chinese keys) and agree with the pictures shipped beside them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "AssetCatalog.h"

namespace assets_check {
namespace {

using nlohmann::json;

// Neither failure stops the test: a missing file yields an empty array and a malformed one a
// discarded value, so callers assert the shape before they index.
json readJson(const std::string& name) {
    std::ifstream in(assetsRoot() / name);
    if (!in) {
        ADD_FAILURE() << "missing " << name;
        return json::array();
    }
    // The false turns parse exceptions off; bad input comes back as a discarded value instead.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) ADD_FAILURE() << name << " does not parse";
    return j;
}

// The key's presence is tested first because indexing a const object with a missing key is
// undefined. Both 5.0 and "5" are refused, as neither is stored as an integer.
void expectIntegers(const json& row, std::initializer_list<const char*> keys,
                    const std::string& where) {
    for (const char* k : keys)
        EXPECT_TRUE(row.contains(k) && row[k].is_number_integer())
            << where << ": " << k << " must be an integer";
}

TEST(AssetTables, LevelTableHas25LevelsWithGrowingRowsAndBosses) {
    const json levels = readJson("Data/PointsInfo.json");
    ASSERT_TRUE(levels.is_array());
    // Further rows are allowed, but only the first 25 are checked.
    ASSERT_GE(levels.size(), 25u);
    int previousRows = 0, previousChance = 0;
    for (size_t i = 0; i < 25; ++i) {
        const json& row = levels[i];
        const std::string where = "level " + std::to_string(i + 1);
        expectIntegers(
            row, {"关卡id", "猪猪总行数", "是否有小boss", "小boss出现概率", "是否有大boss"}, where);
        // Place within a group of five levels: level 8 has i = 7 and gets index 3, level 25 gets
        // index 5.
        const int index = static_cast<int>(i % 5) + 1;
        // The defaults lie outside the ranges tested below, so a missing key fails there too.
        const int rows = row.value("猪猪总行数", 0), chance = row.value("小boss出现概率", -1);
        EXPECT_GE(rows, previousRows) << where;
        EXPECT_TRUE(rows >= 25 && rows <= 90) << where;
        EXPECT_TRUE(chance >= 0 && chance <= 100) << where;
        // Holds both ways: levels 5, 10, 15, 20 and 25 must have a big boss and the others must
        // not.
        EXPECT_EQ(row.value("是否有大boss", 0) != 0, index == 5) << where;
        if (index == 3 || index == 4) {
            EXPECT_NE(row.value("是否有小boss", 0), 0) << where;
            // Compared only along levels 3, 4, 8, 9, 13 and so on, strictly rising. Starting from
            // 0, level 3 already needs a chance of at least 1; chances on other levels leave
            // previousChance alone.
            EXPECT_GT(chance, previousChance) << where << ": small-boss chance should rise";
            previousChance = chance;
        }
        previousRows = rows;
    }
    // The row check above accepts equal neighbours, so a flat table would pass it; these two
    // limits force a rise of at least 35 rows overall.
    EXPECT_LE(levels[0].value("猪猪总行数", 0), 35);
    EXPECT_GE(levels[24].value("猪猪总行数", 0), 70);
}

TEST(AssetTables, PigTableCoversFifteenIdsAndMatchesThePictures) {
    const json pigs = readJson("Data/PigsProperties.json");
    ASSERT_TRUE(pigs.is_array());
    std::set<int> ids;
    // Indexed by chapter 1 to 5, with entry 0 unused. A chapter without an ordinary pig stays at 0
    // and fails the rising-speed check at the end.
    int ordinarySpeed[6] = {};
    for (const json& pig : pigs) {
        const int id = pig.value("猪猪id", 0);
        const std::string where = "pig " + std::to_string(id);
        expectIntegers(pig, {"猪猪id", "伤害数", "帧数", "猪猪速度", "速度范围"}, where);
        EXPECT_TRUE(ids.insert(id).second) << where << " twice";
        EXPECT_GE(pig.value("速度范围", 0), 1) << where;
        EXPECT_GE(pig.value("伤害数", 0), 1) << where;
        // Ids run in threes per chapter, ordinary, small, big: id 8 gives chapter 3 and kind 1, so
        // its first picture is Pig/Small3_1.png.
        const int chapter = (id - 1) / 3 + 1, kind = (id - 1) % 3;
        const char* stems[3] = {"Pig/Ordinary", "Pig/Small", "Pig/Big"};
        // The run asks for frames 1..N; the level picker always for 1..4.
        const int frames = std::max(pig.value("帧数", 0), 4);
        for (int f = 1; f <= frames; ++f) {
            std::string path =
                stems[kind] + std::to_string(chapter) + "_" + std::to_string(f) + ".png";
            EXPECT_TRUE(fs::exists(assetsRoot() / path)) << where << " needs " << path;
        }
        // The chapter bounds keep the write inside the six entries when the table holds ids above
        // 15.
        if (kind == 0 && chapter >= 1 && chapter <= 5)
            ordinarySpeed[chapter] = pig.value("猪猪速度", 0);
    }
    // With the duplicate check above, this makes each id from 1 to 15 appear exactly once.
    for (int id = 1; id <= 15; ++id)
        EXPECT_TRUE(ids.count(id)) << "pig id " << id << " missing";
    for (int c = 2; c <= 5; ++c)
        EXPECT_GT(ordinarySpeed[c], ordinarySpeed[c - 1]) << "chapter " << c;
}

TEST(AssetTables, PropsTableAndItsSideTablesAgree) {
    const json props = readJson("Data/PropsList.json");
    ASSERT_TRUE(props.is_array());
    std::set<int> ids;
    bool startsLocked = false;
    for (const json& p : props) {
        const int id = p.value("道具id", 0);
        const std::string where = "prop " + std::to_string(id);
        expectIntegers(p, {"道具id", "初始等级", "最高等级", "升级骨头基数", "升级骨头增长数"},
                       where);
        EXPECT_TRUE(p.contains("道具名") && p["道具名"].is_string()) << where;
        EXPECT_TRUE(p.contains("道具描述") && p["道具描述"].is_string()) << where;
        ids.insert(id);
        const int init = p.value("初始等级", 0), top = p.value("最高等级", 0);
        // Strictly below, so each prop has at least one upgrade to buy.
        EXPECT_LT(init, top) << where;
        startsLocked = startsLocked || init == 0;
        EXPECT_TRUE(fs::exists(assetsRoot() / ("PropsHouse/" + std::to_string(id) + ".png")))
            << where;
        const json points = readJson("Data/" + std::to_string(id) + "points.json");
        // Stops here because points[0] is indexed next, in the upgrade table named after the
        // prop's id.
        ASSERT_TRUE(points.is_array() && !points.empty() && points[0].is_object()) << where;
        // A prop starting at 0 is checked from "1->2", as no "0->1" entry is required. Starting at
        // 3 with top 10, the keys run from "3->4" to "9->10".
        for (int l = std::max(init, 1); l < top; ++l) {
            std::string key = std::to_string(l) + "->" + std::to_string(l + 1);
            EXPECT_TRUE(points[0].contains(key) && points[0][key].is_number_integer())
                << where << " " << key;
        }
        if (id == 1001) {
            EXPECT_EQ(init, 3);
            EXPECT_EQ(top, 10);
        }
        if (id == 1002) {
            EXPECT_LT(top, 30) << "the refill time 30 - level must stay positive";
        }
    }
    EXPECT_TRUE(ids.count(1001) && ids.count(1002));
    EXPECT_TRUE(startsLocked) << "no prop starts at level 0, so the unlock button is never used";

    const json house = readJson("Data/1001result.json");
    ASSERT_TRUE(house.is_array() && !house.empty());
    // The temporary string lives until the end of the whole call, so the pointer taken from it
    // stays valid inside expectIntegers.
    for (int l = 1; l <= 11; ++l)
        expectIntegers(house[0], {("等级" + std::to_string(l) + "概率").c_str()}, "1001result");
    const json rocket = readJson("Data/1003result.json");
    ASSERT_TRUE(rocket.is_array() && !rocket.empty());
    // The number of levels checked follows the prop's own top level, so raising that level in
    // PropsList.json demands new entries in 1003result.json.
    for (const json& p : props)
        if (p.value("道具id", 0) == 1003)
            for (int l = 1; l <= p.value("最高等级", 0); ++l) {
                // Named strings keep the characters alive for the pointers passed below.
                const std::string a = "等级" + std::to_string(l) + "顶怪数",
                                  b = "等级" + std::to_string(l) + "伤害数";
                expectIntegers(rocket[0], {a.c_str(), b.c_str()}, "1003result");
            }
}

// The top blood level's stars must fit left of the pause button on the HUD row.
TEST(AssetTables, FullBloodFitsTheHud) {
    const json props = readJson("Data/PropsList.json");
    int topBlood = 0;
    // Without a 1001 row this stays 0 and the fit is trivial; the props test above is what
    // requires that row.
    for (const json& p : props)
        if (p.value("道具id", 0) == 1001) topBlood = p.value("最高等级", 0);
    auto star = Catalog::get().size("GameInterface/LifeStar.png");
    auto pause = Catalog::get().size("GameInterface/Pause.png");
    ASSERT_TRUE(star && pause);
    // Left is the right edge of the last star in a row whose first star is centred at x 30; right
    // is the left edge of a button centred at 420. With 10 stars 30 wide and a button 60 wide, 315
    // against 390 fits.
    EXPECT_LE(480 / 16.0 + (topBlood - 0.5) * star->w, 480 * 7 / 8.0 - pause->w / 2.0);
}

}  // namespace
}  // namespace assets_check
