// Control buttons: which touches they claim, what they report on release, and
// how a modal panel that swallows every touch hands touches on to its own
// buttons.

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ModalPanel.h"
#include "engine/ControlButton.h"
#include "engine/Layer.h"
#include "engine/TouchDispatcher.h"

using namespace engine;

namespace {

// Every event a control reports, as text, in order.
struct EventLog {
    std::vector<std::string> events;

    // Adds one handler per event bit, because a handler receives only the sender and could not
    // tell which event it was called for. The handlers keep a pointer to this log, so it must stay
    // in place for as long as the control can report.
    void attach(Control* control, const std::string& name) {
        const std::pair<unsigned, const char*> kinds[] = {
            {Control::kEventTouchDown, "down"},       {Control::kEventDragEnter, "enter"},
            {Control::kEventDragExit, "exit"},        {Control::kEventTouchUpInside, "upIn"},
            {Control::kEventTouchUpOutside, "upOut"}, {Control::kEventTouchCancel, "cancel"},
        };
        for (const auto& [bit, label] : kinds) {
            std::string text = name + ":" + label;
            control->addTargetWithActionForControlEvents(
                [this, text](Node*) { events.push_back(text); }, bit);
        }
    }
};

// An empty button 80 x 40 centred on (100, 100): it spans x 60..140, y 80..120.
ControlButton* makeButton(Node* parent) {
    // The position is in the parent's space, so buttons made in two parents that both sit at the
    // origin cover each other exactly.
    auto* button = ControlButton::create();
    button->setPreferredSize({80, 40});
    button->setPosition(100, 100);
    parent->addChild(button);
    return button;
}

class ControlTest : public EngineFixture {};

TEST_F(ControlTest, EmptyButtonTakesItsPreferredSize) {
    auto* scene = runScene(Scene::create());
    ControlButton* button = makeButton(scene);
    EXPECT_EQ(button->getContentSize(), Size(80, 40));
    // The box is given as origin and size: 100 - 80/2 = 60 and 100 - 40/2 = 80.
    EXPECT_EQ(button->boundingBox(), Rect(60, 80, 80, 40));
}

TEST_F(ControlTest, ReleaseInsideOrOutsideDecidesTheEvent) {
    struct Case {
        const char* name;
        Vec2 down;
        std::vector<Vec2> moves;
        Vec2 up;
        std::vector<std::string> expected;
    };
    // The right edge is at x 140, so 150 is outside and 120 is inside again. The edge row goes
    // down on the lowest corner and up on the highest, so both ends of each range count as inside.
    // In the last row the finger slides onto the button, yet nothing is reported: the claim is
    // decided where the touch begins.
    const Case cases[] = {
        {"tap inside", {100, 100}, {}, {100, 100}, {"b:down", "b:upIn"}},
        {"slide out and release",
         {100, 100},
         {{150, 100}},
         {150, 100},
         {"b:down", "b:exit", "b:upOut"}},
        {"slide out and back in",
         {100, 100},
         {{150, 100}, {120, 100}},
         {120, 100},
         {"b:down", "b:exit", "b:enter", "b:upIn"}},
        {"edge counts as inside", {60, 80}, {}, {140, 120}, {"b:down", "b:upIn"}},
        {"down outside is never claimed", {150, 100}, {{100, 100}}, {100, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scene = runScene(Scene::create());
        ControlButton* button = makeButton(scene);
        EventLog log;
        log.attach(button, "b");
        director().queueTouchBegan(c.down);
        // One frame per queued step, so the button handles each position before the next one is
        // queued.
        runFrames(1);
        for (Vec2 move : c.moves) {
            director().queueTouchMoved(move);
            runFrames(1);
        }
        director().queueTouchEnded(c.up);
        runFrames(1);
        EXPECT_EQ(log.events, c.expected);
        // Holds for every row: a release outside clears the highlight just as one inside does, and
        // an unclaimed touch never leaves one.
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(ControlTest, ClaimsOnlyWhenItAndItsAncestorsAreVisibleAndEnabled) {
    enum class Setup {
        Plain,
        Hidden,
        HiddenAncestor,
        ShrunkAncestor,
        Disabled,
        DisabledAncestor,
        Outside
    };
    struct Case {
        const char* name;
        Setup setup;
        bool claims;
    };
    const Case cases[] = {
        {"visible and enabled", Setup::Plain, true},
        {"hidden itself", Setup::Hidden, false},
        {"hidden grandparent", Setup::HiddenAncestor, false},
        // Scale 0 (a panel about to pop up): nothing of it can be seen, so nothing is hit.
        {"grandparent scaled to nothing", Setup::ShrunkAncestor, false},
        {"disabled", Setup::Disabled, false},
        {"inside a disabled control", Setup::DisabledAncestor, false},
        {"touch outside", Setup::Outside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scene = runScene(Scene::create());
        auto* grandparent = Node::create();
        // With its anchor ignored, this control has its lower left corner at the origin, so (100,
        // 100) means the same point for the button and the scene. Its own touches are switched
        // off, yet the plain case still claims: an ancestor's enabled flag blocks the button, its
        // touch flag does not.
        auto* outer = ControlButton::create();  // an enabled-flag carrier around the button
        outer->setPreferredSize({480, 900});
        outer->ignoreAnchorPointForPosition(true);
        outer->setTouchEnabled(false);
        scene->addChild(grandparent);
        grandparent->addChild(outer);
        ControlButton* button = makeButton(outer);
        Vec2 point{100, 100};
        switch (c.setup) {
            case Setup::Plain:
                break;
            case Setup::Hidden:
                button->setVisible(false);
                break;
            case Setup::HiddenAncestor:
                grandparent->setVisible(false);
                break;
            case Setup::ShrunkAncestor:
                grandparent->setScale(0);
                break;
            case Setup::Disabled:
                button->setEnabled(false);
                break;
            case Setup::DisabledAncestor:
                outer->setEnabled(false);
                break;
            case Setup::Outside:
                // One unit past the right edge at 140, which itself still counts as inside.
                point = {141, 100};
                break;
        }
        int upInside = 0;
        button->addTargetWithActionForControlEvents([&](Node*) { ++upInside; },
                                                    Control::kEventTouchUpInside);
        // The touch goes straight to the button and not through the dispatcher, so onTouchBegan
        // itself has to check visibility, scale and the enabled flags up the tree.
        Touch touch(7, point);
        EXPECT_EQ(button->onTouchBegan(&touch), c.claims);
        EXPECT_EQ(button->isHighlighted(), c.claims);
        // Sent even when the start was refused; an end without a claimed start must report
        // nothing.
        button->onTouchEnded(&touch);
        EXPECT_EQ(upInside, c.claims ? 1 : 0);
    }
}

TEST_F(ControlTest, RegistersAtPriorityOneAndSwallowsWhatItClaims) {
    auto* scene = runScene(Scene::create());
    ControlButton* button = makeButton(scene);
    runFrames(1);
    EXPECT_TRUE(director().getTouchDispatcher()->isRegistered(button));

    // A handler behind the button (priority 2) sees only the touches the button
    // refuses.
    struct Behind : TouchDelegate {
        int began = 0;
        // The comma counts the touch first and then returns true, so this handler claims whatever
        // reaches it.
        bool onTouchBegan(Touch*) override { return ++began, true; }
    } behind;
    director().getTouchDispatcher()->addTargetedDelegate(&behind, 2, false);
    tap({100, 100});
    EXPECT_EQ(behind.began, 0);
    tap({300, 300});
    EXPECT_EQ(behind.began, 1);
    // The handler lives on the stack while the dispatcher refers to it, so it has to be taken out
    // before the test returns.
    director().getTouchDispatcher()->removeDelegate(&behind);

    // No frame runs between the removal and the check: leaving the scene has to unregister the
    // button at once.
    button->removeFromParent();
    EXPECT_FALSE(director().getTouchDispatcher()->isRegistered(button));
}

TEST_F(ControlTest, ModalPanelForwardsTouchesToItsButtonsAndHidesTheRest) {
    auto* scene = runScene(Scene::create());
    ControlButton* under = makeButton(scene);  // a screen button below the dialog
    auto* panel = ModalPanel::create();
    scene->addChild(panel, 1000);
    ControlButton* ok = makeButton(panel);  // the dialog's button, same place
    ControlButton* cancel = makeButton(panel);
    cancel->setPosition(300, 100);
    cancel->setVisible(false);  // a one-button dialog keeps the other hidden
    // The panel passes touches to its added parts; being a child of the panel is not what this
    // test relies on.
    panel->addModalPart(ok);
    panel->addModalPart(cancel);
    runFrames(1);

    EventLog log;
    log.attach(under, "under");
    log.attach(ok, "ok");
    log.attach(cancel, "cancel");
    tap({100, 100});
    tap({300, 100});
    swipe({100, 100}, {200, 200});
    // The second tap leaves no entry: it lies outside ok, and cancel is hidden and refuses it. The
    // swipe leaves ok on its way to (200, 200), which gives a single exit and then a release
    // outside. The button below has the same bounds as ok and hears none of it.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"ok:down", "ok:upIn", "ok:down", "ok:exit", "ok:upOut"}));
}

TEST_F(ControlTest, HandlerMayRemoveItsButtonDuringTheRelease) {
    auto* scene = runScene(Scene::create());
    ControlButton* button = makeButton(scene);
    int clicks = 0;
    button->addTargetWithActionForControlEvents(
        [&](Node* sender) {
            ++clicks;
            sender->removeFromParent();
        },
        Control::kEventTouchUpInside);
    // Added after the handler that removes the button, so it runs when the button has already left
    // the scene. It must still be called, which means the button and its handler list have to
    // outlast the whole release.
    button->addTargetWithActionForControlEvents([&](Node*) { ++clicks; },
                                                Control::kEventTouchUpInside);
    tap({100, 100});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tap({100, 100});
    // Still 2: a removed button takes no further taps.
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlTest, ATouchWhoseEndNeverCameDoesNotLeaveTheButtonDead) {
    auto* scene = runScene(Scene::create());
    ControlButton* button = makeButton(scene);
    EventLog log;
    log.attach(button, "b");
    Touch lost(3, {100, 100});
    ASSERT_TRUE(button->onTouchBegan(&lost));  // forwarded start, end never forwarded
    tap({100, 100});
    // The new touch takes over from the lost one. The first down gets neither a release nor a
    // cancel, and the second runs its full course.
    EXPECT_EQ(log.events, (std::vector<std::string>{"b:down", "b:down", "b:upIn"}));
}

TEST_F(ControlTest, DisabledWhileDownReportsNoRelease) {
    auto* scene = runScene(Scene::create());
    ControlButton* button = makeButton(scene);
    EventLog log;
    log.attach(button, "b");
    director().queueTouchBegan({100, 100});
    runFrames(1);
    // Disabled between the two frames, with the touch still held. The release that follows reports
    // neither upIn nor upOut, and disabling sends no cancel either.
    button->setEnabled(false);
    director().queueTouchEnded({100, 100});
    runFrames(1);
    EXPECT_EQ(log.events, std::vector<std::string>{"b:down"});
    EXPECT_EQ(button->getState(), Control::State::Disabled);
}

}  // namespace
