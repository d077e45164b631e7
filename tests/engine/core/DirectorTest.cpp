// The Director's frame: scene changes at the frame boundary, push and pop, end, pause,
// input delivered at the start of the next frame, drawing, sizes and the show-all fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "RecordingRenderer.h"
#include "engine/IntervalActions.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Layer.h"
#include "engine/Scheduler.h"
#include "engine/TouchDispatcher.h"

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// A scene that journals entering and leaving, cleanup and its destruction.
class JournalScene : public Scene {
public:
    // A scene has to be made here: the journal and name are filled in after construction, and the
    // destructor and the overrides write through m_journal, which starts out null. The journal
    // must outlive the scene.
    static JournalScene* create(Journal* journal, std::string name) {
        auto* scene = createAutoreleased<JournalScene>();
        scene->m_journal = journal;
        scene->m_name = std::move(name);
        return scene;
    }
    ~JournalScene() override { m_journal->push_back("destroy " + m_name); }
    void onEnter() override {
        Scene::onEnter();
        m_journal->push_back("enter " + m_name);
    }
    void onExit() override {
        m_journal->push_back("exit " + m_name);
        Scene::onExit();
    }
    void cleanup() override {
        m_journal->push_back("cleanup " + m_name);
        Scene::cleanup();
    }

private:
    Journal* m_journal = nullptr;
    std::string m_name;
};

class DirectorTest : public EngineFixture {
protected:
    // A member, not a local: the scenes still write into it when TearDown resets.
    Journal journal;
};

}  // namespace

// The request only notes the next scene, and the running one finishes its frame. The old scene
// then exits and is cleaned up before the new one enters, and its destructor comes last.
TEST_F(DirectorTest, AReplacementAskedDuringAFrameHappensAtItsBoundary) {
    JournalScene* first = runScene(JournalScene::create(&journal, "first"));
    int lateTicks = 0;
    // 0.05 s is three frames of 1/60 s, so the first two frames below must not fire it and the
    // third one does.
    first->scheduleOnce(
        [&](float) {
            director().replaceScene(JournalScene::create(&journal, "second"));
            journal.push_back("asked");
            EXPECT_EQ(director().getRunningScene(), first);
        },
        "switch", 0.05f);
    first->schedule([&](float) { ++lateTicks; }, "late");  // fires after the request too
    runFrames(2);
    EXPECT_EQ(journal, (Journal{"enter first"}));
    runFrames(1);
    EXPECT_EQ(lateTicks, 3);
    EXPECT_EQ(journal,
              (Journal{"enter first", "asked", "exit first", "cleanup first", "enter second",
                       "destroy first"}));  // nothing held the old scene: gone with the frame
    EXPECT_EQ(director().getRunningScene()->getTypeName(), "(anonymous namespace)::JournalScene");
    EXPECT_EQ(director().getSceneCount(), 1u);
}

// Taken in order, the requests turn the stack from a into b, then b with c on top, then b with d
// on top. No line for b appears, and c has a cleanup but no enter or exit.
TEST_F(DirectorTest, OnlyTheLastOfSeveralRequestsInOneFrameIsEntered) {
    runScene(JournalScene::create(&journal, "a"));
    director().replaceScene(JournalScene::create(&journal, "b"));
    director().pushScene(JournalScene::create(&journal, "c"));
    director().replaceScene(JournalScene::create(&journal, "d"));
    runFrames(1);
    // b never entered (it waits under d); c was replaced before it could: it is cleaned up
    // at once, so that nothing it started holds it, and goes away.
    EXPECT_EQ(journal, (Journal{"enter a", "cleanup c", "exit a", "cleanup a", "enter d",
                                "destroy a", "destroy c"}));
    EXPECT_EQ(director().getSceneCount(), 2u);  // b under d
}

// RepeatForever never finishes by itself, so a scene dropped without cleanup would leave the
// spinner held by its action. Both ways of being passed over are tried: replaced before entering,
// and pushed then popped.
TEST_F(DirectorTest, AScenePassedOverBeforeItRanLeavesNothingBehind) {
    // A node whose endless action started while its scene waited off stage.
    struct Spinner : Node {
        // A local struct cannot use the test's own members, so the journal is handed in. It must
        // be set before the spinner dies, as the destructor writes through it.
        Journal* journal = nullptr;
        ~Spinner() override { journal->push_back("spinner gone"); }
    };
    runScene(JournalScene::create(&journal, "a"));
    for (const char* name : {"replaced", "popped"}) {
        JournalScene* waiting = JournalScene::create(&journal, name);
        auto* spinner = createAutoreleased<Spinner>();
        spinner->journal = &journal;
        spinner->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        waiting->addChild(spinner);
        if (std::string(name) == "replaced") {
            director().replaceScene(waiting);
            director().replaceScene(JournalScene::create(&journal, "b"));
        } else {
            director().pushScene(waiting);
            director().popScene();
        }
        runFrames(2);
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "spinner gone"), 2) << journal.size();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "destroy replaced"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "destroy popped"), journal.end());
}

// Pushing exits the hub without cleaning it up, so its timer survives and goes on when the hub
// enters again. The board, once popped, is cleaned up and destroyed.
TEST_F(DirectorTest, PushKeepsTheSceneUnderneathFrozenAndPopBringsItBack) {
    JournalScene* hub = runScene(JournalScene::create(&journal, "hub"));
    int hubTicks = 0;
    hub->schedule([&](float) { ++hubTicks; }, "tick");
    runFrames(2);
    director().pushScene(JournalScene::create(&journal, "board"));
    runFrames(5);
    // Still running in the frame of the push (the switch is at its end), frozen after.
    EXPECT_EQ(hubTicks, 3);
    director().popScene();
    runFrames(3);
    EXPECT_EQ(hubTicks, 5);  // back from the end of the first of these frames
    EXPECT_EQ(director().getRunningScene(), hub);
    EXPECT_EQ(journal, (Journal{"enter hub", "exit hub", "enter board", "exit board",
                                "cleanup board", "enter hub", "destroy board"}));

    director().popScene();  // the last scene: the game ends
    // isEnded is true as soon as popScene returns. The frame after it leaves no running scene and
    // fires no hub timer, unlike the frame of a push, so hubTicks stays at 5.
    EXPECT_TRUE(director().isEnded());
    runFrames(1);
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_EQ(hubTicks, 5);
    runFrames(3);  // later frames do nothing
    EXPECT_EQ(journal.back(), "destroy hub");
}

// A paused frame still counts in the total frames and time and still delivers input; the timers,
// the actions and the drawing stand still.
TEST_F(DirectorTest, PauseStopsTimersActionsAndDrawingButNotInput) {
    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    Scene* scene = runScene(Scene::create());
    EXPECT_EQ(renderer.frames, 1);
    EXPECT_EQ(renderer.endedFrames, 1);
    Layer* layer = Layer::create();
    scene->addChild(layer);
    struct Counter : TouchDelegate {
        int began = 0;
        bool onTouchBegan(Touch*) override { return ++began > 0; }
    } counter;
    director().getTouchDispatcher()->addTargetedDelegate(&counter, 0, true);
    int ticks = 0;
    layer->schedule([&](float) { ++ticks; }, "tick");
    layer->runAction(MoveBy::create(1, {60, 0}));

    director().pause();
    tap({5, 5});
    EXPECT_EQ(counter.began, 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(layer->getPositionX(), 0);
    EXPECT_EQ(renderer.frames, 1);

    director().resume();
    runFrames(1);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(layer->getPositionX(), 1, 1e-4);
    EXPECT_EQ(renderer.frames, 2);
    // One frame from runScene, two from the paused tap and one after resume make 4. The renderer
    // saw two of them, as the tap's frames were not drawn.
    EXPECT_EQ(director().getTotalFrames(), 4u);
    EXPECT_NEAR(director().getTotalTime(), 4 * kFrame, 1e-9);
}

// The touch waits in the Director's queue and is handed out at the start of the frame, so its line
// stands before the timer's although the timer was scheduled first.
TEST_F(DirectorTest, InputQueuedBetweenFramesArrivesBeforeTheNextFramesTimers) {
    Scene* scene = runScene(Scene::create());
    struct Recorder : TouchDelegate {
        Journal* journal = nullptr;
        bool onTouchBegan(Touch* t) override {
            journal->push_back("touch " + std::to_string(int(t->getLocation().y)));
            return true;
        }
    } recorder;
    recorder.journal = &journal;
    director().getTouchDispatcher()->addTargetedDelegate(&recorder, 0, true);
    scene->schedule([&](float) { journal.push_back("timer"); }, "timer");
    director().queueTouchBegan({1, 700});
    EXPECT_TRUE(journal.empty());  // queued, not delivered
    runFrames(1);
    EXPECT_EQ(journal, (Journal{"touch 700", "timer"}));
    director().queueTouchEnded({1, 700});
    director().queueTouchMoved({1, 1});  // no touch in progress: ignored
    runFrames(1);
    EXPECT_EQ(director().getQueuedInputCount(), 0u);
}

TEST_F(DirectorTest, LayersFillTheWindowAndLayerColorDrawsItsColourAndOpacity) {
    director().setFrameSize(720, 1280);
    director().setDesignResolutionSize(506.25f, 900);
    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    Scene* scene = runScene(Scene::create());
    EXPECT_EQ(scene->getContentSize(), Size(506.25f, 900));
    LayerColor* dim = LayerColor::create({0, 0, 0, 255});
    // The opacity takes the place of the colour's alpha: 255 becomes 155 in the fill, while the
    // panel, left alone, keeps its 128.
    dim->setOpacity(155);
    scene->addChild(dim);
    LayerColor* panel = LayerColor::create({255, 0, 0, 128}, 100, 50);
    panel->setPosition(10, 20);
    scene->addChild(panel);
    EXPECT_TRUE(dim->isIgnoreAnchorPointForPosition());
    runFrames(1);
    // The renderer does not clear fills between frames, so exactly 2 also shows that the first
    // frame, with a bare scene, filled nothing.
    ASSERT_EQ(renderer.fills.size(), 2u);
    EXPECT_EQ(renderer.fills[0].rect, Rect(0, 0, 506.25f, 900));
    EXPECT_EQ(renderer.fills[0].color, (Color4B{0, 0, 0, 155}));
    // The rectangle is in the layer's own space and starts at 0, 0. The position is found only in
    // toWorld, which takes that corner to 10, 20.
    EXPECT_EQ(renderer.fills[1].rect, Rect(0, 0, 100, 50));
    EXPECT_EQ(renderer.fills[1].toWorld.apply({0, 0}), Vec2(10, 20));
    EXPECT_EQ(renderer.fills[1].color, (Color4B{255, 0, 0, 128}));
}

// The scale is the smaller of frame width over design width and frame height over design height,
// and the area is centred. For a 1000 x 900 frame and a 480 x 900 design that is min(2.08, 1) = 1,
// leaving (1000 - 480) / 2 = 260 on either side.
TEST_F(DirectorTest, ShowAllFitsTheDesignAreaIntoTheFrame) {
    struct Case {
        Size frame, design;
        Rect viewport;
    };
    const Case cases[] = {
        {{720, 1280}, {506.25f, 900}, {0, 0, 720, 1280}},  // same shape: no bars
        {{1000, 900}, {480, 900}, {260, 0, 480, 900}},     // wider: bars left and right
        {{480, 1800}, {480, 900}, {0, 450, 480, 900}},     // taller: bars top and bottom
        {{240, 450}, {480, 900}, {0, 0, 240, 450}},        // smaller: scaled down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        director().setFrameSize(c.frame.width, c.frame.height);
        director().setDesignResolutionSize(c.design.width, c.design.height);
        EXPECT_EQ(director().getWinSize(), c.design);
        const Rect v = director().getViewport();
        EXPECT_NEAR(v.origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(v.origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(v.size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(v.size.height, c.viewport.size.height, 1e-3);
        // The viewport's top left pixel is the design area's top left (y up: height).
        const Vec2 topLeft = director().convertFrameToDesign(v.origin);
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, c.design.height, 1e-3);
        const Vec2 bottomRight = director().convertFrameToDesign({v.getMaxX(), v.getMaxY()});
        EXPECT_NEAR(bottomRight.x, c.design.width, 1e-3);
        EXPECT_NEAR(bottomRight.y, 0, 1e-3);
        // In the second case this point lands at 260 + 100 = 360 and 900 - 200 = 700 in the frame,
        // and it has to come back unchanged.
        const Vec2 there = director().convertDesignToFrame({100, 200});
        const Vec2 back = director().convertFrameToDesign(there);
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 200, 1e-3);
    }
    director().setDesignResolutionSize(0, 900);  // refused, the last size stays
    EXPECT_EQ(director().getWinSize(), Size(480, 900));
}

// Each kind of state is put in use first: a timer, touch and keypad delegates, a queued key and
// the pause. No frame runs before the reset, so the key is still waiting and reset itself has to
// drop it.
TEST_F(DirectorTest, ResetLeavesNothingBehind) {
    Scene* scene = runScene(JournalScene::create(&journal, "old"));
    scene->schedule([](float) {}, "tick");
    Layer* layer = Layer::create();
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    scene->addChild(layer);
    director().queueBackKey();
    director().pause();
    director().reset();
    // reset takes the scene through exit and cleanup before letting go of it, and its destructor
    // has run by the time the call returns. The raw pointer scene must not be used from here on.
    EXPECT_EQ(journal, (Journal{"enter old", "exit old", "cleanup old", "destroy old"}));
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_EQ(director().getScheduler()->getTimerCount(), 0u);
    EXPECT_EQ(director().getTouchDispatcher()->getDelegateCount(), 0u);
    EXPECT_EQ(director().getKeypadDispatcher()->getDelegateCount(), 0u);
    EXPECT_EQ(director().getQueuedInputCount(), 0u);
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(director().getTotalFrames(), 0u);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}
