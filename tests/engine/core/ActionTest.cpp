// Actions: end states and positions on the way, composite durations, call-backs never
// skipped by a long frame, a speed factor changed while running, retention, tags.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/ActionManager.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"

using namespace engine;

namespace {

// Gives each test one node in a running scene. The tests count time in frames of a sixtieth of a
// second, so 30 frames are half a second.
class ActionTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The scene and the node are autoreleased; running the scene and adding the node to it
        // keeps both raw pointers valid across frames.
        scene = runScene(Scene::create());
        node = Node::create();
        scene->addChild(node);
    }
    // Steps the action manager alone by dt: one "frame" of any length.
    static void stepActions(float dt) { director().getActionManager()->update(dt); }

    Scene* scene = nullptr;
    Node* node = nullptr;
};

}  // namespace

TEST_F(ActionTest, BasicActionsReachTheirEndStates) {
    node->setPosition(10, 20);
    node->setScale(2);
    node->setRotation(350);
    // The three actions run side by side on one node, each for 30 frames.
    node->runAction(MoveBy::create(0.5f, {100, -20}));
    node->runAction(ScaleBy::create(0.5f, 1.5f, 0.5f));
    node->runAction(RotateTo::create(0.5f, 20));  // the short way: +30 through 360
    runFrames(15);
    // Halfway, at 15 frames: 10 + 100 / 2 = 60, and the rotation is 350 + 30 / 2 = 365.
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(node->getRotation(), 365, 1e-3);
    runFrames(15);
    EXPECT_NEAR(node->getPositionX(), 110, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    // ScaleBy multiplies the scale it finds: 2 * 1.5 = 3 across and 2 * 0.5 = 1 upwards.
    EXPECT_NEAR(node->getScaleX(), 3, 1e-5);
    EXPECT_NEAR(node->getScaleY(), 1, 1e-5);
    // The rotation is left at 380 and not wrapped, hence the remainder.
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.0f), 20, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // The parts add up to 0.4 s, the 24 frames run below. A null at the end of the list is
    // accepted.
    node->runAction(Sequence::create(MoveTo::create(0.2f, {5, 5}), ScaleTo::create(0.1f, 1),
                                     RotateBy::create(0.1f, -90), nullptr));
    runFrames(24);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.0f), 290, 1e-3);  // 380 - 90
}

TEST_F(ActionTest, BezierPassesItsCubicPointsAndEndsOnTheEndPoint) {
    node->setPosition(0, 0);
    // Two control points, then the end point. BezierTo takes them as positions, BezierBy as
    // offsets from where the node starts.
    BezierConfig config{{0, 100}, {100, 100}, {100, 0}};
    node->runAction(BezierTo::create(1, config));
    runFrames(30);
    // B(0.5) = 0.375 (c1 + c2) + 0.125 end for a start at the origin.
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    // With the formula above, x is 0.375 * (0 + 100) + 0.125 * 100 = 50 and y is 0.375 * (100 +
    // 100) + 0 = 75.
    EXPECT_NEAR(node->getPositionY(), 75, 1e-3);
    runFrames(30);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));

    node->setPosition(10, 10);
    node->runAction(BezierBy::create(0.5f, config));
    runFrames(30);
    // The same end point as an offset: (10, 10) + (100, 0).
    EXPECT_EQ(node->getPosition(), Vec2(110, 10));
}

TEST_F(ActionTest, EaseSineInFollowsOneMinusCosine) {
    node->setPosition(0, 0);
    node->runAction(EaseSineIn::create(MoveTo::create(1, {100, 0})));
    // Frame counts from the start of the action, so the loop runs only the difference to the
    // previous one.
    const int checkpoints[] = {15, 30, 45, 60};
    int done = 0;
    for (int frame : checkpoints) {
        runFrames(frame - done);
        done = frame;
        const double t = frame / 60.0;
        SCOPED_TRACE(testing::Message() << "t = " << t);
        // At t = 0.5 this is 100 * (1 - cos 45°), about 29.3: a slow start.
        EXPECT_NEAR(node->getPositionX(), 100 * (1 - std::cos(t * M_PI / 2)), 1e-3);
    }
    EXPECT_EQ(node->getPositionX(), 100);  // exactly at the end

    node->setPosition(0, 0);
    node->runAction(EaseSineOut::create(MoveTo::create(1, {100, 0})));
    runFrames(30);
    // Easing out is the mirror image: halfway through the time the node is already at about 70.7.
    EXPECT_NEAR(node->getPositionX(), 100 * std::sin(M_PI / 4), 1e-3);
}

TEST_F(ActionTest, CompositeDurations) {
    // Made inside the loop: an autoreleased action nobody runs dies with its frame.
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        float duration;
    };
    const Case cases[] = {
        {"sequence",
         [] {
             return Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.25f, {1, 0}),
                                     CallFunc::create([] {}));
         },
         0.75f},
        {"spawn",
         [] {
             return Spawn::create(DelayTime::create(0.5f), MoveBy::create(1.25f, {1, 0}));
         },
         1.25f},
        {"repeat", [] { return Repeat::create(DelayTime::create(0.2f), 4); }, 0.8f},
        {"nested",
         [] {
             return Repeat::create(
                 Sequence::create(DelayTime::create(0.1f),
                                  Spawn::create(DelayTime::create(0.2f), DelayTime::create(0.3f))),
                 2);
         },
         0.8f},
        {"only instants", [] { return Sequence::create(Show::create(), Hide::create()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiniteTimeAction* action = c.make();
        // A sequence adds its parts, a spawn takes its longest, a repeat multiplies. The nested
        // case is (0.1 + 0.3) * 2 = 0.8.
        EXPECT_NEAR(action->getDuration(), c.duration, 1e-6);
        node->runAction(action);
        // Rounded, because a product such as 0.8f * 60 need not come out as a whole number and
        // cutting it off could lose a frame.
        const int frames = static_cast<int>(std::lround(c.duration * 60));
        // An action of no duration has no frame before its last one; it needs just the single
        // frame below.
        if (frames > 0) {
            runFrames(frames - 1);
            EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        }
        // The action must end in exactly this frame, neither earlier nor later.
        runFrames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, ALongFrameFinishesEveryPartInOrder) {
    std::vector<std::string> journal;
    node->setPosition(0, 0);
    node->runAction(Sequence::create(
        MoveTo::create(0.5f, {100, 0}), CallFunc::create([&] {
            journal.push_back("first at " + std::to_string(static_cast<int>(node->getPositionX())));
        }),
        Spawn::create(MoveBy::create(0.2f, {0, 50}), CallFuncN::create([&](Node* n) {
                          journal.push_back(n == node ? "spawned on node" : "wrong node");
                      })),
        Repeat::create(CallFunc::create([&] { journal.push_back("again"); }), 3),
        MoveBy::create(0.3f, {-100, 0}), CallFunc::create([&] { journal.push_back("last"); })));
    // The sequence lasts 0.5 + 0.2 + 0.3 = 1 s. Every part must still start from where the one
    // before it ended, so the first call-back sees x at 100.
    stepActions(10);  // far past the whole sequence in one step
    EXPECT_EQ(journal, (std::vector<std::string>{"first at 100", "spawned on node", "again",
                                                 "again", "again", "last"}));
    // x goes 0 + 100 - 100, y goes 0 + 50.
    EXPECT_EQ(node->getPosition(), Vec2(0, 50));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // In ordinary frames a call-back runs in the frame its time is reached, after the
    // part before it has reached its end.
    std::uint64_t calledAt = 0;
    Vec2 calledWhere;
    node->setPosition(0, 0);
    node->runAction(Sequence::create(MoveTo::create(0.5f, {30, 0}), CallFunc::create([&] {
                                         calledAt = director().getTotalFrames();
                                         calledWhere = node->getPosition();
                                     }),
                                     MoveBy::create(0.5f, {30, 0})));
    const std::uint64_t start = director().getTotalFrames();
    runFrames(45);
    // 0.5 s is 30 frames.
    EXPECT_EQ(calledAt - start, 30u);
    EXPECT_EQ(calledWhere, Vec2(30, 0));
    // The remaining 15 frames are half of the second move: 30 + 15 = 45.
    EXPECT_NEAR(node->getPositionX(), 45, 1e-3);
}

TEST_F(ActionTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRound) {
    int rounds = 0;
    node->setPosition(0, 0);
    node->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++rounds; }))));
    // 0.25 s is 0.1 + 0.1 + 0.05, so x is 10 + 10 + 5 = 25. Dropping the leftover at each round's
    // end would lose time.
    stepActions(0.25f);  // two rounds and half of the third
    EXPECT_EQ(rounds, 2);
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    runSeconds(1.0);
    // 1.25 s have passed since the start: 12 full rounds and half of another, so small rounding
    // errors cannot change the count.
    EXPECT_EQ(rounds, 12);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // Under a speed factor (the road objects' animations): twice the rounds.
    node->stopAllActions();
    rounds = 0;
    node->runAction(
        Speed::create(RepeatForever::create(Sequence::create(DelayTime::create(0.1f),
                                                             CallFunc::create([&] { ++rounds; }))),
                      2));
    runSeconds(1.0);
    // 1 s at factor 2 is 2 s of action time, 20 rounds of 0.1 s.
    EXPECT_EQ(rounds, 20);
}

TEST_F(ActionTest, ChangingASpeedFactorWhileRunningChangesTheRestOfTheTrip) {
    // 643 units in 3.215 s make 200 units a second at factor 1.
    node->setPosition(0, 643);
    Speed* speed = Speed::create(MoveTo::create(3.215f, {0, 0}), 1.0f);
    node->runAction(speed);
    runSeconds(1.0);  // a third of the way at factor 1
    const float afterOne = node->getPositionY();
    EXPECT_NEAR(afterOne, 643 - 200, 0.05);
    speed->setSpeed(2);  // twice as fast from here: 443 units left at 400/s
    runSeconds(1.0);
    EXPECT_NEAR(node->getPositionY(), afterOne - 400, 0.05);
    speed->setSpeed(1);
    runSeconds(0.1);
    // Back at 200 a second, 0.1 s covers 20 more units. About 23 are left, which take 0.115 s, so
    // the 0.2 s below reach the end.
    EXPECT_NEAR(node->getPositionY(), afterOne - 420, 0.05);
    runSeconds(0.2);
    EXPECT_EQ(node->getPositionY(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, InstantActionsAndRemoveSelf) {
    node->setVisible(false);
    // Neither part takes time, so one frame runs both.
    node->runAction(Sequence::create(Show::create(), Place::create({7, 8})));
    runFrames(1);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    node->runAction(Hide::create());
    runFrames(1);
    EXPECT_FALSE(node->isVisible());

    bool destroyed = false;
    // Reports its destruction through a pointer to the test's flag, since the test cannot ask the
    // node itself once it is gone.
    struct Probe : Node {
        bool* destroyed = nullptr;
        ~Probe() override { *destroyed = true; }
    };
    auto* probe = createAutoreleased<Probe>();
    probe->destroyed = &destroyed;
    scene->addChild(probe);
    int ticks = 0;
    probe->schedule([&](float) { ++ticks; }, "tick");
    // The move after RemoveSelf must never start: the removal stops the very sequence it is part
    // of.
    probe->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                      MoveBy::create(1, {100, 0})));
    // 5 frames are 0.083 s, just short of the delay.
    runFrames(5);
    EXPECT_EQ(probe->getParent(), scene);
    runFrames(1);  // 0.1 s: removed, and with its actions and timers stopped nothing holds it
    EXPECT_TRUE(destroyed);
    // The timer still ran in the sixth frame, before the removal stopped it.
    EXPECT_EQ(ticks, 6);
}

TEST_F(ActionTest, RunningActionsAndTheirTargetsAreRetained) {
    bool destroyed = false;
    struct Probe : Node {
        bool* destroyed = nullptr;
        ~Probe() override { *destroyed = true; }
    };
    auto* probe = createAutoreleased<Probe>();
    probe->destroyed = &destroyed;
    scene->addChild(probe);
    Action* move = probe->runAction(MoveBy::create(1, {60, 0}));
    move->setTag(3);
    // False leaves the node's actions running although it has no parent; with cleanup they would
    // be stopped and nothing would hold the probe.
    probe->removeFromParentAndCleanup(false);
    runFrames(2);  // only the action manager holds it now
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(probe->getActionByTag(3), move);  // the action survived the pool too
    // Stopping the action gives up the last hold on the probe, which must be gone by the end of
    // the next frame.
    probe->stopActionByTag(3);
    EXPECT_EQ(probe->getActionByTag(3), nullptr);
    runFrames(1);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionTest, ActionsMayStopThemselvesAndOthersWhileRunning) {
    int later = 0;
    node->setPosition(0, 0);
    // Moves 1 unit a frame. The sequence below stops it after 0.05 s, in the third frame, and
    // since the move was started first it has made its third step by then: x is 3.
    Action* other = node->runAction(MoveBy::create(1, {60, 0}));
    other->setTag(9);
    node->runAction(Sequence::create(DelayTime::create(0.05f),
                                     CallFunc::create([&] { node->stopAllActions(); }),
                                     CallFunc::create([&] { ++later; })));
    runFrames(10);
    EXPECT_EQ(later, 0);  // the sequence stopped itself: its rest never runs
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 3, 1e-3);  // the move stopped in the same frame

    // Null parts and null actions are refused without harm.
    EXPECT_EQ(Speed::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
}
