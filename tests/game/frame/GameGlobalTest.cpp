// GameGlobal's own rules: the level and pig tables read from fixture files, the
// props cache lookup, the chapter stars from the settings store, and a fresh
// instance after destroyInstance.

#include "frame/GameGlobal.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "engine/ControlButton.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "frame/MsgBox.h"

namespace {

// Points the resource root at small fixture tables instead of the real assets, so the expected
// rows below are fixed by the test data. Tests that need a different set of tables, or the real
// pictures, switch the root again themselves.
class GameGlobalTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // Has to follow the base set-up, which may set the root to the real assets and would undo
        // this. No table has been read yet, because the base also destroys the GameGlobal instance
        // and lookups load on demand.
        useTables("tables");
    }
    static void useTables(const std::string& folder) {
        // HOOF_TEST_DATA must be set to the directory that holds frame/.
        engine::FileUtils::getInstance().setResourceRoot(
            std::string(std::getenv("HOOF_TEST_DATA")) + "/frame/" + folder);
    }
};

// Fills in just the two fields the lookup tests compare; the rest keep their defaults.
PropsInfo prop(const std::string& id, const std::string& level) {
    PropsInfo info;
    info.id = id;
    info.level = level;
    return info;
}

}  // namespace

TEST_F(GameGlobalTest, FreshInstanceStartsEmptyAndDestroyGivesANewOne) {
    GameGlobal* global = GameGlobal::getInstance();
    EXPECT_EQ(global, GameGlobal::m_instance);
    EXPECT_EQ(global->m_isOnline, 0);
    EXPECT_EQ(global->m_runLevel, 0);
    EXPECT_EQ(global->m_playerInfo, PlayerInfo());
    EXPECT_TRUE(global->m_propsList.empty());
    EXPECT_FALSE(global->m_propsListLoaded);

    global->m_isOnline = 1;
    global->m_runBones = 9;
    global->m_runChests = 1;
    global->m_runLevel = 4;
    // initData clears the counters of a run but is not a full reset: bones and chests go back to 0
    // while the level stays.
    global->initData();
    EXPECT_EQ(global->m_runBones, 0);
    EXPECT_EQ(global->m_runChests, 0);
    EXPECT_EQ(global->m_runLevel,
              4);  // the last run's level survives for the chapter map

    GameGlobal::destroyInstance();
    EXPECT_EQ(GameGlobal::m_instance, nullptr);
    // The flag was set to 1 above, so reading 0 shows that the new instance takes nothing over
    // from the destroyed one.
    EXPECT_EQ(GameGlobal::getInstance()->m_isOnline, 0);
}

// The record is held by value and its numbers are strings. Spending gold therefore takes three
// steps: copy the record, change the copy, assign it back.
TEST_F(GameGlobalTest, CopiesOfThePlayerRecordChangeNothingUntilAssignedBack) {
    GameGlobal* global = GameGlobal::getInstance();
    PlayerInfo copy = global->m_playerInfo;
    EXPECT_EQ(copy.curpoints, "1");
    EXPECT_EQ(copy.gold, "300");
    copy.gold = "120";
    EXPECT_EQ(global->m_playerInfo.gold, "300");
    global->m_playerInfo = copy;
    EXPECT_EQ(global->m_playerInfo.gold, "120");
}

TEST_F(GameGlobalTest, LevelTableIsLookedUpByPosition) {
    GameGlobal* global = GameGlobal::getInstance();
    PointsInfo first = global->getPointsInfo(1);
    // The first fixture row carries the number 7, so a lookup by the row's own number would not
    // find it for level 1.
    EXPECT_EQ(first.pointsId, 7);  // position 1, whatever its own number says
    EXPECT_EQ(first.pigsLines, 30);
    EXPECT_EQ(global->getPointsInfo(3), (PointsInfo{3, 50, 1, 100, 1}));
    EXPECT_EQ(global->m_pointsInfo.size(), 3u);

    // Positions run from 1 to the row count, here 3. Both sides of that range give a default
    // record instead of the nearest row.
    for (int outside : {0, 4, -1}) {
        EXPECT_EQ(global->getPointsInfo(outside), PointsInfo()) << outside;
    }
    EXPECT_TRUE(logged("level 4 is not in the level table (3 rows)"));
}

TEST_F(GameGlobalTest, PigTableFallsBackToTheFirstRowAndReadsMissingKeysAsZero) {
    GameGlobal* global = GameGlobal::getInstance();
    EXPECT_EQ(global->getPigsProperties(1), (PigsProperties{1, 10, 4, 200, 30}));
    // Unlike levels, pigs are found by their own number. The first row is pig 4, so the unknown
    // number 99 yields pig 4's values, not pig 1's.
    EXPECT_EQ(global->getPigsProperties(99), (PigsProperties{4, 12, 4, 260, 40}));
    EXPECT_EQ(global->getPigsProperties(2).speedRange,
              0);                      // the row has no "速度范围"
    EXPECT_FALSE(logged("速度范围"));  // a missing key is the format's own rule

    // Values that are not 32-bit integers read 0 and say so.
    EXPECT_EQ(global->getPigsProperties(3), (PigsProperties{3, 0, 0, 0, 1}));
    EXPECT_TRUE(logged("row 4: \"伤害数\" is not a 32-bit integer"));
    EXPECT_TRUE(logged("row 4: \"猪猪速度\" is not a 32-bit integer"));
}

TEST_F(GameGlobalTest, MissingOrDamagedTablesStayEmpty) {
    // Each pass needs a new instance, since one that had already loaded its tables would not read
    // them again, and an emptied log, so that messages from the first folder cannot satisfy the
    // checks for the second.
    for (const char* folder : {"broken", "no-such-folder"}) {
        SCOPED_TRACE(folder);
        GameGlobal::destroyInstance();
        m_log.clear();
        useTables(folder);
        GameGlobal* global = GameGlobal::getInstance();
        EXPECT_EQ(global->getPointsInfo(1), PointsInfo());
        EXPECT_TRUE(global->m_pointsInfo.empty());
        EXPECT_EQ(global->getPigsProperties(1), PigsProperties());
        EXPECT_TRUE(global->m_pigsProperties.empty());
        EXPECT_TRUE(logged("Data/PointsInfo.json"));
        EXPECT_TRUE(logged("Data/PigsProperties.json"));
    }
    // An empty table is read again on the next lookup, so a file that appears is
    // used.
    useTables("tables");
    // This is still the instance from the no-such-folder pass; it is not destroyed first, so the
    // row can come only from a second read.
    EXPECT_EQ(GameGlobal::getInstance()->getPointsInfo(2).pigsLines, 40);
}

TEST_F(GameGlobalTest, PropsLookupMatchesIdsExactlyAndFallsBackToTheLast) {
    GameGlobal* global = GameGlobal::getInstance();
    EXPECT_EQ(global->getPropsById("1001"),
              PropsInfo());  // empty cache: an empty record
    EXPECT_TRUE(logged("props cache is empty"));

    // The id 1001 stands both first and last with different levels, which tells the two rules
    // apart: level 1 means the first match was taken, level 9 the fallback to the last record.
    global->m_propsList = {prop("1001", "1"), prop("1002", "2"), prop("1003", "3"),
                           prop("1001", "9")};
    EXPECT_EQ(global->getPropsById("1002").level, "2");
    EXPECT_EQ(global->getPropsById("1001").level, "1");   // the first match
    EXPECT_EQ(global->getPropsById("1004").level, "9");   // none: the last record
    EXPECT_EQ(global->getPropsById("1002 ").level, "9");  // byte for byte
    EXPECT_EQ(global->getPropsById("").level, "9");

    global->setPropsById(prop("1001", "5"), "1001");
    EXPECT_EQ(global->m_propsList[0].level, "5");
    EXPECT_EQ(global->m_propsList[3].level,
              "9");  // only the first match is replaced
    std::vector<PropsInfo> before = global->m_propsList;
    // The setter has no fallback: an unknown id neither overwrites the last record, as the
    // getter's rule might suggest, nor adds a new one.
    global->setPropsById(prop("1009", "7"), "1009");
    EXPECT_EQ(global->m_propsList, before);

    // The lookup returns a copy, so a changed record reaches the cache only through setPropsById.
    PropsInfo copy = global->getPropsById("1003");
    copy.level = "4";
    EXPECT_EQ(global->getPropsById("1003").level, "3");
}

// Chapter n covers levels 5n - 4 to 5n, and the sum of their stars picks the result: 0 gives 0, 1
// to 8 give 1, 9 to 11 give 2, and 12 or more give 3. The cases sit on both sides of each step,
// such as 3 + 3 + 2 = 8 against 3 + 3 + 3 = 9.
TEST_F(GameGlobalTest, ChapterStarsMapTheSumOfTheFiveLevels) {
    auto& settings = engine::UserDefault::getInstance();
    GameGlobal* global = GameGlobal::getInstance();
    EXPECT_EQ(global->getBigPointsStarNum(2), 0);  // never played

    struct Case {
        std::vector<const char*> stars;  // levels 6..10 of chapter 2
        int expected;
    } cases[] = {
        {{"0", "0", "0", "0", "0"}, 0}, {{"1", "", "", "", ""}, 1},
        {{"3", "3", "2", "", ""}, 1},   {{"3", "3", "3", "", ""}, 2},
        {{"3", "3", "3", "2", ""}, 2},  {{"3", "3", "3", "3", ""}, 3},
        {{"3", "3", "3", "3", "3"}, 3}, {{"3", "x", "3", "3", "-1"}, 2},
    };
    // Every case writes all five keys, so nothing is left over from the case before. In the last
    // one both "x" and "-1" count as 0: 3 + 3 + 3 = 9 gives 2, whereas subtracting the -1 would
    // leave 8 and give 1.
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i)
            settings.setStringForKey(GameGlobal::starKey(6 + i), c.stars[i]);
        EXPECT_EQ(global->getBigPointsStarNum(2), c.expected)
            << c.stars[0] << c.stars[1] << c.stars[2] << c.stars[3] << c.stars[4];
    }
    // Neighbouring chapters' levels do not count.
    settings.setStringForKey(GameGlobal::starKey(5), "3");
    // Level 5 is the last of chapter 1 and level 11 the first of chapter 3; 3 stars alone make
    // each chapter's sum 3, hence 1.
    settings.setStringForKey(GameGlobal::starKey(11), "3");
    EXPECT_EQ(global->getBigPointsStarNum(1), 1);
    EXPECT_EQ(global->getBigPointsStarNum(3), 1);

    GameGlobal::cleanPointsStarNum();
    // Cleaning stores an empty string for each of the 25 levels instead of deleting the key, so
    // hasKey holds and the "unset" default is not returned.
    for (int level = 1; level <= 25; ++level) {
        EXPECT_TRUE(settings.hasKey(GameGlobal::starKey(level)));
        EXPECT_EQ(settings.getStringForKey(GameGlobal::starKey(level), "unset"), "");
    }
    EXPECT_EQ(settings.getStringForKey("StarNum_SmallPoints.7"), "");
    EXPECT_EQ(global->getBigPointsStarNum(2), 0);
}

// Lanes 0 to 4 lie around half the window's width, 40 apart at the start and 110 apart at the end,
// with lane 2 in the middle. For width 480, lane 0 starts at 240 - 2 * 40 = 160 and ends at 240 -
// 2 * 110 = 20.
TEST_F(GameGlobalTest, LanesSpreadFromTheCentreAndStrayLanesTakeTheCentre) {
    struct Case {
        float winWidth;
        int lane;
        float startX, endX;
    } cases[] = {
        {480, 0, 160, 20},
        {480, 1, 200, 130},
        {480, 2, 240, 240},
        {480, 3, 280, 350},
        {480, 4, 320, 460},
        {480, -1, 240, 240},
        {480, 5, 240, 240},
        {480, 7, 240, 240},
        {506.25f, 0, 173.125f, 33.125f},
        {506.25f, 7, 253.125f, 253.125f},
    };
    for (const Case& c : cases) {
        // The width changes between cases while the GameGlobal instance stays, so positions must
        // follow the current design size and not one remembered from the first call.
        director().setDesignResolutionSize(c.winWidth, 900);
        GameGlobal* global = GameGlobal::getInstance();
        EXPECT_EQ(global->getStartPosByRoadNum(c.lane), engine::Vec2(c.startX, 643))
            << c.winWidth << " lane " << c.lane;
        EXPECT_EQ(global->getEndPosByRoadNum(c.lane), engine::Vec2(c.endX, 0))
            << c.winWidth << " lane " << c.lane;
    }
}

TEST_F(GameGlobalTest, ShowMsgPutsUpOneButtonNoticeOverTheScene) {
    // The fixture's root holds tables for lookups; the notice is built with the real assets, so
    // the root is switched before it is shown.
    engine::FileUtils::getInstance().setResourceRoot(std::getenv("HOOF_ASSETS"));
    engine::Scene* scene = runScene(engine::Scene::create());
    GameGlobal::getInstance()->showMsg("请先选择关卡");
    auto* box = dynamic_cast<MsgBox*>(scene->getChildByTag(MsgBox::kTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getZOrder(), MsgBox::kZOrder);
    EXPECT_TRUE(box->getOneBtn()->isVisible());
    EXPECT_FALSE(box->getSureBtn()->isVisible());
    EXPECT_NE(box->getMakeBlack(), nullptr);
    EXPECT_EQ(box->getTextView()->getContainer()->getChildren()[0]->getDisplayText(),
              "请先选择关卡");
    GameGlobal::getInstance()->showMsg("第二条");  // refused while the first stands
    // Finding the same pointer under the tag shows that the first notice was neither replaced nor
    // rebuilt.
    EXPECT_EQ(scene->getChildByTag(MsgBox::kTag), box);
}

namespace {
// A registered kind of object, standing in for the run's classes.
class Registered : public engine::Node {};
}  // namespace

TEST_F(GameGlobalTest, ARegistryEntryHoldsItsObjectUntilTheNextOneIsSet) {
    RegistryEntry<Registered> entry;
    EXPECT_EQ(entry.get<Registered>(), nullptr);

    engine::RefPtr<Registered> first(new Registered());
    first->release();  // the handle is the one owner now
    // Counts are compared with this baseline, taken while the handle is the sole owner, so a
    // difference of 1 is the entry's own reference.
    const unsigned alone = first->getReferenceCount();
    entry.set<Registered>(first.get());
    EXPECT_EQ(entry.get<Registered>(), first.get());
    EXPECT_EQ(first->getReferenceCount(), alone + 1) << "the entry keeps a reference";
    // Setting the same object must balance its retain and release; an extra retain would keep the
    // object alive for good, and an extra release would free it under its other owner.
    entry.set<Registered>(first.get());
    EXPECT_EQ(first->getReferenceCount(), alone + 1) << "setting it again changes nothing";

    engine::RefPtr<Registered> second(new Registered());
    second->release();
    entry.set<Registered>(second.get());
    EXPECT_EQ(entry.get<Registered>(), second.get());
    // Back at the baseline, first is owned by its handle alone, so replacing an entry gives up
    // exactly the one reference it took.
    EXPECT_EQ(first->getReferenceCount(), alone) << "the old object is let go";
}
