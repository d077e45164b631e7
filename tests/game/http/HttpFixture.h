#pragma once
// Fixture of the HTTP channel tests: FrameFixture's fresh Director, settings store, assets,
// GameGlobal and captured log, plus a fresh Http and GameConfig.
// Requests travel over real sockets, so waiting for a reply runs frames of 1/60 s game
// time while real time passes (pumpUntil). TearDown shuts the HTTP client down, which
// drops replies still on their way and forgets the cookies, so no test sees another's.
//
// Screens that take replies come with later parts of the game; here a plain layer of the
// screen's tag in a scene of the scene's tag stands in the running scene, and the test's
// receivers fill the open rows of the routing table just as those screens will.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../frame/FrameFixture.h"
#include "TouchCounter.h"
#include "engine/HttpClient.h"
#include "engine/Layer.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MakeBlack.h"
#include "net/Http.h"
#include "net/Loading.h"

// The screen stand-in: it counts the touches that reach it (priority 0, swallowing).
using testsupport::TouchCounter;

class HttpFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        GameConfig::getInstance().reset();
        GameGlobal::destroyInstance();
        Http::destroyInstance();
    }
    void TearDown() override {
        engine::HttpClient::getInstance().shutdown();
        Http::destroyInstance();
        FrameFixture::TearDown();
        GameConfig::getInstance().reset();
    }

    // Runs frames (sleeping a little real time between them) until `done` holds; false
    // when it still does not after `seconds` of real time.
    static bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Until every request sent has been answered and its callback has run.
    static bool pumpUntilAnswered(double seconds = 10.0) {
        return pumpUntil([] { return engine::HttpClient::getInstance().inFlight() == 0; }, seconds);
    }

    // Runs a scene tagged `sceneTag` holding a TouchCounter tagged `layerTag` (none when
    // negative); returns the layer (or null).
    TouchCounter* runScreen(int sceneTag, int layerTag) {
        engine::Scene* scene = engine::Scene::create();
        scene->setTag(sceneTag);
        TouchCounter* layer = nullptr;
        if (layerTag >= 0) {
            layer = TouchCounter::create(0);
            layer->setTag(layerTag);
            scene->addChild(layer);
        }
        runScene(scene);
        return layer;
    }

    static std::size_t countChildren(int tag) {
        std::size_t n = 0;
        for (engine::Node* child : director().getRunningScene()->getChildren())
            n += child->getTag() == tag ? 1 : 0;
        return n;
    }
    template <typename T>
    static std::size_t countChildrenOf() {
        std::size_t n = 0;
        for (engine::Node* child : director().getRunningScene()->getChildren())
            n += dynamic_cast<T*>(child) ? 1 : 0;
        return n;
    }
};
