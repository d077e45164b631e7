// The spawner: a row a second from the run's start, each with one or two pigs in
// distinct lanes, one or two pieces of debris and one bone; the progress bar; the end of
// the rows; the pause.

#include <map>
#include <set>

#include "RunFixture.h"
#include "engine/Sprite.h"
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
