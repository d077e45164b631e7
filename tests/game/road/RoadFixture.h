#pragma once
// Fixture of the road object tests: FrameFixture's fresh engine, settings store and
// GameGlobal, plus a real run of a level on screen (run layer, HUD, speed control,
// spawner, runner) whose spawner has been silenced, so that the road holds only what a
// test puts on it. Blood 3 (prop "1001" level 3), charge prop "1002" level 4, 10 bones,
// sound effects on; no first-run guide seen yet until a quiet run starts.

#include <string>
#include <typeinfo>

#include "../frame/FrameFixture.h"
#include "frame/GameGlobal.h"
#include "road/ClassPig.h"
#include "run/ClassPerson.h"
#include "run/GameInterface.h"
#include "run/GameScene.h"
#include "run/PigFactory.h"

class RoadFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        engine::UserDefault& settings = engine::UserDefault::getInstance();
        settings.setBoolForKey("IsTurnOnEffect", true);
        GameGlobal* global = GameGlobal::getInstance();
        global->m_propsList = {prop("1001", "3"), prop("1002", "4")};
        global->m_playerInfo.gold = "10";
    }

    static PropsInfo prop(const std::string& id, const std::string& level) {
        PropsInfo info;
        info.id = id;
        info.level = level;
        return info;
    }

    // A run of `level` on screen, both guides seen, started (the runner starts on the
    // frame after the run's), with no spawn ticks.
    void startQuietRun(int level = 2) {
        engine::UserDefault::getInstance().setBoolForKey("IsGuide1", true);
        engine::UserDefault::getInstance().setBoolForKey("IsGuide2", true);
        runScene(GameScene::scene(level));
        runFrames(1);
        pigFactory()->unscheduleAllSelectors();
    }

    static GameGlobal* global() { return GameGlobal::getInstance(); }
    static GameScene* layer() { return global()->getGameLayer(); }
    static ClassPerson* person() { return global()->getPerson(); }
    static GameInterface* hud() { return global()->getGameInterface(); }
    static PigFactory* pigFactory() { return global()->getPigFactory(); }

    // Puts the runner in `lane` at once, where a lane change would.
    static void putRunner(int lane) {
        person()->roadNum = lane;
        person()->setPosition(person()->getPersonPos());
    }

    // Road objects of exactly class T on the run layer.
    template <typename T>
    static int countOnRoad() {
        int count = 0;
        for (engine::Node* child : layer()->getChildren())
            if (typeid(*child) == typeid(T)) ++count;
        return count;
    }
    static bool onRoad(const engine::Node* node) {
        for (engine::Node* child : layer()->getChildren())
            if (child == node) return true;
        return false;
    }

    // Runs frames until `node` has left the run layer; returns the seconds that took, or
    // a negative number when it is still there after `limit` seconds. The node must be
    // kept alive by the caller (RefPtr).
    double secondsUntilGone(const engine::Node* node, double limit = 6) {
        int frames = 0;
        while (onRoad(node)) {
            if (frames * kFrame > limit) return -1;
            runFrames(1);
            ++frames;
        }
        return frames * static_cast<double>(kFrame);
    }
    // Runs frames until `condition` holds; false when it does not within `limit` seconds.
    template <typename Condition>
    bool runUntil(Condition condition, double limit = 6) {
        for (int frames = 0; !condition(); ++frames) {
            if (frames * kFrame > limit) return false;
            runFrames(1);
        }
        return true;
    }

    // Seconds of a trip down the whole lane at 200 units/s: 643 / 200.
    static constexpr double kTripSeconds = 643.0 / 200.0;
};
