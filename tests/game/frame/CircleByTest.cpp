// Actions counted in frames and timed removal: CircleBy's path and ParticleTools::RemoveSelf.

#include "frame/CircleBy.h"

#include <cmath>
#include <numbers>

#include "FrameFixture.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "frame/ParticleTools.h"

namespace {

using CircleByTest = SceneFixture;

}  // namespace

TEST_F(CircleByTest, StartsAtTheTopAndTurnsClockwiseOneStepAFrame) {
    engine::Node* node = addNode();
    const engine::Vec2 centre(100, 100);
    node->runAction(CircleBy::create(1.0f, centre, 50));
    struct Case {
        int frames;  // total frames run so far
        float x, y, rotation;
    } cases[] = {
        {15, 150, 100, 90},  // a quarter turn: the right of the circle
        {30, 100, 50, 180},  // half: the bottom
        {45, 50, 100, 270},
        {60, 100, 150, 360},  // a full turn in one second of frames: back at the top
    };
    int ran = 0;
    for (const Case& c : cases) {
        runFrames(c.frames - ran);
        ran = c.frames;
        EXPECT_NEAR(node->getPositionX(), c.x, 0.01f) << c.frames;
        EXPECT_NEAR(node->getPositionY(), c.y, 0.01f) << c.frames;
        EXPECT_NEAR(node->getRotation(), c.rotation, 0.01f) << c.frames;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Counted in frames: a long frame still moves it only one step.
    auto* circle = CircleBy::create(1.0f, centre, 50);
    node->runAction(circle);
    EXPECT_FLOAT_EQ(circle->getStepAngle(), static_cast<float>(2 * std::numbers::pi / 60));
    director().mainLoop(0.5f);
    EXPECT_NEAR(node->getRotation(), 6, 0.01f);
}

TEST_F(CircleByTest, ParticleToolsRemovesTheNodeAfterTheDelay) {
    engine::Node* spark = addNode();
    engine::RefPtr<engine::Node> keep(spark);
    ParticleTools::RemoveSelf(spark, 0.5f);
    runSeconds(0.45);
    EXPECT_EQ(spark->getParent(), m_scene);
    runSeconds(0.1);
    EXPECT_EQ(spark->getParent(), nullptr);
}
