// The spawner: a row a second from the run's start, each with one or two pigs in
// distinct lanes, one or two pieces of debris and one bone; the progress bar; the end of
// the rows; the pause; rows planned beforehand, laid as planned.

#include <map>
#include <set>

#include "RunFixture.h"
#include "engine/Sprite.h"
#include "levelend/ChestUI.h"
#include "levelend/GameOver.h"

namespace {

class PigFactoryTest : public RunFixture {
protected:
    // New road objects of each class since `before`.
    static std::map<std::string, std::vector<ClassPig*>> newObjects(
        const std::set<ClassPig*>& before) {
        std::map<std::string, std::vector<ClassPig*>> found;
        for (ClassPig* object : roadObjects())
            if (!before.count(object)) found[object->getTypeName()].push_back(object);
        return found;
    }
    static GameOver* levelComplete() {
        for (engine::Node* child : director().getRunningScene()->getChildren())
            if (auto* panel = dynamic_cast<GameOver*>(child)) return panel;
        return nullptr;
    }
    // The lanes of the new objects of one class, in order.
    static std::vector<int> lanesOf(const std::map<std::string, std::vector<ClassPig*>>& made,
                                    const std::string& type) {
        std::vector<int> lanes;
        if (auto found = made.find(type); found != made.end())
            for (ClassPig* object : found->second)
                lanes.push_back(object->m_roadNum);
        return lanes;
    }
    // The run layer's children, held so that no new node is born at the address of one
    // that left.
    static std::vector<engine::RefPtr<engine::Node>> layerChildren() {
        const std::vector<engine::Node*>& children = layer()->getChildren();
        return {children.begin(), children.end()};
    }
    static std::size_t newChildrenOf(const std::vector<engine::RefPtr<engine::Node>>& before,
                                     const std::string& type) {
        std::size_t count = 0;
        for (engine::Node* child : layer()->getChildren()) {
            bool old = false;
            for (const auto& held : before)
                old = old || held.get() == child;
            count += !old && child->getTypeName() == type;
        }
        return count;
    }
    static std::set<ClassPig*> current() {
        std::vector<ClassPig*> all = roadObjects();
        return {all.begin(), all.end()};
    }
};

}  // namespace

TEST_F(PigFactoryTest, EveryRowBringsPigsInDistinctLanesDebrisAndOneBone) {
    startRun(2, false);
    person()->m_isInCd = true;  // keep the runner alive through the rows
    runSeconds(0.9);
    EXPECT_EQ(factory()->m_rowCount, 0);
    bool twoPigs = false;
    for (int row = 1; row <= 12; ++row) {
        std::set<ClassPig*> before = current();
        // Held, so that no object of the row can be born at the address of one that left.
        std::vector<engine::RefPtr<ClassPig>> held(before.begin(), before.end());
        runSeconds(1);
        person()->m_isInCd = true;
        ASSERT_EQ(factory()->m_rowCount, row);
        auto made = newObjects(before);
        std::vector<ClassPig*>& pigs = made["ClassPig"];
        ASSERT_GE(pigs.size(), 1u);
        ASSERT_LE(pigs.size(), 2u);
        for (ClassPig* pig : pigs)
            EXPECT_EQ(pig->m_moveDownType, Em_MoveDownPig);
        if (pigs.size() == 2) {
            twoPigs = true;
            EXPECT_NE(pigs[0]->m_roadNum, pigs[1]->m_roadNum);
        }
        EXPECT_EQ(made["ClassProps"].size(), 1u);
        EXPECT_GE(made["RoadDebris"].size(), 1u);
        EXPECT_LE(made["RoadDebris"].size(), 2u);
        for (ClassPig* debris : made["RoadDebris"])
            EXPECT_EQ(debris->m_moveDownType, Em_MoveDownOther);
        EXPECT_EQ(made.count("MoveDownStone"), 0u);  // not a big-boss level
    }
    EXPECT_TRUE(twoPigs);
}

TEST_F(PigFactoryTest, RowsStopAtTheLevelsTotalAndTheBarFollows) {
    global()->getPointsData();
    global()->m_pointsInfo[1].pigsLines = 4;
    startRun(2, false);
    person()->m_isInCd = true;
    runSeconds(2.05);
    EXPECT_EQ(factory()->m_rowCount, 2);
    // Half the rows: the bar shows the left half of its picture, the marker the middle.
    float pictureWidth = engine::Sprite::create("GameInterface/Bar.png")->getContentSize().width;
    EXPECT_FLOAT_EQ(hud()->getBar()->getTextureRect().size.width, pictureWidth / 2);
    EXPECT_FLOAT_EQ(hud()->getHead()->getPositionX(),
                    hud()->getBarBox()->getContentSize().width / 2);
    runSeconds(2);
    person()->m_isInCd = true;
    EXPECT_EQ(factory()->m_rowCount, 4);
    // The level is passed 3 s after its last row, while the last objects are on the road.
    runSeconds(2.9);
    EXPECT_EQ(factory()->m_rowCount, 4);
    EXPECT_EQ(levelComplete(), nullptr);
    EXPECT_FALSE(roadObjects().empty());
    runSeconds(0.15);
    EXPECT_NE(levelComplete(), nullptr);
    EXPECT_TRUE(hud()->m_isPause);
}

TEST_F(PigFactoryTest, PausingStopsTheRowsAndResumingGoesOn) {
    startRun(2, false);
    person()->m_isInCd = true;
    runSeconds(1.05);
    ASSERT_EQ(factory()->m_rowCount, 1);
    hud()->pauseGame();
    runSeconds(5);
    EXPECT_EQ(factory()->m_rowCount, 1);
    hud()->resumeGame();
    runSeconds(1);
    EXPECT_EQ(factory()->m_rowCount, 2);
}

TEST_F(PigFactoryTest, PlannedRowsComeAsPlannedAndDrawnRowsFollow) {
    PlannedRow full;
    full.pigLanes = {0, 4};
    full.debrisLanes = {1};
    full.boneLane = 3;
    full.stoneLane = 2;
    full.smallBossLane = 1;
    full.creatureFromRight = true;
    PlannedRow onlyABone;
    onlyABone.boneLane = 0;
    global()->m_plannedRows = {full, PlannedRow{}, onlyABone};
    startRun(2, false);  // chapter 1: the creature is a spider
    person()->m_isInCd = true;
    runSeconds(0.9);
    struct Expected {
        std::vector<int> pigs, debris, bones, stones, bosses;
        std::size_t spiders;
    } rows[] = {
        {{0, 4}, {1}, {3}, {2}, {1}, 1},
        {{}, {}, {}, {}, {}, 0},
        {{}, {}, {0}, {}, {}, 0},
    };
    for (const Expected& row : rows) {
        std::set<ClassPig*> before = current();
        std::vector<engine::RefPtr<engine::Node>> held = layerChildren();
        runSeconds(1);
        person()->m_isInCd = true;
        auto made = newObjects(before);
        EXPECT_EQ(lanesOf(made, "ClassPig"), row.pigs);
        EXPECT_EQ(lanesOf(made, "RoadDebris"), row.debris);
        EXPECT_EQ(lanesOf(made, "ClassProps"), row.bones);
        EXPECT_EQ(lanesOf(made, "MoveDownStone"), row.stones);
        EXPECT_EQ(lanesOf(made, "SmallBoss"), row.bosses);
        EXPECT_EQ(newChildrenOf(held, "Spiders"), row.spiders);
    }
    EXPECT_TRUE(global()->m_plannedRows.empty());
    std::set<ClassPig*> before = current();
    runSeconds(1);
    auto drawn = newObjects(before);
    EXPECT_EQ(drawn["ClassProps"].size(), 1u) << "a drawn row again";
    EXPECT_GE(drawn["ClassPig"].size(), 1u);
    EXPECT_EQ(factory()->m_rowCount, 4);
}

TEST_F(PigFactoryTest, APlannedChestOpensWithItsAwardWhenThePropsAllowIt) {
    struct Case {
        int planned;
        const char* bloodLevel;  // of 10
        int expected;            // -1: drawn, not the planned one
    } cases[] = {{2, "3", 2}, {1, "3", 1}, {0, "3", 0}, {1, "10", -1}};
    for (const Case& c : cases) {
        global()->m_propsList = {prop("1001", c.bloodLevel), prop("1002", "4")};
        for (PropsInfo& info : global()->m_propsList)
            info.maxLevel = "10";
        global()->m_runChests = 0;
        PlannedRow chest;
        chest.chestLane = 2;  // the runner's lane
        chest.chestAward = c.planned;
        global()->m_plannedRows = {chest};
        startRun(2, false);
        runSeconds(4);
        auto* panel = dynamic_cast<ChestUI*>(layer()->getChildByTag(NodeTag::kChestUI));
        ASSERT_NE(panel, nullptr) << "award " << c.planned;
        if (c.expected >= 0)
            EXPECT_EQ(panel->getAwardType(), c.expected);
        else
            EXPECT_NE(panel->getAwardType(), c.planned) << "blood at its top level";
        EXPECT_EQ(global()->m_plannedChestAward, -1) << "used up";
    }
}
