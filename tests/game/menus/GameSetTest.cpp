// The settings: each switch flips its key and shows it, the music starts and stops at
// once, the click sounds by the effects key as it stood before the click, the stored
// states on reopening, and the back button's new chapter map.

#include "../accounts/ScreensFixture.h"
#include "engine/TextureCache.h"
#include "menus/GameSet.h"

namespace {

// Opens the settings screen over a chapter map and taps its switches, checking after a tap the
// stored key, the pictures shown and the audio calls recorded. SetUp stores music on, effects on
// and shock off, so a test knows which way its first tap flips a key. open() has to come before
// flip(), which needs the screen, and it fills m_map, the map that the leaving tests compare with
// the running scene.
class GameSetTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        auto& settings = engine::UserDefault::getInstance();
        settings.setBoolForKey("IsTurnOnMusic", true);
        settings.setBoolForKey("IsTurnOnEffect", true);
        settings.setBoolForKey("IsTurnOnShock", false);
    }
    GameSet* open() {
        m_map = pushOverChapterMap(&GameSet::scene);
        return screen<GameSet>();
    }
    // Taps the switch of `tag` (the board's button) and tells whether it clicked.
    bool flip(GameSet* set, int tag) {
        // Clearing first makes the answer, and any audioCalled() check after flip() returns, cover
        // this tap alone.
        engine::AudioEngine::getInstance().clearRecentCalls();
        // The first sprite is only a starting value; the loop replaces it with the child that
        // shows the board picture, because the switch tags are looked up on the board and not on
        // the screen.
        engine::Node* board = findNode<engine::Sprite>(set);
        for (engine::Node* child : set->getChildren())
            if (child->getPictureName() == "GameSet/SetBg.png") board = child;
        tapNode(board->getChildByTag(tag));
        return audioCalled("playEffect Music/btn.wav");
    }
    static bool key(const char* name) {
        return engine::UserDefault::getInstance().getBoolForKey(name);
    }
    engine::Scene* m_map = nullptr;
};

}  // namespace

TEST_F(GameSetTest, TheSwitchesShowTheStoredStates) {
    GameSet* set = open();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->m_musicOn->isVisible());
    EXPECT_FALSE(set->m_musicOff->isVisible());
    EXPECT_TRUE(set->m_effectOn->isVisible());
    EXPECT_FALSE(set->m_shockOn->isVisible());
    EXPECT_TRUE(set->m_shockOff->isVisible());
    EXPECT_GT(set->m_musicOn->getPositionX(), set->m_musicOff->getPositionX())
        << "on is the right end";
}

TEST_F(GameSetTest, TheEffectsSwitchClicksAsItGoesOffAndTheNextClickIsSilent) {
    GameSet* set = open();
    EXPECT_TRUE(flip(set, GameSet::kEffectBtnTag));
    EXPECT_FALSE(key("IsTurnOnEffect"));
    EXPECT_TRUE(set->m_effectOff->isVisible());
    EXPECT_FALSE(set->m_effectOn->isVisible());
    // The effects key is now false, so this tap is silent, yet the shock key still flips from
    // false to true.
    EXPECT_FALSE(flip(set, GameSet::kShockBtnTag));
    EXPECT_TRUE(key("IsTurnOnShock"));
    EXPECT_TRUE(set->m_shockOn->isVisible());
    EXPECT_FALSE(flip(set, GameSet::kEffectBtnTag)) << "off before this click";
    EXPECT_TRUE(key("IsTurnOnEffect"));
}

TEST_F(GameSetTest, TheMusicSwitchStopsAndStartsTheMenuMusicAtOnce) {
    GameSet* set = open();
    flip(set, GameSet::kMusicBtnTag);
    EXPECT_FALSE(key("IsTurnOnMusic"));
    EXPECT_TRUE(audioCalled("stopBackgroundMusic"));
    EXPECT_TRUE(set->m_musicOff->isVisible());
    flip(set, GameSet::kMusicBtnTag);
    EXPECT_TRUE(key("IsTurnOnMusic"));
    EXPECT_TRUE(audioCalled("playBackgroundMusic Music/ui.mp3 loop"));
    EXPECT_TRUE(set->m_musicOn->isVisible());
}

TEST_F(GameSetTest, ReopeningShowsWhatWasStoredAndTheBackKeyPops) {
    GameSet* set = open();
    flip(set, GameSet::kShockBtnTag);
    pressBack();
    runFrames(1);
    EXPECT_EQ(running(), m_map);
    director().pushScene(GameSet::scene());
    runFrames(1);
    // The screen is fetched again because the earlier pointer belonged to the popped scene. SetUp
    // stored shock as off, so the "on" picture can only come from the flip above.
    set = screen<GameSet>();
    EXPECT_TRUE(set->m_shockOn->isVisible());
    EXPECT_FALSE(set->m_shockOff->isVisible());
}

TEST_F(GameSetTest, TheBackButtonOpensANewChapterMapAndEmptiesTheTextureCache) {
    GameSet* set = open();
    tapNode(set->getChildByTag(GameSet::kBackBtnTag));
    runFrames(1);
    EXPECT_EQ(runningTag(), SceneTag::kChooseLayer);
    EXPECT_NE(running(), m_map);
    // A count of one together with a scene other than m_map shows that the old map was replaced
    // too, not left beneath the new one.
    EXPECT_EQ(director().getSceneCount(), 1u);
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureCount(), 0u);
}
