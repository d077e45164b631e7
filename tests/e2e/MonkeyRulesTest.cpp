// The monkey's rules, in-process: it answers the quit confirmation with cancel and never
// ends the game; a screen that never changes while input arrives is a stuck screen, one
// that moves is not; the same seed gives the same input, another seed other input; its
// buttons weight reaches the screen's buttons; a crash of the watched run ends with the
// seed and the event number in the last line.

#include <csignal>

#include "../game/frame/FrameFixture.h"
#include "GameApplication.h"
#include "engine/ControlButton.h"
#include "engine/IntervalActions.h"
#include "engine/ModalLayer.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "frame/MsgBox.h"
#include "frontend/Monkey.h"

namespace {

class MonkeyRulesTest : public FrameFixture {
protected:
    // Runs the monkey until it is done; returns the frames it took.
    static long play(frontend::Monkey& monkey, long frameLimit = 2000000) {
        long frames = 0;
        while (!monkey.finished() && frames++ < frameLimit) {
            monkey.beforeFrame();
            director().mainLoop(kFrame);
            monkey.afterFrame();
        }
        return frames;
    }
    // A scene of one picture that nothing moves.
    static engine::Scene* stillScene() {
        engine::Scene* scene = engine::Scene::create();
        engine::Sprite* picture = engine::Sprite::create("UiBg1.jpg");
        picture->setPosition(240, 450);
        scene->addChild(picture);
        return scene;
    }
    // A scene of four buttons that write their number into `journal` when tapped.
    static engine::Scene* buttonScene(std::string* journal) {
        engine::Scene* scene = engine::Scene::create();
        for (int i = 0; i < 4; ++i) {
            auto* button = engine::ControlButton::create();
            button->setPreferredSize({60, 40});
            button->setPosition(60 + 110 * i, 450);
            button->addTargetWithActionForControlEvents(
                [journal, i](engine::Node*) { *journal += std::to_string(i); },
                engine::Control::kEventTouchUpInside);
            scene->addChild(button);
        }
        return scene;
    }
};

TEST_F(MonkeyRulesTest, TheQuitConfirmationIsAnsweredWithCancel) {
    GameApplication application(480, 900);
    ASSERT_TRUE(application.applicationDidFinishLaunching());
    runFrames(30);
    pressBack();
    runFrames(30);
    auto* box = dynamic_cast<MsgBox*>(director().getRunningScene()->getChildByTag(MsgBox::kTag));
    ASSERT_NE(box, nullptr) << "the back key on the title opens the quit confirmation";

    frontend::Monkey monkey(5, 1);
    play(monkey);
    runFrames(2);
    EXPECT_EQ(monkey.failure(), "");
    EXPECT_EQ(monkey.quitConfirmationsCancelled(), 1);
    EXPECT_EQ(director().getRunningScene()->getChildByTag(MsgBox::kTag), nullptr);
    EXPECT_FALSE(director().isEnded());
}

TEST_F(MonkeyRulesTest, AGameThatEndsIsAFailure) {
    runScene(stillScene());
    frontend::Monkey monkey(5, 50);
    director().end();
    play(monkey);
    EXPECT_NE(monkey.failure().find("the game ended by itself"), std::string::npos);
}

TEST_F(MonkeyRulesTest, AStillScreenUnderInputIsStuckAMovingOneIsNot) {
    runScene(stillScene());
    frontend::Monkey stuck(9, 100000);
    play(stuck);
    EXPECT_NE(stuck.failure().find("stuck screen"), std::string::npos) << stuck.failure();
    EXPECT_GE(stuck.frames(), frontend::Monkey::kStuckFrames);
    EXPECT_LT(stuck.eventsSent(), 100000);

    engine::Scene* moving = runScene(stillScene());
    moving->getChildren()[0]->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(1, 10)));
    frontend::Monkey watched(9, 3000);
    play(watched);
    EXPECT_EQ(watched.failure(), "");
    EXPECT_EQ(watched.eventsSent(), 3000);
    EXPECT_GT(watched.frames(), frontend::Monkey::kStuckFrames);
}

TEST_F(MonkeyRulesTest, APanelInTheScreensLayerNamesTheScreenAndAPanelOverItWins) {
    engine::Scene* scene = runScene(stillScene());
    scene->setTag(8);
    scene->getChildren()[0]->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(1, 10)));
    auto* inLayer = engine::createAutoreleased<engine::ModalLayer>();
    scene->getChildren()[0]->addChild(inLayer);
    frontend::Monkey monkey(3, 5);
    play(monkey);
    EXPECT_EQ(monkey.screens().back(), "Sprite#8/ModalLayer") << "a level end panel's place";

    scene->addChild(engine::Layer::create());  // a plain layer over it is no panel
    scene->addChild(engine::createAutoreleased<engine::ModalLayer>());
    inLayer->setVisible(false);
    scene->getChildren()[2]->addChild(engine::Layer::create());
    frontend::Monkey again(3, 5);
    play(again);
    EXPECT_EQ(again.screens().back(), "Sprite#8/ModalLayer");
    scene->getChildren()[2]->setVisible(false);
    frontend::Monkey hidden(3, 5);
    play(hidden);
    EXPECT_EQ(hidden.screens().back(), "Sprite#8") << "hidden panels name nothing";
}

TEST_F(MonkeyRulesTest, TheSameSeedGivesTheSameInputAndItReachesTheButtons) {
    auto journalOf = [this](unsigned seed) {
        std::string journal;
        engine::Random::unlock();
        engine::Random::seed(seed, true);
        runScene(buttonScene(&journal));
        frontend::Monkey monkey(seed, 400);
        play(monkey);
        EXPECT_EQ(monkey.failure(), "");
        return journal + " after " + std::to_string(monkey.frames()) + " frames";
    };
    const std::string first = journalOf(11);
    EXPECT_GE(first.find(' '), 10u) << "the buttons' weight gets taps onto them: " << first;
    EXPECT_EQ(journalOf(11), first);
    EXPECT_NE(journalOf(12), first);
}

TEST_F(MonkeyRulesTest, ACrashEndsWithTheSeedAndTheEventNumber) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto crashLater = [] {
        engine::Director::getInstance().runWithScene(stillScene());
        static int target;
        engine::Director::getInstance().getScheduler()->schedule(
            [](float) { std::raise(SIGSEGV); }, &target, "crash", 0, 0, 2.0f, false);
        return true;
    };
    EXPECT_EXIT(std::_Exit(frontend::runMonkey(21, 1000, crashLater)), ::testing::ExitedWithCode(1),
                "monkey: FAILED at event [1-9][0-9]* of seed 21: (crashed|exit status)");
}

}  // namespace
