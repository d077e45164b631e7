#pragma once
// Fixture of the run tests: FrameFixture's fresh engine, settings store and GameGlobal,
// plus what a run needs: a guest's props (blood "1001" at 3, charge "1002" at 4), bones,
// the guide pages already seen, sound effects on, a pig table whose pigs all run at
// exactly 200 units a second, and a chapter map that only counts how often it was asked
// for. startRun builds a run, lets the runner start and, unless asked, stops the
// spawner so that only the objects a test makes are on the road.

#include <string>
#include <vector>

#include "../frame/FrameFixture.h"
#include "engine/ControlButton.h"
#include "engine/Sprite.h"
#include "frame/MsgBox.h"
#include "frame/SceneFlow.h"
#include "frame/Tags.h"
#include "road/ClassPig.h"
#include "run/BloodStar.h"
#include "run/ClassPerson.h"
#include "run/GameInterface.h"
#include "run/GameScene.h"
#include "run/PigFactory.h"
#include "run/SomeIcon.h"
#include "run/SpeedControl.h"

class RunFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        auto& settings = engine::UserDefault::getInstance();
        settings.setBoolForKey("IsGuide1", true);
        settings.setBoolForKey("IsGuide2", true);
        settings.setBoolForKey("IsTurnOnEffect", true);
        SceneFlow::reset();
        SceneFlow::setChapterMap([this](const std::string& giveGold, bool toLevelPicker) {
            m_chapterMapAsks.push_back(giveGold + (toLevelPicker ? "/picker" : "/map"));
            auto* scene = engine::Scene::create();
            scene->setTag(SceneTag::kChooseLayer);
            return scene;
        });
        GameGlobal* global = GameGlobal::getInstance();
        global->m_propsList = {prop("1001", "3"), prop("1002", "4")};
        global->m_playerInfo.gold = "300";
        global->getPigsData();
        for (PigsProperties& pig : global->m_pigsProperties) {
            pig.speed = 200;
            pig.speedRange = 1;
            pig.damage = 1;
        }
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SceneFlow::reset();
    }

    static PropsInfo prop(const std::string& id, const std::string& level) {
        PropsInfo info;
        info.id = id;
        info.level = level;
        return info;
    }

    // A run of `level`, entered, its runner started. quiet: no spawn ticks.
    GameScene* startRun(int level, bool quiet = true) {
        engine::Scene* scene = GameScene::scene(level);
        EXPECT_NE(scene, nullptr);
        runScene(scene);
        runFrames(1);  // the runner starts the run on its first frame on stage
        if (quiet) factory()->unschedule(&PigFactory::createPig);
        return layer();
    }

    static GameGlobal* global() { return GameGlobal::getInstance(); }
    static GameScene* layer() { return global()->getGameLayer(); }
    static ClassPerson* person() { return global()->getPerson(); }
    static GameInterface* hud() { return global()->getGameInterface(); }
    static PigFactory* factory() { return global()->getPigFactory(); }
    static SpeedControl* speed() { return global()->getSpeedControl(); }

    // Road objects on the run layer (optionally of one class only).
    static std::vector<ClassPig*> roadObjects(const std::string& type = "") {
        std::vector<ClassPig*> found;
        for (engine::Node* child : layer()->getChildren()) {
            if (ClassPig::isRoadObject(child) && (type.empty() || child->getTypeName() == type))
                found.push_back(static_cast<ClassPig*>(child));
        }
        return found;
    }
    static bool onRoad(const ClassPig* object) {
        for (ClassPig* other : roadObjects())
            if (other == object) return true;
        return false;
    }

    static MsgBox* openBox() {
        engine::Scene* scene = director().getRunningScene();
        return scene ? dynamic_cast<MsgBox*>(scene->getChildByTag(MsgBox::kTag)) : nullptr;
    }
    // Every text shown in a node's subtree, in tree order.
    static std::string textOf(const engine::Node* node) {
        std::string text = node->getDisplayText();
        for (const engine::Node* child : node->getChildren())
            text += textOf(child);
        return text;
    }
    // Taps a button of the open box once it has popped up.
    static void tapButton(engine::ControlButton* button) {
        runSeconds(0.5);
        engine::Size size = button->getContentSize();
        tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    // The centre of a HUD element on screen.
    static engine::Vec2 centreOf(const engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    std::vector<std::string> m_chapterMapAsks;
};
