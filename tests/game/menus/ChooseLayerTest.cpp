// The chapter map: the chapters opened by the player's highest level, taps and drags on
// the chapter strip and its run-back, the strip and the picker taking turns, the player
// check that clears the stars, the login gift, the labels and the start button.

#include "menus/ChooseLayer.h"

#include <set>

#include "MenusFixture.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "menus/StarLevel.h"
#include "persistence/LocalData.h"

namespace {

// Runs the chapter map for players of different records and works it by taps, drags and passing
// time. The record in GameGlobal and the settings have to be set before runMap(), which builds the
// screen from them; each case of a table gets a map of its own. The helpers reach the chapters
// through the strip's move node, so they hold only while the strip is showing: once the picker has
// taken its place, getMoveLayer() gives nullptr.
class ChooseLayerTest : public MenusFixture {
protected:
    static engine::Node* chapterButton(int chapter) {
        return map()->getMoveLayer()->m_moveNode->getChildByTag(MoveNode::kFirstChapterTag +
                                                                chapter - 1);
    }
    // The picture of a chapter on the strip (open or locked).
    static engine::Node* chapterPicture(int chapter) {
        // The name is matched up to the underscore, because what follows tells open (_1) from
        // locked (_2) and either is wanted.
        const std::string prefix = "ChooseLayer/BigPoints" + std::to_string(chapter) + "_";
        for (engine::Node* child : map()->getMoveLayer()->m_moveNode->getChildren())
            if (child->getPictureName().rfind(prefix, 0) == 0) return child;
        return nullptr;
    }
    static float stripX() { return map()->getMoveLayer()->m_moveNode->getPositionX(); }
    static void setCurpoints(const std::string& curpoints) {
        GameGlobal::getInstance()->m_playerInfo.curpoints = curpoints;
    }
};

}  // namespace

TEST_F(ChooseLayerTest, ChaptersOpenOnceTheirFirstLevelIsReached) {
    // Chapter n opens at level 5 * (n - 1) + 1, that is at 6, 11, 16 and 21 after the first, so
    // "5" still has one chapter and "6" two. Chapter 1 is open even for "0" and for text that is
    // no number.
    struct Case {
        const char* curpoints;
        std::set<int> open;
    } cases[] = {{"1", {1}},     {"5", {1}},        {"6", {1, 2}},        {"0", {1}},
                 {"seven", {1}}, {"11", {1, 2, 3}}, {"16", {1, 2, 3, 4}}, {"25", {1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        setCurpoints(c.curpoints);
        runMap();
        for (int chapter = 1; chapter <= 5; ++chapter) {
            const bool open = c.open.count(chapter) == 1;
            engine::Node* button = chapterButton(chapter);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getUserValue(), open ? 1 : 0) << c.curpoints << " " << chapter;
            ASSERT_NE(chapterPicture(chapter), nullptr);
            EXPECT_EQ(
                chapterPicture(chapter)->getPictureName(),
                "ChooseLayer/BigPoints" + std::to_string(chapter) + (open ? "_1.png" : "_2.png"))
                << c.curpoints;
        }
    }
}

TEST_F(ChooseLayerTest, ATapOnAChapterOpensItsPickerOrTellsWhyItIsLocked) {
    engine::UserDefault::getInstance().setBoolForKey("IsTurnOnEffect", true);
    setCurpoints("6");
    runMap();
    tap(centreOf(chapterButton(3)));  // locked, not the swamp: nothing
    EXPECT_EQ(box(), nullptr);
    EXPECT_NE(map()->getMoveLayer(), nullptr);

    tap(centreOf(chapterButton(2)));  // open
    ASSERT_NE(map()->getPicker(), nullptr);
    EXPECT_EQ(map()->getPicker()->m_bigPoints, 2);
    EXPECT_EQ(map()->getMoveLayer(), nullptr);  // the picker replaced the strip
    EXPECT_TRUE(audioCalled("playEffect Music/btn.wav"));

    setCurpoints("1");
    runMap();
    tap(centreOf(chapterButton(2)));
    EXPECT_EQ(boxText(), "臭气熏天的沼泽河道被泥潭困住无法动弹完成第一关方可开启");
    EXPECT_EQ(map()->getPicker(), nullptr);
}

TEST_F(ChooseLayerTest, ADragOnTheStripIsNoTapAndScrollsIt) {
    // The limit between tap and drag lies between 5.9 and 6.5 units of sideways movement, and -5
    // shows that small moves to the left are taps too.
    struct Case {
        float dx;
        bool opens;
    } cases[] = {{0, true}, {4, true}, {-5, true}, {5.9f, true}, {6.5f, false}, {-40, false}};
    for (const Case& c : cases) {
        runMap();
        const engine::Vec2 from = centreOf(chapterButton(1));
        swipe(from, from + engine::Vec2(c.dx, 0));
        EXPECT_EQ(map()->getPicker() != nullptr, c.opens) << c.dx;
        // Zero is the upper bound of the strip's x: a drag by 6.5 goes back to 0, one by -40 is
        // within bounds and stays.
        if (!c.opens) {
            // Dragged right of its bounds, it has run back already.
            EXPECT_FLOAT_EQ(stripX(), c.dx > 0 ? 0 : c.dx) << c.dx;
        }
    }
}

TEST_F(ChooseLayerTest, TheStripRunsBackIntoItsBoundsAtAThousandUnitsASecond) {
    // The strip's x may lie from -540 to 0, and the time is the overshoot over 1000: 30 units take
    // 0.03 s, and -600, being 60 too far, takes 0.06 s. Inside the bounds nothing moves.
    struct Case {
        float releasedAt;
        float restsAt;
        double seconds;
    } cases[] = {{30, 0, 0.03}, {-600, -540, 0.06}, {-200, -200, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        runMap();
        // The strip is put there by hand; it is the end of the tap below that sends it back.
        map()->getMoveLayer()->m_moveNode->setPositionX(c.releasedAt);
        // A tap in the band, away from the chapters, ends inside it.
        tap(map()->getMoveLayer()->convertToWorldSpace({10, 10}));
        runSeconds(c.seconds);
        EXPECT_NEAR(stripX(), c.restsAt, 0.01) << c.releasedAt;
        runSeconds(1);
        EXPECT_NEAR(stripX(), c.restsAt, 0.01) << c.releasedAt;
    }
    // A drag that ends outside the band leaves the strip out of bounds.
    runMap();
    const engine::Vec2 from = map()->getMoveLayer()->convertToWorldSpace({100, 20});
    director().queueTouchBegan(from);
    runFrames(1);
    director().queueTouchMoved(from + engine::Vec2(50, 0));
    runFrames(1);
    // Lifted 100 units lower, outside the band, so no run-back follows: the strip keeps its 50
    // units, although running back would take only 0.05 s.
    director().queueTouchEnded(from + engine::Vec2(50, -100));
    runSeconds(1);
    EXPECT_FLOAT_EQ(stripX(), 50);
}

TEST_F(ChooseLayerTest, StripAndPickerTakeTurns) {
    ChooseLayer* screen = runMap();
    EXPECT_NE(screen->getMoveLayer(), nullptr);
    EXPECT_EQ(screen->getMoveLayer()->getPosition(), engine::Vec2(240.72f, 472.05f));
    screen->createCloudLayer(4);
    EXPECT_EQ(screen->getMoveLayer(), nullptr);
    ASSERT_NE(screen->getPicker(), nullptr);
    EXPECT_EQ(screen->getPicker()->getPosition(), engine::Vec2(0, 472.05f));
    runFrames(1);
    tap(centreOf(screen->getPicker()->getChildByTag(ChoiceSmallPoints::kBackBtnTag)));
    EXPECT_EQ(screen->getPicker(), nullptr);
    EXPECT_NE(screen->getMoveLayer(), nullptr);
}

TEST_F(ChooseLayerTest, ComingBackFromARunOpensThePickerOfItsChapter) {
    engine::UserDefault::getInstance().setBoolForKey("IsTurnOnMusic", true);
    // Level 12 is one of the levels 11 to 15, hence chapter 3: (12 - 1) / 5 + 1 = 3 in whole
    // numbers.
    GameGlobal::getInstance()->m_runLevel = 12;
    ChooseLayer* screen = runMap("0", true);
    ASSERT_NE(screen->getPicker(), nullptr);
    EXPECT_EQ(screen->getPicker()->m_bigPoints, 3);
    EXPECT_EQ(screen->getMoveLayer(), nullptr);
    EXPECT_TRUE(audioCalled("playBackgroundMusic Music/ui.mp3 loop"));
}

TEST_F(ChooseLayerTest, AnotherPlayerThanTheLastStartsWithNoStars) {
    auto& settings = engine::UserDefault::getInstance();
    struct Case {
        const char* storedId;
        const char* playerId;
        bool cleared;
    } cases[] = {{"0", "0", false}, {"", "0", true}, {"0", "17", true}, {"17", "1", true}};
    // Ids are compared as whole strings: an empty stored id is not "0", and "17" is not "1" though
    // it begins with it.
    for (const Case& c : cases) {
        for (int level = 1; level <= 25; ++level)
            settings.setStringForKey(GameGlobal::starKey(level), "3");
        // The settings hold the last player's id and GameGlobal the current one; both must be in
        // place before runMap(), which compares them.
        LocalData::setPlayerId(c.storedId);
        GameGlobal::getInstance()->m_playerInfo.id = c.playerId;
        runMap();
        // The map stores the current id, so the same player keeps the stars the next time.
        EXPECT_EQ(LocalData::getPlayerId(), c.playerId);
        for (int level : {1, 13, 25})
            EXPECT_EQ(settings.getStringForKey(GameGlobal::starKey(level)), c.cleared ? "" : "3")
                << c.storedId << " -> " << c.playerId;
        // The chapter stars are drawn from what is left.
        engine::Node* picture = chapterPicture(1);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->getChildrenCount(), 1u);
        auto* stars = dynamic_cast<StarLevel*>(picture->getChildren()[0]);
        ASSERT_NE(stars, nullptr);
        // Three empty slots are there in both cases; three stars in every level add three filled
        // ones, which makes 6.
        EXPECT_EQ(stars->getChildrenCount(), c.cleared ? 3u : 6u);
    }
}

TEST_F(ChooseLayerTest, TheLoginGiftIsAnnouncedUnlessItIsZero) {
    struct Case {
        const char* gift;
        const char* text;
    } cases[] = {
        {"0", ""}, {"50", "今天第一次登陆，奖励你50金币"}, {"", "今天第一次登陆，奖励你金币"}};
    for (const Case& c : cases) {
        // The gift is taken as text: "0" brings no box, while an empty one does and leaves the
        // amount out of the sentence.
        runMap(c.gift);
        EXPECT_EQ(boxText(), c.text) << c.gift;
    }
}

// The gift box comes with the map's arrival, yet pops up, takes its button and leaves no
// dimming behind, both on the map's first scene and on the way back from a run.
TEST_F(ChooseLayerTest, TheLoginGiftBoxPopsUpAndCloses) {
    for (bool showLevels : {false, true}) {
        runMap("100", showLevels);
        MsgBox* shown = box();
        ASSERT_NE(shown, nullptr) << showLevels;
        EXPECT_TRUE(shown->isRunning()) << showLevels;
        runSeconds(0.4);
        EXPECT_FLOAT_EQ(shown->getScale(), 1.0f) << showLevels;
        tap(centreOf(shown->getChildByTag(MsgBox::kOneBtnTag)));
        EXPECT_EQ(box(), nullptr) << showLevels;
        // The map alone is left in the scene; a dimming layer that stayed would be a second child.
        EXPECT_EQ(director().getRunningScene()->getChildrenCount(), 1u) << showLevels;
    }
}

TEST_F(ChooseLayerTest, LabelsShowTheRecordOnEveryEntry) {
    GameGlobal::getInstance()->m_playerInfo.score = "1234";
    GameGlobal::getInstance()->m_playerInfo.gold = "567";
    ChooseLayer* screen = runMap();
    EXPECT_EQ(screen->m_scoreLabel->getDisplayText(), "1234");
    EXPECT_EQ(screen->m_goldLabel->getDisplayText(), "567");
    // Changing the record does not touch the label by itself; the map reads it again on entering
    // once more, after the pushed scene is popped.
    GameGlobal::getInstance()->m_playerInfo.gold = "600";
    engine::Scene* over = engine::Scene::create();
    director().pushScene(over);
    runFrames(1);
    director().popScene();
    runFrames(1);
    EXPECT_EQ(screen->m_goldLabel->getDisplayText(), "600");
}

TEST_F(ChooseLayerTest, StartWithoutASelectedLevelAsksForOne) {
    ChooseLayer* screen = runMap();
    // The button belongs to the map and not to the strip or the picker, so this pointer outlives
    // their exchange below.
    engine::Node* start = screen->getChildByTag(ChooseLayer::kStartBtnTag);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getPosition(), engine::Vec2(384, 60));
    tap(centreOf(start));  // the strip is showing
    EXPECT_EQ(boxText(), "请先选择关卡");
    tap(centreOf(box()->getOneBtn()));
    // Gives the first box time to go, so that the text read below comes from a new one.
    runSeconds(0.5);

    screen->createCloudLayer(1);  // the picker, nothing selected
    runFrames(1);
    tap(centreOf(start));
    EXPECT_EQ(boxText(), "请先选择关卡");
    EXPECT_EQ(runningSceneTag(), ChooseLayer::kSceneTag);
}
