// The screen base: scene tags, the set-up order a screen relies on, a screen whose
// initialisation fails, the back key, and the quit confirmation with its guest save.

#include "menus/GameLogin.h"

#include "accounts/FirstPage.h"

#include "FrameFixture.h"
#include "GameApplication.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "frame/MsgBox.h"
#include "frame/SceneFlow.h"
#include "menus/ChooseLayer.h"
#include "persistence/LocalData.h"
#include "persistence/WRFileUtils.h"
#include "platform/TheThirdParty.h"

namespace {

// A screen that checks, while its content is built, what the base promises by then.
class ProbeScreen : public GameLogin {
public:
    static ProbeScreen* create() { return createScreen<ProbeScreen>(); }
    static engine::Scene* scene() { return sceneOf<ProbeScreen>(42, "ProbeScreen"); }
    void showSomething() override {
        m_sizeSeen = m_winSize;
        m_childrenBefore = getChildrenCount();
        m_keypadSeen = isKeypadEnabled();
    }
    engine::Size m_sizeSeen;
    std::size_t m_childrenBefore = 99;
    bool m_keypadSeen = false;
};

// A screen whose initialisation fails after the base has built it.
class BrokenScreen : public GameLogin {
public:
    static inline int s_alive = 0;
    BrokenScreen() { ++s_alive; }
    ~BrokenScreen() override { --s_alive; }
    static BrokenScreen* create() { return createScreen<BrokenScreen>(); }
    static engine::Scene* scene() { return sceneOf<BrokenScreen>(9, "BrokenScreen"); }
    bool init() override { return GameLogin::init() && false; }
};

class GameLoginTest : public FrameFixture {
protected:
    // Without a Java side the save store keeps its items in the settings store, which
    // lives in this test's own data directory.
    void SetUp() override {
        FrameFixture::SetUp();
        TheThirdParty::setJavaSide(nullptr);
        WRFileUtils::destroyInstance();
        GameApplication::registerScenes();
        // The chapter map (the title page's stand-in) asks no server for the leaderboard.
        GameGlobal::getInstance()->m_scoreListLoaded = true;
    }
    void TearDown() override {
        SceneFlow::reset();
        WRFileUtils::destroyInstance();
        FrameFixture::TearDown();
    }
    // The message box standing in the running scene, or null.
    MsgBox* box() const {
        return static_cast<MsgBox*>(director().getRunningScene()->getChildByTag(MsgBox::kTag));
    }
    static engine::Vec2 centreOf(engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    GameLogin* loginScreen() {
        runScene(GameLogin::scene());
        return static_cast<GameLogin*>(
            director().getRunningScene()->getChildByTag(GameLogin::kSceneTag));
    }
    // The screen's back key leads to the title page, so the question is asked directly.
    void openQuitBox(GameLogin* screen) {
        EXPECT_TRUE(screen->showQuitConfirmation());
        runSeconds(0.5);
        ASSERT_NE(box(), nullptr);
    }
};

}  // namespace

TEST_F(GameLoginTest, ScenesAndScreensCarryTheSameTag) {
    struct Case {
        engine::Scene* (*make)();
        int tag;
    } cases[] = {{&GameLogin::scene, 1},
                 {[] { return ChooseLayer::scene("0", false); }, 3},
                 {&ProbeScreen::scene, 42}};
    for (const Case& c : cases) {
        engine::Scene* scene = c.make();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getTag(), c.tag);
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        auto* screen = dynamic_cast<GameLogin*>(scene->getChildren()[0]);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getTag(), c.tag);
        EXPECT_EQ(screen->getContentSize(), director().getWinSize());
    }
}

TEST_F(GameLoginTest, ContentIsBuiltOverTheBackgroundWithTheSizeKnown) {
    director().setDesignResolutionSize(540, 900);
    ProbeScreen* screen = ProbeScreen::create();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_sizeSeen, engine::Size(540, 900));
    EXPECT_TRUE(screen->m_keypadSeen);
    EXPECT_EQ(screen->m_childrenBefore, 1u);  // the background, and nothing else yet
    engine::Node* background = screen->getChildren()[0];
    EXPECT_EQ(background->getPictureName(), "UiBg1.jpg");
    EXPECT_EQ(background->getPosition(), engine::Vec2(270, 450));
}

TEST_F(GameLoginTest, AScreenWhoseInitialisationFailsIsNotShown) {
    runScene(GameLogin::scene());
    engine::Scene* before = director().getRunningScene();
    EXPECT_EQ(BrokenScreen::create(), nullptr);
    EXPECT_EQ(BrokenScreen::scene(), nullptr);
    EXPECT_EQ(BrokenScreen::s_alive, 0);  // destroyed, not leaked
    EXPECT_TRUE(logged("BrokenScreen: the screen could not be built"));
    runFrames(2);
    EXPECT_EQ(director().getRunningScene(), before);
}

TEST_F(GameLoginTest, BackKeyOnTheLoginScreenGoesToTheTitlePage) {
    runScene(GameLogin::scene());
    pressBack();
    runFrames(1);
    ASSERT_NE(director().getRunningScene(), nullptr);
    EXPECT_EQ(director().getRunningScene()->getTag(), FirstPage::kSceneTag);
    EXPECT_NE(dynamic_cast<FirstPage*>(director().getRunningScene()->getChildren()[0]), nullptr);
}

TEST_F(GameLoginTest, CancellingTheQuitConfirmationLeavesTheScreenAsItWas) {
    GameLogin* screen = loginScreen();
    ASSERT_NE(screen, nullptr);
    openQuitBox(screen);
    EXPECT_EQ(box()->getTextView()->getContainer()->getChildren()[0]->getDisplayText(),
              "确定退出游戏吗？");
    EXPECT_TRUE(box()->getSureBtn()->isVisible());
    EXPECT_TRUE(box()->getCancelBtn()->isVisible());

    EXPECT_FALSE(screen->showQuitConfirmation());  // no second box while one stands
    EXPECT_EQ(director().getRunningScene()->getChildrenCount(), 3u);  // screen, dimming, box

    tap(centreOf(box()->getCancelBtn()));
    EXPECT_EQ(box(), nullptr);
    EXPECT_FALSE(director().isEnded());
    EXPECT_EQ(director().getRunningScene()->getChildrenCount(), 1u);
    EXPECT_EQ(director().getRunningScene()->getChildren()[0], screen);
    EXPECT_EQ(LocalData::getLocalPlayerInfo(), PlayerInfo());  // nothing saved

    openQuitBox(screen);  // and the question can be asked again
}

TEST_F(GameLoginTest, ConfirmingInGuestModeSavesTheLoadedProgressThenEnds) {
    GameGlobal* global = GameGlobal::getInstance();
    global->m_isOnline = 0;
    global->m_guestSaveLoaded = true;  // the game started from the guest's save
    global->m_playerInfo.curpoints = "7";
    global->m_playerInfo.gold = "777";
    global->m_playerInfo.score = "4321";
    PropsInfo blood;
    blood.id = "1001";
    blood.level = "3";
    global->m_propsList = {blood};

    openQuitBox(loginScreen());
    tap(centreOf(box()->getSureBtn()));
    EXPECT_TRUE(director().isEnded());

    PlayerInfo saved = LocalData::getLocalPlayerInfo();
    EXPECT_EQ(saved.curpoints, "7");
    EXPECT_EQ(saved.gold, "777");
    EXPECT_EQ(saved.score, "4321");
    PropsInfo stored;
    stored.id = "1001";
    stored.initLevel = "1";
    EXPECT_EQ(LocalData::getPropsLevel(stored), "3");
}

TEST_F(GameLoginTest, ConfirmingWithAnAccountEndsWithoutSaving) {
    GameGlobal* global = GameGlobal::getInstance();
    global->m_isOnline = 1;
    global->m_playerInfo.gold = "999";
    openQuitBox(loginScreen());
    tap(centreOf(box()->getSureBtn()));
    EXPECT_TRUE(director().isEnded());
    EXPECT_EQ(LocalData::getLocalPlayerInfo(), PlayerInfo());
}
