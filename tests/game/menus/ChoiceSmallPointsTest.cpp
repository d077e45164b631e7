// The level picker: levels enabled by the player's highest level with their pig previews
// and stars, select-then-start (on the picker and with the chapter map's start button),
// the drifting cloud band, and the star rows.

#include "menus/ChoiceSmallPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "MenusFixture.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "menus/StarLevel.h"

namespace {

// Drives the level picker of one chapter through the running chapter map, by touches and passing
// time, and reads the outcome from node tags, picture names and GameGlobal. runPicker() sets the
// player's record, runs the map, has it swap the strip for the picker and lets a frame pass. The
// static helpers look the picker up again on each call, so they need a map that is showing one.
// Positions, preview patterns and star rows are checked without a map.
class ChoiceSmallPointsTest : public MenusFixture {
protected:
    // The chapter map showing the picker of `chapter`, for a player at `curpoints`.
    ChoiceSmallPoints* runPicker(int chapter, const std::string& curpoints = "25") {
        // Set before the map is run, so that map and picker are built for this player. The default
        // 25 is the last level of five chapters of five.
        GameGlobal::getInstance()->m_playerInfo.curpoints = curpoints;
        runMap()->createCloudLayer(chapter);
        runFrames(1);
        return map()->getPicker();
    }
    static engine::Node* levelButton(int index) {
        return map()->getPicker()->getChildByTag(ChoiceSmallPoints::kFirstLevelTag + index - 1);
    }
    // The level picture under a level button (added just before it).
    static engine::Node* levelPicture(int index) {
        engine::Node* button = levelButton(index);
        const auto& children = map()->getPicker()->getChildren();
        // Starting at 1 keeps children[i - 1] in range; a button that is the first child has no
        // picture and gives nullptr.
        for (std::size_t i = 1; i < children.size(); ++i)
            if (children[i] == button) return children[i - 1];
        return nullptr;
    }
    static void touchLevel(int index) { tap(centreOf(levelButton(index))); }
    static bool ringShown(int index) {
        // The ring's tag is twice its button's tag, so index 3 looks for 2 * (kFirstLevelTag + 2).
        return map()
            ->getPicker()
            ->getChildByTag(2 * (ChoiceSmallPoints::kFirstLevelTag + index - 1))
            ->isVisible();
    }
};

}  // namespace

TEST_F(ChoiceSmallPointsTest, LevelsUpToTheHighestReachedAreEnabledAndAnimated) {
    auto& settings = engine::UserDefault::getInstance();
    // Chapter 2 holds levels 6 to 10, so a player at 7 has indices 1 and 2 enabled. Level 6 stores
    // two stars and shows 3 + 2 = 5 sprites; the "x" of level 7 is no number and counts as none.
    settings.setStringForKey(GameGlobal::starKey(6), "2");
    settings.setStringForKey(GameGlobal::starKey(7), "x");
    runPicker(2, "7");
    struct Case {
        int index;
        bool enabled;
        const char* picture;
        const char* pig;
        std::size_t stars;  // star sprites: three slots plus the filled ones
    } cases[] = {{1, true, "ChooseLayer/Normal2_1.png", "Pig/Ordinary2_1.png", 5},
                 {2, true, "ChooseLayer/Normal2_1.png", "Pig/Ordinary2_1.png", 3},
                 {3, false, "ChooseLayer/Disable2_3.png", "Pig/Small2_1.png", 3},
                 {4, false, "ChooseLayer/Disable2_3.png", "Pig/Small2_1.png", 3},
                 {5, false, "ChooseLayer/Disable2_5.png", "Pig/Big2_1.png", 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(levelButton(c.index)->getUserValue(), c.enabled ? 1 : 0) << c.index;
        engine::Node* picture = levelPicture(c.index);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getPictureName(), c.picture);
        EXPECT_EQ(picture->getPosition(), ChoiceSmallPoints::levelPosition(c.index, 480));
        engine::Node* pig = picture->getChildren()[0];
        EXPECT_EQ(pig->getPictureName(), c.pig);
        EXPECT_FLOAT_EQ(pig->getScaleX(), 0.5f);
        EXPECT_EQ(pig->getNumberOfRunningActions(), c.enabled ? 1u : 0u) << c.index;
        EXPECT_EQ(picture->getChildren()[1]->getChildrenCount(), c.stars) << c.index;
    }
    // A disabled level ignores touches.
    touchLevel(3);
    // On an enabled level the second touch would start the run; here even the first leaves no ring
    // and no selection, which -1 stands for.
    touchLevel(3);
    EXPECT_FALSE(ringShown(3));
    EXPECT_EQ(map()->getPicker()->m_selectedPoints, -1);
}

TEST_F(ChoiceSmallPointsTest, LevelPositionsAndPreviewPictures) {
    EXPECT_EQ(ChoiceSmallPoints::levelPosition(1, 480), engine::Vec2(352, -240));
    EXPECT_EQ(ChoiceSmallPoints::levelPosition(2, 480), engine::Vec2(192, -130));
    EXPECT_EQ(ChoiceSmallPoints::levelPosition(3, 480), engine::Vec2(320, 0));
    EXPECT_EQ(ChoiceSmallPoints::levelPosition(4, 480), engine::Vec2(128, 90));
    EXPECT_EQ(ChoiceSmallPoints::levelPosition(5, 480), engine::Vec2(288, 210));
    // A row marking both bosses shows the big pig.
    engine::FileUtils::getInstance().setResourceRoot(std::string(std::getenv("HOOF_TEST_DATA")) +
                                                     "/frame/tables");
    GameGlobal::getInstance()->getPointsData();
    // The first argument picks the level in the table, the second the digit in the picture name;
    // %d stays open for the animation frame.
    EXPECT_EQ(ChoiceSmallPoints::previewPattern(1, 4), "Pig/Ordinary4_%d.png");
    EXPECT_EQ(ChoiceSmallPoints::previewPattern(2, 4), "Pig/Small4_%d.png");
    EXPECT_EQ(ChoiceSmallPoints::previewPattern(3, 4), "Pig/Big4_%d.png");
}

TEST_F(ChoiceSmallPointsTest, ChapterFourPigsAnimateWithThreeFrames) {
    runPicker(4);
    engine::Node* pig = levelPicture(1)->getChildren()[0];
    EXPECT_EQ(pig->getPictureName(), "Pig/Ordinary4_1.png");
    // With about a tenth of a second per frame, 0.25 s lies in the third picture and 0.35 s in the
    // next round's first; a fourth picture would show up at the second look.
    runSeconds(0.25);
    EXPECT_EQ(pig->getPictureName(), "Pig/Ordinary4_3.png");
    runSeconds(0.1);
    EXPECT_EQ(pig->getPictureName(), "Pig/Ordinary4_1.png");  // three frames, then again
}

TEST_F(ChoiceSmallPointsTest, ATouchSelectsAndASecondTouchOnTheSameLevelStartsIt) {
    runPicker(1);
    touchLevel(3);
    EXPECT_TRUE(ringShown(3));
    EXPECT_EQ(map()->getPicker()->m_selectedPoints, 3);
    touchLevel(4);
    EXPECT_FALSE(ringShown(3));
    EXPECT_TRUE(ringShown(4));
    touchLevel(3);  // 3, 4, 3: still only selected
    EXPECT_EQ(runningSceneTag(), ChooseLayer::kSceneTag);
    EXPECT_EQ(map()->getPicker()->m_selectedPoints, 3);
    touchLevel(3);
    runFrames(1);
    EXPECT_EQ(runningSceneTag(), SceneTag::kGameScene);
    EXPECT_EQ(GameGlobal::getInstance()->m_runLevel, 3);
}

TEST_F(ChoiceSmallPointsTest, TheStartButtonStartsTheSelectedLevel) {
    runPicker(3);
    touchLevel(5);
    tap(centreOf(map()->getChildByTag(ChooseLayer::kStartBtnTag)));
    runFrames(1);
    EXPECT_EQ(runningSceneTag(), SceneTag::kGameScene);
    // Index 5 of chapter 3 is level (3 - 1) * 5 + 5 = 15.
    EXPECT_EQ(GameGlobal::getInstance()->m_runLevel, 15);
}

TEST_F(ChoiceSmallPointsTest, TheBackButtonActsOnTouchDown) {
    runPicker(2);
    // Taken before the touch, since the button goes away with the picker while the touch's end
    // still needs the point.
    const engine::Vec2 back =
        centreOf(map()->getPicker()->getChildByTag(ChoiceSmallPoints::kBackBtnTag));
    director().queueTouchBegan(back);
    runFrames(1);
    EXPECT_EQ(map()->getPicker(), nullptr);  // the button is gone with its picker
    EXPECT_NE(map()->getMoveLayer(), nullptr);
    director().queueTouchEnded(back);
    runFrames(1);
}

TEST_F(ChoiceSmallPointsTest, TheCloudBandDriftsLeftWithoutAGap) {
    ChoiceSmallPoints* picker = runPicker(1);
    const float width = picker->m_cloudBg1->getContentSize().width;
    EXPECT_EQ(picker->getContentSize(),
              engine::Size(480, picker->m_cloudBg1->getContentSize().height));
    // Two turns of the band, looked at between the moments a copy is put back.
    for (int step = 1; step <= 7; ++step) {
        // The band moves its own width in 40 s, so the looks at 15, 30, up to 105 s miss 40 and 80
        // s, where a copy has gone a whole width.
        runSeconds(15);
        const float a = picker->m_cloudBg1->getPositionX();
        const float b = picker->m_cloudBg2->getPositionX();
        EXPECT_NEAR(std::abs(a - b), width, 1.0f) << step;  // side by side
        EXPECT_LE(std::min(a, b), 0.0f) << step;            // the left edge is covered
        // Only the first step pins the speed: after 15 s the copy stands at -15/40 of the width.
        // On later steps the value is compared with itself and the two checks above do the work.
        EXPECT_NEAR(a, step == 1 ? -width * 15 / 40 : a, 1.0f);
    }
}

TEST_F(ChoiceSmallPointsTest, AStarRowFillsItsFirstSlots) {
    struct Case {
        int count;
        int filled;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {7, 3}, {-2, 0}};
    // Counts are held between 0 and 3, so 7 fills three slots and -2 none.
    for (const Case& c : cases) {
        engine::RefPtr<StarLevel> stars(StarLevel::create(c.count));
        ASSERT_EQ(stars->getChildrenCount(), 3u + c.filled) << c.count;
        const engine::Vec2 slots[] = {{-40, 20}, {0, 0}, {40, 20}};
        // The three empty stars come first and the filled ones follow at the same slots: with a
        // count of 1, child 3 is a filled star at slot 3 % 3 = 0.
        for (int i = 0; i < 3 + c.filled; ++i) {
            engine::Node* star = stars->getChildren()[i];
            EXPECT_EQ(star->getPictureName(),
                      i < 3 ? "ChooseLayer/Star2.png" : "ChooseLayer/Star1.png");
            EXPECT_EQ(star->getPosition(), slots[i % 3]);
        }
    }
}
