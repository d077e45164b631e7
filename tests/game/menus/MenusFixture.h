#pragma once
// Fixture of the chapter map and level picker tests: FrameFixture's fresh Director,
// settings store, assets, GameGlobal and captured log, the scene factories of the game
// (GameApplication::registerScenes) and a save store without a Java side, which keeps its
// items in this test's settings store.

#include <gtest/gtest.h>

#include <string>

#include "../frame/FrameFixture.h"
#include "../frame/ScreenQueries.h"
#include "GameApplication.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/SceneFlow.h"
#include "menus/ChoiceSmallPoints.h"
#include "menus/ChooseLayer.h"
#include "menus/MoveLayer.h"
#include "menus/MoveNode.h"
#include "persistence/LocalData.h"
#include "persistence/WRFileUtils.h"
#include "platform/TheThirdParty.h"

class MenusFixture : public ScreenQueries<FrameFixture> {
protected:
    void SetUp() override {
        ScreenQueries::SetUp();
        TheThirdParty::setJavaSide(nullptr);
        WRFileUtils::destroyInstance();
        GameApplication::registerScenes();
        // The guest was the last player here, so the chapter map keeps the stars; and the
        // leaderboard counts as loaded, so that no screen asks a server for it.
        LocalData::setPlayerId("0");
        GameGlobal::getInstance()->m_scoreListLoaded = true;
    }
    void TearDown() override {
        ScreenQueries::TearDown();
        SceneFlow::reset();
        WRFileUtils::destroyInstance();
    }

    // Runs a new chapter map and returns its screen.
    ChooseLayer* runMap(const std::string& gift = "0", bool showLevels = false) {
        runScene(ChooseLayer::scene(gift, showLevels));
        return map();
    }
    static ChooseLayer* map() {
        engine::Scene* scene = director().getRunningScene();
        return scene ? dynamic_cast<ChooseLayer*>(scene->getChildByTag(ChooseLayer::kSceneTag))
                     : nullptr;
    }
};
