// Timers and per-frame updates: when a timer fires and the dt it receives, delay and
// repeat, the pending-timer rule, pausing a target, changes made during an update, and
// the order within a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/ActionManager.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Scheduler.h"

using namespace engine;

namespace {

class SchedulerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene(Scene::create());
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// Records a per-frame update and a timer of its own.
class Ticker : public Node {
public:
    static Ticker* create(std::vector<std::string>* journal) {
        auto* t = createAutoreleased<Ticker>();
        t->m_journal = journal;
        return t;
    }
    void update(float) override { m_journal->push_back("update"); }

private:
    std::vector<std::string>* m_journal = nullptr;
};

}  // namespace

TEST_F(SchedulerTest, RepeatingTimerFiresOnceItsGatheredTimeReachesTheInterval) {
    struct Case {
        float interval;
        int frames;
        int expectedFirings;
        float expectedDt;  // of every firing
    };
    const Case cases[] = {
        {0, 5, 5, kFrame},          // every frame
        {0.01f, 6, 6, kFrame},      // shorter than a frame: every frame, with the frame's dt
        {1.0f / 60, 6, 6, kFrame},  // exactly a frame (within the tolerance)
        {0.05f, 12, 4, 3 * kFrame}, {1.0f, 120, 2, 1.0f}, {1.0f, 59, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval);
        std::vector<float> dts;
        node->schedule([&dts](float dt) { dts.push_back(dt); }, "timer", c.interval);
        runFrames(c.frames);
        node->unschedule("timer");
        ASSERT_EQ(static_cast<int>(dts.size()), c.expectedFirings);
        for (float dt : dts)
            EXPECT_NEAR(dt, c.expectedDt, 1e-5);
    }
}

TEST_F(SchedulerTest, DelayComesFirstAndRepeatCountsTheFiringsAfterIt) {
    std::vector<std::uint64_t> frames;
    node->schedule([&](float) { frames.push_back(director().getTotalFrames()); }, "timer", 0.5f, 2,
                   0.25f);
    const std::uint64_t start = director().getTotalFrames();
    runFrames(200);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0] - start, 15u);  // 0.25 s
    EXPECT_EQ(frames[1] - start, 45u);  // + 0.5 s
    EXPECT_EQ(frames[2] - start, 75u);
    EXPECT_FALSE(node->isScheduled("timer"));

    int once = 0;
    node->scheduleOnce(
        [&](float dt) {
            ++once;
            EXPECT_NEAR(dt, 0.1, 1e-5);
        },
        "once", 0.1f);
    runFrames(30);
    EXPECT_EQ(once, 1);
}

TEST_F(SchedulerTest, SchedulingAPendingKeyKeepsThePendingTimer) {
    int first = 0, second = 0;
    node->schedule([&](float) { ++first; }, "timer", 1.0f);
    runFrames(30);
    // Still pending: the gathered half second stays, the first callback stays; only the
    // interval changes.
    node->schedule([&](float) { ++second; }, "timer", 0.75f);
    runFrames(14);
    EXPECT_EQ(first, 0);
    runFrames(1);  // 45 frames = 0.75 s since the first scheduling
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(SchedulerTest, AOneShotMayScheduleItsOwnKeyAgainFromItsCallback) {
    int firings = 0;
    std::function<void(float)> again = [&](float) {
        if (++firings < 3) node->scheduleOnce(again, "once", 0.1f);
    };
    node->scheduleOnce(again, "once", 0.1f);
    runFrames(60);
    EXPECT_EQ(firings, 3);
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, PausingATargetHoldsItsTimersAndActionsUntilResumed) {
    int firings = 0;
    node->schedule([&](float) { ++firings; }, "tick", 0.1f);
    node->runAction(MoveBy::create(1, {60, 0}));
    runFrames(12);  // 0.2 s
    EXPECT_EQ(firings, 2);
    EXPECT_NEAR(node->getPositionX(), 12, 1e-3);

    node->pauseSchedulerAndActions();
    int later = 0;
    node->schedule([&](float) { ++later; }, "later");  // scheduled while paused: held too
    runFrames(30);
    EXPECT_EQ(firings, 2);
    EXPECT_EQ(later, 0);
    EXPECT_NEAR(node->getPositionX(), 12, 1e-3);

    node->resumeSchedulerAndActions();
    runFrames(6);
    EXPECT_EQ(firings, 3);
    EXPECT_EQ(later, 6);
    EXPECT_NEAR(node->getPositionX(), 18, 1e-3);
}

TEST_F(SchedulerTest, TimersMayBeAddedAndRemovedDuringTheUpdate) {
    Node* other = Node::create();
    scene->addChild(other);
    int otherFirings = 0, newFirings = 0, selfFirings = 0;
    node->schedule(
        [&](float) {
            ++selfFirings;
            other->unschedule("other");  // removed before its turn in this frame
            node->unschedule("self");
            node->schedule([&](float) { ++newFirings; }, "new");
        },
        "self");
    other->schedule([&](float) { ++otherFirings; }, "other");
    runFrames(1);
    EXPECT_EQ(selfFirings, 1);
    EXPECT_EQ(otherFirings, 0);
    EXPECT_EQ(newFirings, 0);  // added during the update: starts with the next frame
    runFrames(2);
    EXPECT_EQ(selfFirings, 1);
    EXPECT_EQ(newFirings, 2);

    // A node destroyed from a timer callback of another target is never called again.
    Node* doomed = Node::create();
    scene->addChild(doomed);
    int doomedFirings = 0;
    node->schedule(
        [&](float) {
            if (!doomed) return;
            doomed->removeFromParent();  // its only owner: destroyed right here
            doomed = nullptr;
        },
        "killer");
    doomed->schedule([&](float) { ++doomedFirings; }, "victim");
    runFrames(3);
    EXPECT_EQ(doomedFirings, 0);
}

TEST_F(SchedulerTest, AFrameRunsUpdatesThenTimersThenActions) {
    std::vector<std::string> journal;
    Ticker* ticker = Ticker::create(&journal);
    ticker->schedule([&](float) { journal.push_back("timer"); }, "timer");
    ticker->runAction(CallFunc::create([&] { journal.push_back("action"); }));
    scene->addChild(ticker);  // schedules made before entering wait for it
    ticker->scheduleUpdate();
    runFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"update", "timer", "action"}));
}

TEST_F(SchedulerTest, ARefTargetUsesTheSchedulerDirectly) {
    struct Poller : Ref {
        int polls = 0;
    } poller;
    Scheduler* scheduler = director().getScheduler();
    scheduler->schedule([&](float) { ++poller.polls; }, &poller, "poll", 0.3f, false);
    runSeconds(1.0);
    EXPECT_EQ(poller.polls, 3);
    scheduler->unscheduleAllForTarget(&poller);
    EXPECT_EQ(scheduler->getTimerCount(), 0u);
}
