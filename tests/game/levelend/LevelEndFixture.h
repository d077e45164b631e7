#pragma once
// Fixture of the level end panels: FrameFixture's fresh Director, settings store, assets,
// GameGlobal and captured log, the game's scene factories, a Java side that counts the
// shares (saves in the settings store), the level table of tests/data/levelend (every
// level three rows long, no bosses), the props table and a guest who last saw the chapter
// map. runLevel() starts a run of a level as the level picker does. The helpers are a
// template so that the HTTP tests' fixture can carry them as well.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../frame/FrameFixture.h"
#include "../frame/ScreenQueries.h"
#include "GameApplication.h"
#include "engine/ControlButton.h"
#include "engine/FileUtils.h"
#include "engine/LabelAtlas.h"
#include "engine/ScrollView.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/SceneFlow.h"
#include "levelend/GameFaile.h"
#include "levelend/GameOver.h"
#include "menus/ChoiceSmallPoints.h"
#include "menus/ChooseLayer.h"
#include "persistence/LocalData.h"
#include "persistence/WRFileUtils.h"
#include "platform/JavaSide.h"
#include "platform/TheThirdParty.h"
#include "run/GameScene.h"
#include "run/PigFactory.h"

// A phone without a save directory whose share button only counts.
class SharingSide : public JavaSide {
public:
    std::optional<std::string> getSDPath() override { return ""; }
    std::optional<std::string> get_imsi() override { return ""; }
    std::optional<std::string> get_imei() override { return ""; }
    std::optional<int> getVersionCode() override { return 1; }
    std::optional<bool> isNetworkAvailable() override { return true; }
    std::optional<bool> isWifi() override { return true; }
    bool upGrade() override { return true; }
    bool share() override {
        ++m_shares;
        return true;
    }
    int m_shares = 0;
};

// What every level end test starts from (after FrameFixture's set-up): the game's scene
// factories, `side` as the Java side, effects on, the level 1 guide seen, the short level
// table, the props table and a guest who last saw the chapter map.
inline void setUpLevelEnd(const std::shared_ptr<JavaSide>& side) {
    TheThirdParty::setJavaSide(side);
    WRFileUtils::destroyInstance();
    GameApplication::registerScenes();
    engine::UserDefault::getInstance().setBoolForKey("IsTurnOnEffect", true);
    engine::UserDefault::getInstance().setBoolForKey("IsGuide1", true);
    // The fixture's level table; the game's pictures stay the resources.
    auto& files = engine::FileUtils::getInstance();
    const std::string assets = files.getResourceRoot();
    files.setResourceRoot(std::string(std::getenv("HOOF_TEST_DATA")) + "/levelend");
    GameGlobal* global = GameGlobal::getInstance();
    global->getPointsData();
    files.setResourceRoot(assets);
    global->m_propsList = LocalData::getLocalPropsInfoList();
    global->m_scoreListLoaded = true;  // no screen asks a server for the leaderboard
    LocalData::setPlayerId("0");
}

inline void tearDownLevelEnd() {
    SceneFlow::reset();
    TheThirdParty::setJavaSide(nullptr);
    WRFileUtils::destroyInstance();
}

// The helpers of the level end tests, over the fixture `Base`.
template <typename Base>
class LevelEndHelpers : public ScreenQueries<Base> {
protected:
    using Base::director;
    using Base::runScene;

    static GameScene* runLevel(int level) {
        engine::Scene* scene = GameScene::scene(level);
        EXPECT_NE(scene, nullptr);
        runScene(scene);
        return GameGlobal::getInstance()->getGameLayer();
    }
    // The panel of that class standing in the running scene or on the run layer.
    template <typename Panel>
    static Panel* panel() {
        engine::Scene* scene = director().getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* found = dynamic_cast<Panel*>(child)) return found;
        if (GameScene* layer = GameGlobal::getInstance()->getGameLayer())
            for (engine::Node* child : layer->getChildren())
                if (auto* found = dynamic_cast<Panel*>(child)) return found;
        return nullptr;
    }
    static ChooseLayer* chapterMap() {
        return dynamic_cast<ChooseLayer*>(
            director().getRunningScene()->getChildByTag(ChooseLayer::kSceneTag));
    }
};

class LevelEndFixture : public LevelEndHelpers<FrameFixture> {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        m_side = std::make_shared<SharingSide>();
        setUpLevelEnd(m_side);
    }
    void TearDown() override {
        FrameFixture::TearDown();
        tearDownLevelEnd();
    }

    std::shared_ptr<SharingSide> m_side;
};
