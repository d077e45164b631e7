// The level failed panel: over the lost run on the run layer, the run's score without a
// chapter bonus, the bones as the record holds them, the replay of the same level from
// nothing, and the share screenshot.

#include "levelend/GameFaile.h"

#include <filesystem>

#include "LevelEndFixture.h"
#include "run/ClassPerson.h"
#include "run/GameInterface.h"

namespace {

// Plays a level, lets the runner die, declines the revival and checks the panel that follows: its
// texts, its two buttons and the back key. Every test begins with loseWith, which returns null if
// no panel came up, so the result is checked before use. The run is reached through GameGlobal,
// whose game layer is a different one after a replay.
class GameFaileTest : public LevelEndFixture {
protected:
    // A run of `level` lost with `bones` eaten: the runner dies and the revival is declined.
    GameFaile* loseWith(int level, int bones) {
        runLevel(level);
        runSeconds(1.5);
        GameGlobal* global = GameGlobal::getInstance();
        // Set after the 1.5 s of play, so that it replaces whatever the runner has eaten by then.
        global->m_runBones = bones;
        ClassPerson* person = global->getPerson();
        person->m_blood = 0;
        // Called directly, so that the death does not depend on the runner hitting something.
        person->checkDieOrAlive();
        runSeconds(0.5);
        EXPECT_NE(box(), nullptr) << "the revival offer";
        // A failed EXPECT does not stop the function, so a missing box has to be tested for again
        // here.
        if (box()) tap(centreOf(box()->getCancelBtn()));
        return panel<GameFaile>();
    }
    // Finds a label by its height on the panel, given as a fraction: 0.625 of a panel 600 high
    // means y = 375, give or take half a unit.
    static std::string labelText(GameFaile* shown, float yFraction) {
        for (engine::Node* child : shown->getChildren()) {
            auto* label = dynamic_cast<engine::LabelAtlas*>(child);
            if (label &&
                std::abs(label->getPositionY() - yFraction * shown->getContentSize().height) < 0.5f)
                return label->getString();
        }
        return "missing";
    }
};

}  // namespace

TEST_F(GameFaileTest, ThePanelShowsTheLostRunOverItsRunLayer) {
    struct Case {
        int level, bones;
        const char* gold;
        // Ten points a bone and nothing for the chapter, so 12 bones on level 25 give 120. The
        // gold shown is that of the record, whatever was eaten.
        const char* score;
    } cases[] = {{2, 0, "300", "0"}, {13, 7, "1234", "70"}, {25, 12, "5", "120"}};
    for (const Case& c : cases) {
        GameGlobal::getInstance()->m_playerInfo.gold = c.gold;
        GameFaile* shown = loseWith(c.level, c.bones);
        ASSERT_NE(shown, nullptr) << c.level;
        GameScene* layer = GameGlobal::getInstance()->getGameLayer();
        EXPECT_EQ(shown->getParent(), layer);
        EXPECT_EQ(shown->getZOrder(), GameFaile::kZOrder);
        EXPECT_EQ(shown->getPosition(), engine::Vec2(240, 450));
        EXPECT_TRUE(GameGlobal::getInstance()->getGameInterface()->m_isPause);
        EXPECT_EQ(shown->getScore(), c.bones * 10);
        EXPECT_EQ(labelText(shown, 0.75f), std::to_string(c.level));
        EXPECT_EQ(labelText(shown, 0.625f), c.score);
        EXPECT_EQ(labelText(shown, 0.535f), c.gold);
        // The whole run lies dimmed under the panel, its HUD included.
        bool dimmed = false;
        for (engine::Node* child : layer->getChildren())
            dimmed = dimmed || (child->getTypeName() == "MakeBlack" &&
                                child->getZOrder() > GameScene::kInterfaceZ);
        EXPECT_TRUE(dimmed);
    }
}

TEST_F(GameFaileTest, ReplayStartsTheSameLevelAfresh) {
    GameFaile* shown = loseWith(7, 4);
    ASSERT_NE(shown, nullptr);
    // Fetched before the tap, as GameGlobal hands out the new layer afterwards.
    GameScene* lost = GameGlobal::getInstance()->getGameLayer();
    tap(centreOf(shown->getChildByTag(GameFaile::kReplayBtnTag)));
    // The new scene takes over when the next frame runs.
    runFrames(1);
    EXPECT_EQ(runningSceneTag(), SceneTag::kGameScene);
    GameScene* again = GameGlobal::getInstance()->getGameLayer();
    EXPECT_NE(again, lost);
    EXPECT_EQ(again->m_level, 7);
    EXPECT_EQ(GameGlobal::getInstance()->m_runBones, 0);
    EXPECT_EQ(GameGlobal::getInstance()->getPigFactory()->m_rowCount, 0);
    EXPECT_EQ(panel<GameFaile>(), nullptr);
    EXPECT_TRUE(GameGlobal::getInstance()->getPerson()->m_isAlive);
}

TEST_F(GameFaileTest, ShareSavesTheScreenAndHandsItOn) {
    GameFaile* shown = loseWith(3, 2);
    ASSERT_NE(shown, nullptr);
    tap(centreOf(shown->getChildByTag(GameFaile::kShareBtnTag)));
    EXPECT_TRUE(std::filesystem::exists(engine::FileUtils::getInstance().getWritablePath() +
                                        GameConfig::getInstance().screenshotFileName));
    EXPECT_EQ(m_side->m_shares, 1);
    // Sharing leaves the same panel open, so the player can still replay.
    EXPECT_EQ(panel<GameFaile>(), shown);
}

TEST_F(GameFaileTest, TheBackKeyStillLeavesTheLostRun) {
    ASSERT_NE(loseWith(4, 1), nullptr);
    // Back does not leave at once: it opens a box that asks first, and only its sure button leads
    // to the chapter map.
    pressBack();
    runSeconds(0.5);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(boxText(), "确定退出游戏吗？");
    tap(centreOf(box()->getSureBtn()));
    runFrames(1);
    EXPECT_EQ(runningSceneTag(), SceneTag::kChooseLayer);
}
