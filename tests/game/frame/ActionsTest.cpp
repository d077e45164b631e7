// The ready-made actions: the frame animation's pictures and end, and the helpers that
// move, turn or remove a node.

#include "frame/Actions.h"

#include "FrameFixture.h"
#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "frame/UiTools.h"

namespace {

using ActionsTest = SceneFixture;

}  // namespace

// Three pictures at 0.1 s each last 0.3 s, so picture n is up from (n - 1) * 0.1 s to n * 0.1 s.
// The samples at 0.05, 0.15 and 0.25 s fall mid-picture, where a frame of rounding cannot change
// the answer.
TEST_F(ActionsTest, FrameAnimationShowsEachPictureForItsDelayAndStaysOnTheLast) {
    auto* pig = engine::Sprite::create("Pig/Ordinary1_1.png");
    m_scene->addChild(pig);
    // StringFormat fills in the pig's number alone; the second %d is appended afterwards so that
    // it reaches FrameAnimation unfilled, as Pig/Ordinary1_%d.png.
    std::string pattern = UiTools::StringFormat("Pig/Ordinary%d_", 1) + "%d.png";
    auto* animation = Actions::FrameAnimation(pattern, 3, 0.1f, false);
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    pig->runAction(animation);
    struct Case {
        double seconds;
        const char* picture;
    } cases[] = {{0.05, "Pig/Ordinary1_1.png"},
                 {0.15, "Pig/Ordinary1_2.png"},
                 {0.25, "Pig/Ordinary1_3.png"},
                 {1.0, "Pig/Ordinary1_3.png"}};
    double ran = 0;
    // Case times count from the animation's start, so each pass runs just the difference: 0.15 -
    // 0.05 = 0.1 s for the second.
    for (const Case& c : cases) {
        runSeconds(c.seconds - ran);
        ran = c.seconds;
        EXPECT_EQ(pig->getPictureName(), c.picture) << c.seconds;
    }
    EXPECT_EQ(pig->getParent(), m_scene);

    auto* removed = engine::Sprite::create("Pig/Ordinary1_1.png");
    m_scene->addChild(removed);
    // The scene lets go of the sprite on removal; this handle keeps it alive for the last
    // getParent.
    engine::RefPtr<engine::Sprite> keep(removed);
    removed->runAction(Actions::FrameAnimation(pattern, 3, 0.1f, true));
    runSeconds(0.25);
    EXPECT_EQ(removed->getParent(), m_scene);
    runSeconds(0.1);
    EXPECT_EQ(removed->getParent(), nullptr);

    // Only the first %d is the frame number; other % sequences are plain text.
    auto* odd = engine::Sprite::create("Pig/Ordinary1_1.png");
    m_scene->addChild(odd);
    odd->runAction(Actions::FrameAnimation("Pig/Ordinary%d_%s.png", 2, 0.1f, false));
    runSeconds(0.15);
    EXPECT_EQ(odd->getPictureName(), "Pig/Ordinary2_%s.png");
    EXPECT_EQ(Actions::FrameAnimation(pattern, 0, 0.1f, false), nullptr);
}

TEST_F(ActionsTest, MovesTurnsAndRemovalsEndWhereTheySay) {
    engine::Node* bob = addNode();
    bob->setPosition(10, 10);
    // The time is for one way: 0.2 s up to 10 + 30 = 40, then 0.2 s back down.
    bob->runAction(Actions::UpAndDown(0.2f, 30));
    runSeconds(0.2);
    EXPECT_NEAR(bob->getPositionY(), 40, 0.01f);
    runSeconds(0.2);
    EXPECT_NEAR(bob->getPositionY(), 10, 0.01f);

    engine::Node* grow = addNode();
    grow->setScale(2);
    // The factor applies to the node's own scale: 2 * 1.5 = 3, then back to 2, not to 1.
    grow->runAction(Actions::BigAndSmall(0.1f, 1.5f));
    runSeconds(0.1);
    EXPECT_NEAR(grow->getScale(), 3, 0.001f);
    runSeconds(0.1);
    EXPECT_NEAR(grow->getScale(), 2, 0.001f);

    engine::Node* shake = addNode();
    // One shake takes four times the given time: 0.05 s to 10, 0.1 s across to -10 and 0.05 s back
    // to 0. Two shakes therefore end at 0.4 s, the sum of the three runs below.
    shake->runAction(Actions::ShakeAction(0.05f, 10, 2));
    runSeconds(0.05);
    EXPECT_NEAR(shake->getRotation(), 10, 0.01f);
    runSeconds(0.1);
    EXPECT_NEAR(shake->getRotation(), -10, 0.01f);
    runSeconds(0.25);
    EXPECT_NEAR(shake->getRotation(), 0, 0.01f);
    EXPECT_EQ(shake->getNumberOfRunningActions(), 0u);

    // Made one at a time: an action nobody runs is gone after the frame it was made in.
    struct Removal {
        engine::ActionInterval* (*make)();
        bool removed;
    } removals[] = {
        {[] { return Actions::moveByDown(0.2f, -100); }, true},
        {[] { return Actions::RotationAndRemoveself(0.2f, 90, true); }, true},
        {[] { return Actions::RotationAndRemoveself(0.2f, 90, false); }, false},
    };
    for (const Removal& r : removals) {
        engine::Node* node = addNode();
        engine::RefPtr<engine::Node> keep(node);
        node->runAction(r.make());
        // Stops one frame short of the end, then runs two frames to land one past it, so a removal
        // that comes early or late by more than that fails.
        runSeconds(0.2 - 1.0 / 60);
        EXPECT_EQ(node->getParent(), m_scene);
        runSeconds(2.0 / 60);
        EXPECT_EQ(node->getParent() == nullptr, r.removed);
    }
}
