// Start-up of the game: the design resolution fitted to the screen, the frame interval,
// the first-run sound settings written once, the first scene, and the background and
// foreground hooks freezing and resuming the game with its music.

#include "GameApplication.h"

#include "FrameFixture.h"
#include "accounts/FirstPage.h"
#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/Scene.h"
#include "frame/SceneFlow.h"
#include "menus/ChooseLayer.h"
#include "persistence/LocalData.h"
#include "persistence/WRFileUtils.h"

namespace {

class GameApplicationTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        WRFileUtils::destroyInstance();
        // The chapter map asks no server for the leaderboard here.
        GameGlobal::getInstance()->m_scoreListLoaded = true;
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SceneFlow::reset();
        WRFileUtils::destroyInstance();
    }
};

}  // namespace

TEST_F(GameApplicationTest, DesignResolutionKeepsTheScreenShapeAround480x900) {
    struct Case {
        float fw, fh;
        float w, h;
    } cases[] = {
        {720, 1280, 506.25f, 900}, {480, 800, 540, 900},  {1080, 2160, 480, 960},
        {480, 900, 480, 900},      {960, 1800, 480, 900}, {1080, 1920, 506.25f, 900},
        {900, 480, 1687.5f, 900},  {0, 900, 0, 0},        {480, -1, 0, 0},
    };
    for (const Case& c : cases) {
        engine::Size size = GameApplication::designResolutionFor({c.fw, c.fh});
        EXPECT_FLOAT_EQ(size.width, c.w) << c.fw << "x" << c.fh;
        EXPECT_FLOAT_EQ(size.height, c.h) << c.fw << "x" << c.fh;
    }
}

TEST_F(GameApplicationTest, LaunchSetsTheDirectorUpAndRunsTheTitlePage) {
    GameApplication app(720, 1280);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(director().getFrameSize(), engine::Size(720, 1280));
    EXPECT_EQ(director().getWinSize(), engine::Size(506.25f, 900));
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60);
    runFrames(1);
    engine::Scene* scene = director().getRunningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTag(), FirstPage::kSceneTag);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* screen = dynamic_cast<FirstPage*>(scene->getChildren()[0]);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_winSize, engine::Size(506.25f, 900));
}

TEST_F(GameApplicationTest, AnUnusableFrameIsRefusedWithAReason) {
    GameApplication app(0, 0);
    EXPECT_FALSE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(logged("frame size 0x0 is not a usable screen"));
    runFrames(1);
    EXPECT_EQ(director().getRunningScene(), nullptr);
}

TEST_F(GameApplicationTest, FirstRunSettingsAreWrittenOnceAndNeverReset) {
    auto& settings = engine::UserDefault::getInstance();
    EXPECT_FALSE(settings.hasKey("IsFirstSoundsSet"));
    GameApplication::applyFirstRunSettings();
    EXPECT_TRUE(settings.getBoolForKey("IsFirstSoundsSet"));
    EXPECT_TRUE(settings.getBoolForKey("IsTurnOnMusic"));
    EXPECT_TRUE(settings.getBoolForKey("IsTurnOnEffect"));
    EXPECT_TRUE(settings.hasKey("IsTurnOnShock"));
    EXPECT_FALSE(settings.getBoolForKey("IsTurnOnShock", true));

    // The player's own choices survive the next launches, read back from the file.
    settings.setBoolForKey("IsTurnOnMusic", false);
    settings.setBoolForKey("IsTurnOnShock", true);
    settings.reload();
    for (int launch = 0; launch < 2; ++launch) {
        GameApplication app(480, 900);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_FALSE(settings.getBoolForKey("IsTurnOnMusic", true));
        EXPECT_TRUE(settings.getBoolForKey("IsTurnOnShock"));
        EXPECT_TRUE(settings.getBoolForKey("IsTurnOnEffect"));
    }
    // No other key is written at start-up than the chapter map's own (the player last
    // seen on it, and the stars it clears for a new player).
    std::size_t others = 0;
    for (const auto& [key, value] : settings.entries())
        others += key != LocalData::kPlayerIdKey && key.rfind("StarNum_SmallPoints.", 0) != 0;
    EXPECT_EQ(others, 4u);
}

TEST_F(GameApplicationTest, BackgroundFreezesTheRunAndForegroundResumesIt) {
    GameApplication app(480, 900);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    runFrames(1);
    auto* node = engine::Node::create();
    director().getRunningScene()->addChild(node);
    node->runAction(engine::MoveBy::create(1, {60, 0}));
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick", 0);
    runFrames(30);
    float x = node->getPositionX();
    int ticksBefore = ticks;
    EXPECT_NEAR(x, 30, 1.01f);

    app.applicationDidEnterBackground();
    EXPECT_TRUE(director().isPaused());
    EXPECT_TRUE(audioCalled("pauseBackgroundMusic"));
    runFrames(120);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(ticks, ticksBefore);

    app.applicationWillEnterForeground();
    EXPECT_FALSE(director().isPaused());
    EXPECT_TRUE(audioCalled("resumeBackgroundMusic"));
    runFrames(30);
    EXPECT_NEAR(node->getPositionX(), 60, 0.01f);  // the move ends where it would have
    EXPECT_EQ(ticks, ticksBefore + 30);
}
