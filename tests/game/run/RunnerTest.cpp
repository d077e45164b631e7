// The runner's lanes and charge: swipes on the run layer (only the horizontal distance,
// more than 5 units), touches that begin on a HUD control, the dizzy, skidding and frozen
// rules, the desktop keys going through the same operations, and the charge's length and
// the charge button's refill, with a pause in the middle.

#include <set>

#include "RunFixture.h"
#include "engine/ParticleSnow.h"
#include "road/HitWaves.h"

namespace {

class RunnerTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        startRun(2);
    }
    static constexpr engine::Vec2 kMiddle{240, 450};
};

}  // namespace

TEST_F(RunnerTest, OnlyASwipeOfMoreThanFiveUnitsAcrossChangesLane) {
    struct Case {
        engine::Vec2 delta;
        int lane;
    } cases[] = {
        {{5, 0}, 2},   {{5.5f, 0}, 3}, {{-5, 0}, 2},  {{-5.5f, 0}, 1},
        {{0, 300}, 2}, {{4, -200}, 2}, {{60, 80}, 3}, {{-200, 0}, 1},  // one lane per touch
    };
    for (const Case& c : cases) {
        person()->roadNum = 2;
        swipe(kMiddle, kMiddle + c.delta);
        EXPECT_EQ(person()->roadNum, c.lane) << c.delta.x << "," << c.delta.y;
    }
    // The runner jumps to its lane's place at once.
    EXPECT_EQ(person()->getPosition(), person()->getPersonPos());
    EXPECT_FLOAT_EQ(person()->getPositionX(), 240 - 105);
}

TEST_F(RunnerTest, ATouchBeginningOnTheChargeOrPauseButtonNeverChangesLane) {
    engine::Vec2 charge = centreOf(hud()->getImpactIcon()->m_btnSprite);
    swipe(charge, charge + engine::Vec2(-200, 0));
    EXPECT_EQ(person()->roadNum, 2);
    EXPECT_FALSE(person()->m_isImpact);  // still refilling: the press is refused

    engine::Vec2 pause = centreOf(hud()->getPauseBtn());
    swipe(pause, pause + engine::Vec2(-200, 0));
    EXPECT_EQ(person()->roadNum, 2);
    EXPECT_TRUE(hud()->m_isPause);
    EXPECT_NE(openBox(), nullptr);
}

TEST_F(RunnerTest, WhilePausedSwipesDoNothing) {
    hud()->pauseGame();
    swipe(kMiddle, kMiddle + engine::Vec2(50, 0));
    EXPECT_EQ(person()->roadNum, 2);
}

TEST_F(RunnerTest, LaneRulesAtTheEdgeDizzySkiddingAndHeld) {
    ClassPerson* runner = person();
    runner->roadNum = 0;
    engine::AudioEngine::getInstance().clearRecentCalls();
    runner->lefeMove();
    EXPECT_EQ(runner->roadNum, 0);
    EXPECT_TRUE(audioCalled("playEffect Music/changeroad.wav"));

    runner->m_isDizziness = true;
    runner->roadNum = 2;
    runner->rightMove();
    EXPECT_EQ(runner->roadNum, 1);
    runner->lefeMove();
    EXPECT_EQ(runner->roadNum, 2);
    runner->m_isDizziness = false;

    runner->m_isDahua = true;
    std::set<int> steps;
    for (int i = 0; i < 40; ++i) {
        runner->roadNum = 2;
        runner->rightMove();
        steps.insert(runner->roadNum - 2);
    }
    EXPECT_EQ(steps, (std::set<int>{1, 2}));
    runner->roadNum = 1;
    for (int i = 0; i < 10; ++i)
        runner->lefeMove();
    EXPECT_EQ(runner->roadNum, 0);  // a step of 2 from lane 1 ends in lane 0
    runner->m_isDahua = false;

    runner->m_isAttacked = true;
    runner->rightMove();
    EXPECT_EQ(runner->roadNum, 0);
}

TEST_F(RunnerTest, FrozenEverySecondLeftSwipeMovesForThreeSecondsUnderSnow) {
    ClassPerson* runner = person();
    runner->frozen();
    ASSERT_TRUE(runner->m_isFrozen);
    EXPECT_NE(dynamic_cast<engine::ParticleSnow*>(layer()->getChildByTag(ClassPerson::kSnowTag)),
              nullptr);
    EXPECT_TRUE(runner->m_frozenSprite->isVisible());
    EXPECT_FALSE(runner->m_runSprite->isVisible());
    runner->lefeMove();
    EXPECT_EQ(runner->roadNum, 2);
    runner->lefeMove();
    EXPECT_EQ(runner->roadNum, 1);
    runner->rightMove();
    EXPECT_EQ(runner->roadNum, 2);
    runner->lefeMove();  // the count starts again: this one is swallowed
    EXPECT_EQ(runner->roadNum, 2);

    runSeconds(3.05);
    EXPECT_FALSE(runner->m_isFrozen);
    EXPECT_EQ(layer()->getChildByTag(ClassPerson::kSnowTag), nullptr);
    EXPECT_TRUE(runner->m_runSprite->isVisible());
    runner->lefeMove();  // the count survives the freeze: this is the second left swipe
    EXPECT_EQ(runner->roadNum, 1);

    runner->m_isInCd = true;  // protected after a charge: frost is ignored
    runner->frozen();
    EXPECT_FALSE(runner->m_isFrozen);
}

TEST_F(RunnerTest, DroppingsMakeTheRunnerDizzyOrSkidForTenSeconds) {
    ClassPerson* runner = person();
    runner->hitByBianBian(nullptr);
    EXPECT_NE(runner->m_isDizziness, runner->m_isDahua);
    EXPECT_TRUE(runner->m_dizzinessSprite->isVisible());
    bool wasDizzy = runner->m_isDizziness;
    runner->hitByBianBian(nullptr);  // ignored while already in the state
    EXPECT_EQ(runner->m_isDizziness, wasDizzy);
    runSeconds(9.9);
    EXPECT_TRUE(runner->m_isDizziness || runner->m_isDahua);
    runSeconds(0.2);
    EXPECT_FALSE(runner->m_isDizziness || runner->m_isDahua);
    EXPECT_TRUE(runner->m_runSprite->isVisible());
}

TEST_F(RunnerTest, DesktopKeysGoThroughTheSwipeAndTheHudButtons) {
    director().queueGameKey(engine::GameKey::Left);
    runFrames(1);
    EXPECT_EQ(person()->roadNum, 1);
    director().queueGameKey(engine::GameKey::Right);
    director().queueGameKey(engine::GameKey::Right);
    runFrames(1);
    EXPECT_EQ(person()->roadNum, 3);

    // The charge key presses the charge button: refused while it refills, like a touch.
    director().queueGameKey(engine::GameKey::Action);
    runFrames(1);
    EXPECT_FALSE(person()->m_isImpact);
    EXPECT_TRUE(audioCalled("playEffect Music/btn.wav"));
    hud()->getImpactIcon()->inRestore(30);
    director().queueGameKey(engine::GameKey::Action);
    runFrames(1);
    EXPECT_TRUE(person()->m_isImpact);

    director().queueGameKey(engine::GameKey::Pause);
    runFrames(1);
    EXPECT_TRUE(hud()->m_isPause);
    ASSERT_NE(openBox(), nullptr);
    EXPECT_EQ(hud()->getPauseBtn()->getPictureName(), "GameInterface/Play.png");
    // The pause box covers the run: keys are as dead as touches beneath it...
    int lane = person()->roadNum;
    director().queueGameKey(engine::GameKey::Left);
    director().queueGameKey(engine::GameKey::Action);
    runFrames(1);
    EXPECT_EQ(person()->roadNum, lane);
    EXPECT_TRUE(hud()->m_isPause);
    ASSERT_NE(openBox(), nullptr);
    // ...but the pause key answers its box with go on: it toggles, as the box's button does.
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "the pause key" : "the go-on button");
        engine::AudioEngine::getInstance().clearRecentCalls();
        if (byKey) {
            director().queueGameKey(engine::GameKey::Pause);
            runFrames(1);
        } else {
            tapButton(openBox()->getSureBtn());
        }
        EXPECT_FALSE(hud()->m_isPause);
        EXPECT_EQ(openBox(), nullptr);
        EXPECT_FALSE(hud()->isPauseBoxShown());
        EXPECT_EQ(hud()->getPauseBtn()->getPictureName(), "GameInterface/Pause.png");
        EXPECT_TRUE(audioCalled("playEffect Music/btn.wav"));
        EXPECT_EQ(m_chapterMapAsks.size(), 0u) << "going on, not quitting";
        director().queueGameKey(engine::GameKey::Pause);  // and paused again
        runFrames(1);
        EXPECT_TRUE(hud()->m_isPause);
        ASSERT_NE(openBox(), nullptr);
    }
}

// A box other than the pause box (here the back key's question) keeps the pause key as
// dead as the others: it is not answered, and the run does not pause beneath it.
TEST_F(RunnerTest, ThePauseKeyAnswersOnlyThePauseBox) {
    layer()->keyBackClicked();
    ASSERT_NE(openBox(), nullptr);
    director().queueGameKey(engine::GameKey::Pause);
    runFrames(1);
    EXPECT_NE(openBox(), nullptr);
    EXPECT_FALSE(hud()->m_isPause);
    EXPECT_FALSE(hud()->isPauseBoxShown());
}

TEST_F(RunnerTest, ChargeLastsLevelHalfPlusTenAndTheButtonRefillsInThirtyLessLevel) {
    // Prop "1002" at level 4: refill 26 s, charge 12 s.
    SomeIcon* icon = hud()->getImpactIcon();
    EXPECT_FLOAT_EQ(icon->m_restoreTime, 26);
    runSeconds(25.8);
    EXPECT_TRUE(icon->m_isRestoring);
    runSeconds(0.3);
    EXPECT_FALSE(icon->m_isRestoring);
    EXPECT_TRUE(icon->m_readyEffect->isVisible());

    person()->roadNum = 4;
    tap(centreOf(icon->m_btnSprite));
    ASSERT_TRUE(person()->m_isImpact);
    EXPECT_TRUE(icon->m_isRestoring);
    EXPECT_FLOAT_EQ(person()->getPositionY(), person()->getPersonPos().y);
    EXPECT_FLOAT_EQ(person()->getPositionY(), person()->getContentSize().height / 2 + 5 + 200);

    // 5 s into the charge the game pauses for 10 s: the charge ends 22 s after it began,
    // and the refill, which ran during the charge, stands still meanwhile too.
    runSeconds(5);
    hud()->pauseGame();
    runSeconds(10);
    hud()->resumeGame();
    runSeconds(6.8);
    EXPECT_TRUE(person()->m_isImpact);
    runSeconds(0.3);
    EXPECT_FALSE(person()->m_isImpact);
    EXPECT_EQ(person()->roadNum, 2);  // back in the centre lane, a shock wave from there
    EXPECT_TRUE(person()->m_isInCd);
    bool wave = false;
    for (engine::Node* child : layer()->getChildren())
        wave = wave || dynamic_cast<HitWaves*>(child) != nullptr;
    EXPECT_TRUE(wave);
    EXPECT_EQ(person()->getPosition(), person()->getPersonPos());
    runSeconds(2.1);
    EXPECT_FALSE(person()->m_isInCd);

    // Ready again 26 s of play after the charge began (36 s with the pause).
    runSeconds(26 - 12 - 2.1 - 0.3);
    EXPECT_TRUE(icon->m_isRestoring);
    runSeconds(0.4);
    EXPECT_FALSE(icon->m_isRestoring);
}
