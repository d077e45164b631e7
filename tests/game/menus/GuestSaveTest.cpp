// Who may write the guest's save: the game starts as a guest on the chapter map with the
// save read first; the chapter map's quit confirmation saves what was read and played;
// every other way out (another screen's quit, a game whose save was never read, an
// account) leaves the save as it was. Closing the window (the Director's quit request)
// runs the running screen's own quit path without the question.

#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "accounts/FirstPage.h"
#include "frame/GameGlobal.h"
#include "menus/GameLogin.h"
#include "persistence/LocalData.h"
#include "run/GameScene.h"

namespace {

class GuestSaveTest : public MenusFixture {
protected:
    // A guest who reached level 7 with 999 bones and a blood prop at level 3.
    void SetUp() override {
        MenusFixture::SetUp();
        seedSave();
    }
    static void seedSave() {
        PlayerInfo saved;
        saved.curpoints = "7";
        saved.gold = "999";
        saved.score = "4321";
        LocalData::saveLocalPlayerInfo(saved);
        PropsInfo blood;
        blood.id = "1001";
        blood.level = "3";
        LocalData::saveLocalPropsInfoList({blood});
    }
    static void expectSaveIntact() {
        PlayerInfo saved = LocalData::getLocalPlayerInfo();
        EXPECT_EQ(saved.curpoints, "7");
        EXPECT_EQ(saved.gold, "999");
        EXPECT_EQ(saved.score, "4321");
        EXPECT_EQ(bloodLevel(), "3");
    }
    static std::string bloodLevel() {
        PropsInfo blood;
        blood.id = "1001";
        blood.initLevel = "1";
        return LocalData::getPropsLevel(blood);
    }
    static void openQuitBox() {
        pressBack();
        runSeconds(0.5);
        ASSERT_NE(box(), nullptr);
        EXPECT_EQ(boxText(), "确定退出游戏吗？");
    }
    static void confirmQuit() {
        openQuitBox();
        tap(centreOf(box()->getSureBtn()));
        EXPECT_TRUE(director().isEnded());
    }
};

}  // namespace

TEST_F(GuestSaveTest, TheGameStartsAsAGuestOnTheChapterMapWithTheSaveRead) {
    GameApplication app(480, 900);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    runFrames(1);
    runSeconds(2);  // the title page's intro; then its start button
    tap({240, 225});
    runFrames(1);
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(runningSceneTag(), ChooseLayer::kSceneTag);
    EXPECT_NE(map()->getMoveLayer(), nullptr);  // on the chapter strip
    GameGlobal* global = GameGlobal::getInstance();
    EXPECT_EQ(global->m_isOnline, 0);
    EXPECT_TRUE(global->m_guestSaveLoaded);
    EXPECT_EQ(map()->m_goldLabel->getDisplayText(), "999");
    EXPECT_EQ(map()->m_scoreLabel->getDisplayText(), "4321");
    EXPECT_EQ(global->getPropsById("1001").level, "3");
    EXPECT_TRUE(audioCalled("playBackgroundMusic Music/ui.mp3 loop"));
    // Chapter 2 is open for a player at level 7.
    EXPECT_EQ(map()->getMoveLayer()->m_moveNode->getChildByTag(1001)->getUserValue(), 1);

    confirmQuit();  // the chapter map writes back what it read
    expectSaveIntact();
}

TEST_F(GuestSaveTest, TheChapterMapSavesWhatTheGuestPlayed) {
    runScene(GameApplication::startAsGuest());
    GameGlobal* global = GameGlobal::getInstance();
    global->m_playerInfo.curpoints = "8";
    global->m_playerInfo.gold = "1010";
    global->m_propsList[0].level = "4";
    confirmQuit();
    EXPECT_EQ(LocalData::getLocalPlayerInfo().curpoints, "8");
    EXPECT_EQ(LocalData::getLocalPlayerInfo().gold, "1010");
    EXPECT_EQ(bloodLevel(), "4");
}

TEST_F(GuestSaveTest, CancellingTheQuitConfirmationLeavesTheScreenAsItWas) {
    runScene(GameApplication::startAsGuest());
    ChooseLayer* screen = map();
    const std::size_t children = director().getRunningScene()->getChildrenCount();
    GameGlobal::getInstance()->m_playerInfo.gold = "5";
    openQuitBox();
    EXPECT_TRUE(box()->getCancelBtn()->isVisible());
    pressBack();  // a second back key while the box stands opens no second box
    EXPECT_EQ(director().getRunningScene()->getChildrenCount(), children + 2);  // dimming, box
    tap(centreOf(box()->getCancelBtn()));
    EXPECT_EQ(box(), nullptr);
    EXPECT_FALSE(director().isEnded());
    EXPECT_EQ(director().getRunningScene()->getChildrenCount(), children);
    EXPECT_EQ(map(), screen);
    expectSaveIntact();
    openQuitBox();  // and the question can be asked again
}

TEST_F(GuestSaveTest, QuittingWhereNoSaveWasReadKeepsItIntact) {
    struct Case {
        const char* name;
        engine::Scene* (*screen)();
        int online;
        bool baseQuit;  // the screen base's quit handler (the login screen's back key leads away)
    } cases[] = {
        // The login screen, in a game that never read the save.
        {"login screen", [] { return GameLogin::scene(); }, 0, true},
        // A chapter map reached without reading the save.
        {"chapter map, save not read", [] { return ChooseLayer::scene("0", false); }, 0, false},
        // A player with an account never writes the guest's save.
        {"chapter map, account", [] { return GameApplication::startAsGuest(); }, 1, false},
    };
    for (const Case& c : cases) {
        director().reset();
        GameGlobal::destroyInstance();
        GameGlobal::getInstance()->m_scoreListLoaded = true;
        engine::Scene* scene = c.screen();
        ASSERT_NE(scene, nullptr) << c.name;
        runScene(scene);
        GameGlobal* global = GameGlobal::getInstance();
        global->m_isOnline = c.online;
        global->m_playerInfo = PlayerInfo();  // what a game that read nothing holds
        global->m_propsList.clear();
        if (c.baseQuit) {
            auto* screen = dynamic_cast<GameLogin*>(scene->getChildren()[0]);
            ASSERT_NE(screen, nullptr);
            screen->showQuitConfirmation();
            runSeconds(0.5);
            tap(centreOf(box()->getSureBtn()));
            EXPECT_TRUE(director().isEnded()) << c.name;
        } else {
            confirmQuit();
        }
        expectSaveIntact();
    }
}

TEST_F(GuestSaveTest, AQuitRequestRunsTheScreensOwnQuitPath) {
    struct Case {
        const char* name;
        engine::Scene* (*screen)();
        bool saves;  // what confirming that screen's quit question would save
    } cases[] = {
        {"chapter map", [] { return ChooseLayer::scene("0", false); }, true},
        // The title page's quit saves nothing, even with the guest's save read.
        {"title page", [] { return FirstPage::scene(); }, false},
        // A run in progress is left as it is.
        {"run", [] { return GameScene::scene(1); }, false},
    };
    for (const Case& c : cases) {
        director().reset();
        GameGlobal::destroyInstance();
        GameGlobal::getInstance()->m_scoreListLoaded = true;
        seedSave();
        LocalData::initLocalData();  // the guest's save read, as a guest start does
        engine::Scene* scene = c.screen();
        ASSERT_NE(scene, nullptr) << c.name;
        runScene(scene);
        GameGlobal* global = GameGlobal::getInstance();
        global->m_playerInfo.curpoints = "8";
        global->m_playerInfo.gold = "1010";
        for (PropsInfo& prop : global->m_propsList)
            if (prop.id == "1001") prop.level = "4";
        director().queueQuitRequest();
        runFrames(1);
        EXPECT_TRUE(director().isEnded()) << c.name;
        if (engine::Scene* running = director().getRunningScene()) {
            EXPECT_EQ(running->getChildByTag(MsgBox::kTag), nullptr) << c.name << ": nothing asked";
        }
        if (c.saves) {
            EXPECT_EQ(LocalData::getLocalPlayerInfo().curpoints, "8") << c.name;
            EXPECT_EQ(LocalData::getLocalPlayerInfo().gold, "1010") << c.name;
            EXPECT_EQ(bloodLevel(), "4") << c.name;
        } else {
            SCOPED_TRACE(c.name);
            expectSaveIntact();
        }
    }
}
