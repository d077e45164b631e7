#pragma once
// Fixture of the screen tests: HttpFixture's fresh Director, settings store, assets,
// GameGlobal, Http and captured log; no Java side (so no SD path: the save store keeps
// its items in the settings store, and the network counts as down), the game's scene flow,
// and a leaderboard counted as loaded so that the chapter map asks no server for it.
// Helpers find the widgets of the running screen and type into fields.

#include <string>
#include <vector>

#include "../http/HttpFixture.h"
#include "GameApplication.h"
#include "accounts/FirstPage.h"
#include "engine/ControlButton.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "frame/MsgBox.h"
#include "frame/SceneFlow.h"
#include "frame/Tags.h"
#include "menus/ChooseLayer.h"
#include "persistence/WRFileUtils.h"
#include "platform/TheThirdParty.h"

class ScreensFixture : public HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        TheThirdParty::setJavaSide(nullptr);
        WRFileUtils::destroyInstance();
        GameApplication::registerScenes();
        GameGlobal::getInstance()->m_scoreListLoaded = true;
    }
    void TearDown() override {
        HttpFixture::TearDown();
        SceneFlow::reset();
        WRFileUtils::destroyInstance();
    }

    static engine::Scene* running() { return director().getRunningScene(); }
    // The chapter map running now, or null.
    static ChooseLayer* chapterMap() {
        return runningTag() == SceneTag::kChooseLayer ? screen<ChooseLayer>() : nullptr;
    }
    static int runningTag() { return running() ? running()->getTag() : -99; }
    // The screen layer of the running scene (its first child).
    template <typename Screen>
    static Screen* screen() {
        if (!running() || running()->getChildren().empty()) return nullptr;
        return dynamic_cast<Screen*>(running()->getChildren()[0]);
    }
    // The centre of a node on the screen (design units).
    static engine::Vec2 centreOf(engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    static void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
    }
    // The message box standing in the running scene, or null; its text ("" without one).
    static MsgBox* box() {
        return running() ? dynamic_cast<MsgBox*>(running()->getChildByTag(MsgBox::kTag)) : nullptr;
    }
    static std::string boxText() {
        MsgBox* b = box();
        if (!b) return "";
        return b->getTextView()->getContainer()->getChildren()[0]->getDisplayText();
    }
    // Closes the box with its single (or confirm) button once it has popped up.
    static void closeBox() {
        runSeconds(0.4);
        MsgBox* b = box();
        ASSERT_NE(b, nullptr);
        tapNode(b->getOneBtn()->isVisible() ? b->getOneBtn() : b->getSureBtn());
        runFrames(1);
    }
    // The edit field tagged `tag` in `panel`.
    static engine::EditBox* field(engine::Node* panel, int tag) {
        return panel ? dynamic_cast<engine::EditBox*>(panel->getChildByTag(tag)) : nullptr;
    }
    // Taps the field (it takes the focus) and types `text` as the keyboard does.
    static void type(engine::EditBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        tapNode(box);
        ASSERT_TRUE(box->isFocused());
        box->insertText(text);
    }
    // The first node of class T in the subtree of `root` (depth first, root included).
    template <typename T>
    static T* findNode(engine::Node* root) {
        if (!root) return nullptr;
        if (auto* found = dynamic_cast<T*>(root)) return found;
        for (engine::Node* child : root->getChildren())
            if (T* found = findNode<T>(child)) return found;
        return nullptr;
    }
    // Every picture and text in the subtree of `root`, in tree order, joined by "|"; a
    // button counts once (its backgrounds are not listed apart).
    static std::string describe(engine::Node* root) {
        if (!root || dynamic_cast<engine::Scale9Sprite*>(root)) return "";
        std::string out;
        if (!root->getPictureName().empty()) out += root->getPictureName() + "|";
        if (!root->getDisplayText().empty()) out += "\"" + root->getDisplayText() + "\"|";
        for (engine::Node* child : root->getChildren())
            out += describe(child);
        return out;
    }
    // A plain chapter map, then the scene `makeScene` builds pushed over it (one frame
    // each); returns the map.
    static engine::Scene* pushOverChapterMap(engine::Scene* (*makeScene)()) {
        engine::Scene* map = runScene(ChooseLayer::scene("0", false));
        director().pushScene(makeScene());
        runFrames(1);
        return map;
    }
    // Every text of the settings store, joined (for "never stored here" checks).
    static std::string settingsText() {
        std::string all;
        for (const auto& [key, value] : engine::UserDefault::getInstance().entries())
            all += key + "=" + value + "\n";
        return all;
    }
};
