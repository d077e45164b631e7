// The level complete panel: the rating and the best stars kept, the score of a won run,
// the highest level after a win, the panel over a paused run, the guest's confirm (saved
// only where the save was read), and the share screenshot.

#include "levelend/GameOver.h"

#include <algorithm>
#include <filesystem>

#include "LevelEndFixture.h"
#include "engine/UserDefault.h"
#include "run/GameInterface.h"

namespace {

// Checks the rules for stars, score, record and best rating with tables of cases, then the panel
// itself over a real run. winWith sets the row and bone counts in GameGlobal and its PigFactory
// and only then creates the panel, which takes its rating and score from them. Confirm carries the
// result into the player record and, under a condition, into the save. The last test alone lets
// the run bring up the panel by itself.
class GameOverTest : public LevelEndFixture {
protected:
    // A run of `level` that has brought `rows` rows of which `bones` were eaten, ended by
    // the panel.
    GameOver* winWith(int level, int rows, int bones) {
        runLevel(level);
        GameGlobal* global = GameGlobal::getInstance();
        global->getPigFactory()->m_rowCount = rows;
        global->m_runBones = bones;
        GameOver* shown = GameOver::create(true);
        // The panel grows into place during this time; its scale is checked to be 1 afterwards.
        runSeconds(GameOver::kPopUpSeconds);
        return shown;
    }
    // The three yellow stars have consecutive tags, with i counting from 0.
    static bool yellowStarShown(GameOver* shown, int i) {
        return shown->getChildByTag(GameOver::kYellowStarTag + i)->isVisible();
    }
    static std::string storedStars(int level) {
        return engine::UserDefault::getInstance().getStringForKey(GameGlobal::starKey(level));
    }
};

}  // namespace

TEST_F(GameOverTest, StarsRateTheBonesEatenAgainstTheRowsBrought) {
    struct Case {
        // The cases fit limits of 80 and 60 percent of the rows, rounded down. For 30 rows these
        // are 24 and 18; for 3 rows they are 2 and 1, so a single bone already earns two stars.
        // With no rows both limits are 0, which gives three.
        int rows, bones, stars;
    } cases[] = {{10, 8, 3}, {10, 7, 2},  {10, 5, 1},  {10, 6, 2},  {10, 10, 3}, {3, 1, 2},
                 {3, 0, 1},  {30, 17, 1}, {30, 18, 2}, {30, 23, 2}, {30, 24, 3}, {0, 0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(GameOver::starsFor(c.rows, c.bones), c.stars) << c.rows << "/" << c.bones;
}

TEST_F(GameOverTest, AWonRunScoresItsBonesAndItsChapter) {
    struct Case {
        int bones, level;
        bool won;
        // A win adds 100 for each chapter reached, at five levels a chapter: level 5 is in chapter
        // 1 and level 6 in chapter 2, so 7 bones give 70 + 100 and 70 + 200. A lost run gets the
        // bones alone.
        int score;
    } cases[] = {{12, 13, true, 420}, {12, 13, false, 120}, {0, 1, true, 100},
                 {5, 25, true, 550},  {7, 5, true, 170},    {7, 6, true, 270}};
    for (const Case& c : cases)
        EXPECT_EQ(GameOver::scoreFor(c.bones, c.level, c.won), c.score) << c.level;
}

TEST_F(GameOverTest, WinningTheFurthestLevelOpensTheNext) {
    struct Case {
        const char* curpoints;
        int level;
        bool won;
        // Only a win on the furthest level moves it on, and 25 is the end. Replaying level 3 with
        // 10 open changes nothing.
        const char* after;
    } cases[] = {{"10", 10, true, "11"},  {"25", 25, true, "25"}, {"10", 3, true, "10"},
                 {"10", 10, false, "10"}, {"5", 5, true, "6"},    {"1", 1, true, "2"}};
    for (const Case& c : cases) {
        PlayerInfo player;
        player.curpoints = c.curpoints;
        player.score = "1000";
        const PlayerInfo after = GameOver::recordAfterRun(player, c.level, 420, c.won);
        EXPECT_EQ(after.curpoints, c.after) << c.curpoints << " " << c.level;
        // The run's score is added in every case, also for a lost or replayed level, while the
        // bones in the record stay as they are.
        EXPECT_EQ(after.score, "1420");
        EXPECT_EQ(after.gold, player.gold);
    }
}

TEST_F(GameOverTest, TheBestRatingOfALevelNeverGoesDown) {
    auto& settings = engine::UserDefault::getInstance();
    struct Case {
        const char* stored;
        int stars;
        // A stored text that is not a possible rating ("x", "-1", "99999") counts as none, so the
        // new stars replace it.
        const char* after;
    } cases[] = {{nullptr, 1, "1"} /* never written: first */,
                 {"", 2, "2"},
                 {"2", 1, "2"},
                 {"2", 3, "3"},
                 {"3", 3, "3"},
                 {"x", 1, "1"},
                 {"-1", 1, "1"},
                 {"99999", 2, "2"}};
    for (const Case& c : cases) {
        // All cases share the key of level 7, so the unset one has to come before the first write.
        if (c.stored) settings.setStringForKey(GameGlobal::starKey(7), c.stored);
        GameOver::storeBestStars(7, c.stars);
        EXPECT_EQ(storedStars(7), c.after) << (c.stored ? c.stored : "unset") << " " << c.stars;
    }
}

TEST_F(GameOverTest, ThePanelStopsTheRunAndShowsItsRating) {
    struct Case {
        // The best run comes first, which is why the stored rating must read 3 after each of the
        // three.
        int rows, bones, stars;
    } cases[] = {{10, 8, 3}, {10, 7, 2}, {10, 5, 1}};
    for (const Case& c : cases) {
        // Drops the calls of the run before, so the success sound found below belongs to this
        // panel.
        engine::AudioEngine::getInstance().clearRecentCalls();
        GameOver* shown = winWith(12, c.rows, c.bones);
        ASSERT_NE(shown, nullptr);
        // This panel hangs in the scene, while the one for a lost run is a child of the run layer.
        EXPECT_EQ(shown->getParent(), director().getRunningScene());
        EXPECT_EQ(shown->getZOrder(), GameOver::kZOrder);
        EXPECT_EQ(shown->getPosition(), engine::Vec2(240, 450));
        EXPECT_FLOAT_EQ(shown->getScaleX(), 1);
        EXPECT_TRUE(GameGlobal::getInstance()->getGameInterface()->m_isPause);
        EXPECT_TRUE(audioCalled("playEffect Music/success.mp3"));
        EXPECT_EQ(shown->getStars(), c.stars);
        EXPECT_TRUE(yellowStarShown(shown, 0));
        EXPECT_EQ(yellowStarShown(shown, 1), c.stars >= 2) << c.bones;
        EXPECT_EQ(yellowStarShown(shown, 2), c.stars >= 3) << c.bones;
        // Level 12 is in chapter 3, hence the 300.
        EXPECT_EQ(shown->getScore(), c.bones * 10 + 300);
        EXPECT_EQ(storedStars(12), "3") << "the best of the three runs so far is kept";
        // Exactly one dimming layer: a second one would darken the run twice.
        EXPECT_EQ(std::count_if(director().getRunningScene()->getChildren().begin(),
                                director().getRunningScene()->getChildren().end(),
                                [](engine::Node* n) { return n->getTypeName() == "MakeBlack"; }),
                  1);
    }
}

TEST_F(GameOverTest, TheGuestsConfirmKeepsTheRunAndReturnsToTheChapterMap) {
    GameGlobal* global = GameGlobal::getInstance();
    // Without this read the confirm below would leave the save untouched, as the next test shows.
    LocalData::initLocalData();  // the guest's start read the save
    global->m_playerInfo.curpoints = "12";
    global->m_playerInfo.gold = "450";
    GameOver* shown = winWith(12, 3, 3);
    EXPECT_EQ(shown->getGold(), 450);
    tap(centreOf(shown->getChildByTag(GameOver::kConfirmBtnTag)));
    runFrames(1);
    ASSERT_NE(chapterMap(), nullptr);
    EXPECT_NE(chapterMap()->getPicker(), nullptr);  // on the picker of the run's chapter
    EXPECT_EQ(chapterMap()->getPicker()->m_bigPoints, 3);
    EXPECT_EQ(global->m_playerInfo.curpoints, "13");
    // 3 bones give 30, chapter 3 gives 300, and the record started from 0.
    EXPECT_EQ(global->m_playerInfo.score, "330");
    const PlayerInfo saved = LocalData::getLocalPlayerInfo();
    EXPECT_EQ(saved.curpoints, "13");
    EXPECT_EQ(saved.gold, "450");
    EXPECT_EQ(saved.score, "330");
    EXPECT_EQ(storedStars(12), "3");
}

TEST_F(GameOverTest, AGuestWhoseSaveWasNotReadIsNotSaved) {
    PlayerInfo progress;
    progress.curpoints = "9";
    progress.gold = "999";
    LocalData::saveLocalPlayerInfo(progress);
    GameOver* shown = winWith(1, 3, 3);  // the record holds a new guest's defaults
    tap(centreOf(shown->getChildByTag(GameOver::kConfirmBtnTag)));
    runFrames(1);
    EXPECT_NE(chapterMap(), nullptr);
    // The win on level 1 counts in memory, but the better progress in the save is not overwritten
    // by it.
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.curpoints, "2");
    EXPECT_EQ(LocalData::getLocalPlayerInfo().curpoints, "9");
    EXPECT_EQ(LocalData::getLocalPlayerInfo().gold, "999");
}

TEST_F(GameOverTest, ShareSavesTheScreenAndHandsItOnWhileThePanelStays) {
    GameOver* shown = winWith(2, 3, 1);
    const std::string file = engine::FileUtils::getInstance().getWritablePath() +
                             GameConfig::getInstance().screenshotFileName;
    // Shows that the file found after the tap was written by the tap.
    EXPECT_FALSE(std::filesystem::exists(file));
    tap(centreOf(shown->getChildByTag(GameOver::kShareBtnTag)));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    EXPECT_EQ(m_side->m_shares, 1);
    EXPECT_TRUE(audioCalled("playEffect Music/btn.wav"));
    EXPECT_EQ(panel<GameOver>(), shown);
    EXPECT_EQ(runningSceneTag(), SceneTag::kGameScene);
}

TEST_F(GameOverTest, APlayedLevelEndsInThePanelThreeSecondsAfterItsLastRow) {
    runLevel(2);
    GameGlobal* global = GameGlobal::getInstance();
    PigFactory* factory = global->getPigFactory();
    // 400 frames are about 6.7 s of game time; the limit keeps a run that brings no rows from
    // looping forever, and the ASSERT below reports it.
    for (int i = 0; i < 400 && factory->m_rowCount < 3; ++i)
        runFrames(1);
    ASSERT_EQ(factory->m_rowCount, 3);
    // Stops 0.1 s short of the delay and then runs 0.2 s, so the panel has to appear within that
    // small window.
    runSeconds(PigFactory::kPassDelay - 0.1);
    EXPECT_EQ(panel<GameOver>(), nullptr);
    runSeconds(0.2);
    GameOver* shown = panel<GameOver>();
    ASSERT_NE(shown, nullptr);
    // How many bones the runner ate depends on the run, so the expected values are worked out from
    // the count it left.
    EXPECT_EQ(shown->getStars(), GameOver::starsFor(3, global->m_runBones));
    EXPECT_EQ(shown->getScore(), global->m_runBones * 10 + 100);
}
