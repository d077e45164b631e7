// Targeted touch dispatch (priorities, registration order, claiming, swallowing, changes
// during a dispatch, destroyed handlers), layers registering on enter, and the back key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Layer.h"
#include "engine/TouchDispatcher.h"

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// The handlers and layers in these tests append to one journal, so a single comparison checks who
// was served and in which order, and a call too many fails it just like a missing one.
class TouchTest : public EngineFixture {
protected:
    // A member, not a local: layers still in the scene may use it when TearDown resets.
    Journal journal;
    TouchDispatcher& dispatcher() { return *director().getTouchDispatcher(); }
};

// Writes "name:phase" into a journal; claims in began when told to; may run a hook.
class Handler : public TouchDelegate {
public:
    // The claim answer is fixed at construction. A handler that refuses gets began and nothing
    // more from that touch, which keeps the journals short.
    Handler(std::vector<std::string>* journal, std::string name, bool claims = true)
        : m_journal(journal), m_name(std::move(name)), m_claims(claims) {}
    bool onTouchBegan(Touch*) override {
        m_journal->push_back(m_name + ":began");
        // The hook runs after the journal entry, so this handler's own line stands before anything
        // the hook sets off.
        if (onBegan) onBegan();
        return m_claims;
    }
    void onTouchMoved(Touch*) override { m_journal->push_back(m_name + ":moved"); }
    void onTouchEnded(Touch*) override { m_journal->push_back(m_name + ":ended"); }
    void onTouchCancelled(Touch*) override { m_journal->push_back(m_name + ":cancelled"); }
    std::function<void()> onBegan;

private:
    std::vector<std::string>* m_journal;
    std::string m_name;
    bool m_claims;
};

}  // namespace

TEST_F(TouchTest, LowerPriorityFirstAndEqualPrioritiesLaterRegisteredFirst) {
    // All four refuse the touch, so the swallow flag some are registered with hides nothing and
    // each gets its began. With no claimer there are no ended entries either.
    Handler late(&journal, "p1-late", false), early(&journal, "p1-early", false),
        modal(&journal, "p-129", false), zero(&journal, "p0", false);
    // The order of registration is neither the expected order nor its reverse, so a dispatcher
    // that ignored priorities would fail. Sorted, it is -129, 0, then the two at 1 with the later
    // one first.
    dispatcher().addTargetedDelegate(&early, 1, true);
    dispatcher().addTargetedDelegate(&zero, 0, false);
    dispatcher().addTargetedDelegate(&late, 1, true);
    dispatcher().addTargetedDelegate(&modal, -129, true);
    tap({10, 10});
    EXPECT_EQ(journal, (Journal{"p-129:began", "p0:began", "p1-late:began", "p1-early:began"}));
}

TEST_F(TouchTest, ClaimersGetTheRestOfTheTouchAndASwallowingClaimerHidesIt) {
    Handler watcher(&journal, "watcher");         // claims, does not swallow
    Handler refuser(&journal, "refuser", false);  // does not claim
    Handler button(&journal, "button");           // claims and swallows
    Handler below(&journal, "below");             // would claim, never offered
    // Registered from the highest number to the lowest, the opposite of the order in which they
    // are served.
    dispatcher().addTargetedDelegate(&below, 5, true);
    dispatcher().addTargetedDelegate(&button, 1, true);
    // Registered as swallowing but never claiming: the touch still reaches the button, because
    // swallowing takes effect only with a claim.
    dispatcher().addTargetedDelegate(&refuser, 0, true);
    dispatcher().addTargetedDelegate(&watcher, -1, false);
    swipe({10, 10}, {20, 10}, 1);
    // The watcher claims without swallowing, so the button behind it can claim too, and both get
    // the moved and the ended. The button stops the offer, so "below" leaves no entry at all.
    EXPECT_EQ(journal, (Journal{"watcher:began", "refuser:began", "button:began", "watcher:moved",
                                "button:moved", "watcher:ended", "button:ended"}));
}

TEST_F(TouchTest, ChangesDuringADispatchTakeEffectAfterIt) {
    Handler first(&journal, "first", false), second(&journal, "second", false),
        added(&journal, "added", false);
    // Runs in the middle of the began dispatch, when "second" (priority 2) has not had its turn.
    // The added handler gets -1000 so that it must come first once it counts.
    first.onBegan = [&] {
        dispatcher().removeDelegate(&second);
        dispatcher().addTargetedDelegate(&added, -1000, false);
    };
    dispatcher().addTargetedDelegate(&second, 2, false);
    dispatcher().addTargetedDelegate(&first, 1, false);
    tap({1, 1});
    // During the dispatch the removed one is still served and the added one not yet.
    EXPECT_EQ(journal, (Journal{"first:began", "second:began"}));
    journal.clear();
    // The hook has to go before the next tap, or it would remove and add the same handlers again.
    first.onBegan = nullptr;
    tap({1, 1});
    EXPECT_EQ(journal, (Journal{"added:began", "first:began"}));
    EXPECT_FALSE(dispatcher().isRegistered(&second));
}

TEST_F(TouchTest, ADestroyedHandlerIsRemovedEvenInTheMiddleOfADispatch) {
    // Held by a pointer so that a hook can end its life in the middle of a dispatch; a local would
    // live until the test ends.
    auto doomed = std::make_unique<Handler>(&journal, "doomed");
    Handler killer(&journal, "killer", false);
    killer.onBegan = [&] { doomed.reset(); };
    dispatcher().addTargetedDelegate(doomed.get(), 1, true);
    // Priority 0 puts the killer ahead of the doomed handler at 1, so the destruction happens
    // before the doomed one's turn.
    dispatcher().addTargetedDelegate(&killer, 0, false);
    tap({1, 1});
    // A handler that was only removed would still be served in this dispatch; a destroyed one must
    // be skipped, since calling it would touch freed memory.
    EXPECT_EQ(journal, (Journal{"killer:began"}));
    EXPECT_EQ(dispatcher().getDelegateCount(), 1u);

    auto gone = std::make_unique<Handler>(&journal, "gone");
    dispatcher().addTargetedDelegate(gone.get(), 0, true);
    // The same without a dispatch under way: destruction alone takes the handler off the list,
    // with no call to removeDelegate, and only the killer is left.
    gone.reset();
    EXPECT_EQ(dispatcher().getDelegateCount(), 1u);
}

TEST_F(TouchTest, AHandlerRemovedAndThenDestroyedDuringADispatchIsNotServed) {
    auto doomed = std::make_unique<Handler>(&journal, "doomed", false);
    Handler killer(&journal, "killer", false);
    // Combines both rules: the removal alone would leave the handler served until the dispatch
    // ends, and the destruction has to override that. The removal comes first because doomed.get()
    // is null after the reset.
    killer.onBegan = [&] {
        dispatcher().removeDelegate(doomed.get());
        doomed.reset();
    };
    dispatcher().addTargetedDelegate(doomed.get(), 1, false);
    dispatcher().addTargetedDelegate(&killer, 0, false);
    tap({1, 1});
    EXPECT_EQ(journal, (Journal{"killer:began"}));
    EXPECT_EQ(dispatcher().getDelegateCount(), 1u);
}

namespace {

// A layer that journals its touches and back keys.
class JournalLayer : public Layer {
public:
    static JournalLayer* create(Journal* journal, std::string name) {
        auto* layer = createAutoreleased<JournalLayer>();
        layer->m_journal = journal;
        layer->m_name = std::move(name);
        return layer;
    }
    bool onTouchBegan(Touch* touch) override {
        // The coordinate is cut to a whole number so that the text compares exactly.
        m_journal->push_back(m_name + ":began " + std::to_string(int(touch->getLocation().x)));
        return true;
    }
    void onTouchEnded(Touch* touch) override {
        // Writes where the touch began, not where it ended: the swipe from 30 to 90 gives "ended
        // from 30", which shows that the start is kept through the moves.
        m_journal->push_back(m_name + ":ended from " +
                             std::to_string(int(touch->getStartLocation().x)));
    }
    void keyBackClicked() override { m_journal->push_back(m_name + ":back"); }
    void keyGameClicked(GameKey key) override {
        m_journal->push_back(m_name + ":game " + std::to_string(static_cast<int>(key)));
    }
    bool quitWithoutAsking() override {
        // Both answers are journalled, so a layer that was asked and declined can be told from one
        // that was never asked.
        m_journal->push_back(m_name + (m_answersQuit ? ":quit" : ":quit ignored"));
        return m_answersQuit;
    }
    void answerQuit() { m_answersQuit = true; }

private:
    Journal* m_journal = nullptr;
    std::string m_name;
    bool m_answersQuit = false;
};

}  // namespace

TEST_F(TouchTest, LayersRegisterWhileInTheRunningSceneWithTheirPriorityAndSwallowing) {
    Scene* scene = runScene(Scene::create());
    JournalLayer* game = JournalLayer::create(&journal, "game");
    // Set before the layer is in a scene: the settings are only kept for now and are applied when
    // it enters.
    game->setTouchEnabled(true);
    game->setTouchPriority(-129);
    game->setSwallowsTouches(false);
    EXPECT_FALSE(dispatcher().isRegistered(game));  // not running yet
    scene->addChild(game);
    EXPECT_TRUE(dispatcher().isRegistered(game));

    swipe({30, 40}, {90, 40});
    JournalLayer* box = JournalLayer::create(&journal, "box");
    box->setTouchEnabled(true);
    box->setTouchPriority(-129);
    scene->addChild(box);  // same priority, registered later, swallows: the game sees nothing
    tap({50, 50});
    // Keeps the box alive once its parent lets go of it. The check below then shows that leaving
    // the scene unregisters a layer, not just its destruction.
    RefPtr<JournalLayer> keepBox(box);
    box->removeFromParent();
    EXPECT_FALSE(dispatcher().isRegistered(box));
    tap({70, 70});
    EXPECT_EQ(journal, (Journal{"game:began 30", "game:ended from 30", "box:began 50",
                                "box:ended from 50", "game:began 70", "game:ended from 70"}));

    // Switching touch off acts at once on a layer that is still in the scene.
    game->setTouchEnabled(false);
    EXPECT_FALSE(dispatcher().isRegistered(game));
}

TEST_F(TouchTest, TheBackKeyGoesToEveryLayerOfTheRunningSceneThatEnabledIt) {
    Scene* scene = runScene(Scene::create());
    JournalLayer* screen = JournalLayer::create(&journal, "screen");
    screen->setKeypadEnabled(true);
    // Does not enable the keypad itself but is the parent of one that does: a layer without it
    // must not cut off its children.
    JournalLayer* deaf = JournalLayer::create(&journal, "deaf");
    JournalLayer* nested = JournalLayer::create(&journal, "nested");
    nested->setKeypadEnabled(true);
    JournalLayer* outside = JournalLayer::create(&journal, "outside");  // never in a scene
    outside->setKeypadEnabled(true);
    scene->addChild(screen);
    scene->addChild(deaf);
    deaf->addChild(nested);
    pressBack();
    EXPECT_EQ(journal, (Journal{"screen:back", "nested:back"}));
    journal.clear();
    director().queueGameKey(GameKey::Pause);  // game keys travel the same way
    // Queued keys are delivered by the frame, so without this call the journal would stay empty.
    director().mainLoop(1.0f / 60);
    EXPECT_EQ(journal, (Journal{"screen:game 3", "nested:game 3"}));

    journal.clear();
    runScene(Scene::create());  // the old scene left: its layers no longer hear the key
    pressBack();
    EXPECT_TRUE(journal.empty());
}

// Closing the window asks the running scene's keypad layers, in order, until one takes
// its quit path; the game then ends, also when none did and also while paused.
TEST_F(TouchTest, AQuitRequestRunsTheFirstAnsweringQuitPathThenEnds) {
    struct Case {
        std::vector<bool> answers;  // per layer, in order of registration
        bool paused;
        Journal expected;
    } cases[] = {
        {{}, false, {}},
        {{false}, false, {"0:quit ignored"}},
        {{false, true, true}, false, {"0:quit ignored", "1:quit"}},
        {{true}, true, {"0:quit"}},
    };
    for (const Case& c : cases) {
        // The case before left the director ended, so each case needs a fresh one for the isEnded
        // check before the frame to hold. The journal is cleared after the reset, so nothing from
        // the old scene remains in it.
        director().reset();
        journal.clear();
        Scene* scene = runScene(Scene::create());
        for (size_t i = 0; i < c.answers.size(); ++i) {
            JournalLayer* layer = JournalLayer::create(&journal, std::to_string(i));
            layer->setKeypadEnabled(true);
            if (c.answers[i]) layer->answerQuit();
            scene->addChild(layer);
        }
        if (c.paused) director().pause();
        director().queueQuitRequest();
        EXPECT_FALSE(director().isEnded());  // nothing happens before the frame
        director().mainLoop(1.0f / 60);
        EXPECT_TRUE(director().isEnded());
        // With answers {false, true, true} layer 0 declines, layer 1 takes the quit and layer 2 is
        // never asked. With no layers the journal is empty and the game has ended all the same.
        EXPECT_EQ(journal, c.expected);
    }
}
