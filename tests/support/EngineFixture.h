#pragma once
// EngineFixture: the GoogleTest fixture of engine and game tests. Every test starts from a
// fresh Director (no scenes, timers, actions, handlers or queued input; pool drained;
// frame and design size 480 × 900; not paused, not ended; no renderer) and a seeded,
// locked engine::Random, and ends the same way, so tests never see each other's state.
// Time advances only through the helpers, by whole frames of exactly 1/60 s.
//
//   class MyTest : public EngineFixture {};
//   TEST_F(MyTest, MovesInOneSecond) {
//       auto* scene = runScene(engine::Scene::create());   // entered after one frame
//       auto* node = engine::Node::create();
//       scene->addChild(node);
//       node->runAction(engine::MoveTo::create(1, {100, 0}));
//       runSeconds(1);                                      // 60 frames
//       EXPECT_FLOAT_EQ(node->getPositionX(), 100);
//       tap({240, 450});                                    // down, frame, up, frame
//   }
//
// Derived fixtures that override SetUp/TearDown call the base versions first/last.
// Anything that nodes still in the scene point to (journals, counters) must outlive
// TearDown, which makes the scenes exit: keep it in fixture members, not test locals.
// Autoreleased objects die at the end of the frame: retain (RefPtr) or add to a parent
// any object created before running frames and used after them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr std::uint32_t kSeed = 20261223;

    void SetUp() override { resetEngine(); }
    void TearDown() override {
        resetEngine();
        engine::Random::unlock();
    }

    static engine::Director& director() { return engine::Director::getInstance(); }

    // Runs n frames of 1/60 s.
    static void runFrames(int n) {
        for (int i = 0; i < n; ++i)
            director().mainLoop(kFrame);
    }
    // Runs as many whole frames as fit in the given seconds (rounded to the nearest).
    static void runSeconds(double seconds) {
        runFrames(static_cast<int>(std::lround(seconds / kFrame)));
    }
    // Makes the scene the running one (runWithScene or replaceScene) and runs one frame,
    // so that it has entered. Returns it.
    template <typename S>
    static S* runScene(S* scene) {
        if (director().getRunningScene())
            director().replaceScene(scene);
        else
            director().runWithScene(scene);
        runFrames(1);
        return scene;
    }
    // A touch down and up at a design point, one frame each.
    static void tap(engine::Vec2 point) {
        director().queueTouchBegan(point);
        runFrames(1);
        director().queueTouchEnded(point);
        runFrames(1);
    }
    // Down at `from`, `steps` moves evenly to `to`, up at `to`; one frame per event.
    static void swipe(engine::Vec2 from, engine::Vec2 to, int steps = 4) {
        director().queueTouchBegan(from);
        runFrames(1);
        for (int i = 1; i <= steps; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(steps);
            director().queueTouchMoved(from + (to - from) * f);
            runFrames(1);
        }
        director().queueTouchEnded(to);
        runFrames(1);
    }
    static void pressBack() {
        director().queueBackKey();
        runFrames(1);
    }

private:
    static void resetEngine() {
        director().reset();
        engine::Random::unlock();
        engine::Random::seed(kSeed, true);
    }
};
