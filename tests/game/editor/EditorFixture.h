#pragma once
// Fixture of the layout editor tests: FrameFixture's fresh engine, data directory and
// captured log, with the small pictures of tests/data/editor as the resource root, and
// helpers that drive the editor as a person does: tap its buttons, fill a panel's inputs
// through the focused edit box and press "OK".

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "../frame/FrameFixture.h"
#include "editor/SelfDefBtn.h"
#include "editor/SpriteLayer.h"
#include "editor/Tip.h"
#include "editor/UIedit.h"
#include "engine/EditBox.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"

class EditorFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(
            std::string(std::getenv("HOOF_TEST_DATA")) + "/editor");
    }

    // Runs a new editor scene and returns its editor.
    UIedit* openEditor() {
        engine::Scene* scene = runScene(UIedit::scene());
        return scene ? dynamic_cast<UIedit*>(scene->getChildren().front()) : nullptr;
    }
    // The centre of a node's content in scene space.
    static engine::Vec2 centreOf(const engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    void tapNode(const engine::Node* node) { tap(centreOf(node)); }
    void tapEditorBtn(UIedit* editor, int tag) { tapNode(editor->getChildByTag(tag)); }

    // The text of the newest notice on the screen ("" when none).
    static std::string notice() {
        std::string text;
        for (engine::Node* child : director().getRunningScene()->getChildren())
            if (auto* tip = dynamic_cast<Tip*>(child)) text = tip->getMsg();
        return text;
    }
    // How many notices stand on the screen.
    static int noticeCount() {
        int count = 0;
        for (engine::Node* child : director().getRunningScene()->getChildren())
            count += dynamic_cast<Tip*>(child) != nullptr;
        return count;
    }
    // The panel standing in the running scene (the last one added), or null.
    static SpriteLayer* openPanel() {
        SpriteLayer* found = nullptr;
        for (engine::Node* child : director().getRunningScene()->getChildren())
            if (auto* panel = dynamic_cast<SpriteLayer*>(child)) found = panel;
        return found;
    }
    // Types each text into the panel's rows, top to bottom (empty: leaves the row), then
    // taps "OK".
    void fillPanel(SpriteLayer* panel, std::initializer_list<std::string> texts) {
        std::size_t row = 0;
        for (const std::string& text : texts) {
            engine::EditBox* box = panel->getInput(row++);
            ASSERT_NE(box, nullptr);
            if (text.empty()) continue;
            tapNode(box);
            ASSERT_TRUE(box->isFocused());
            box->insertText(text);
        }
        tapNode(panel->getChildByTag(SpriteLayer::kOkTag));
    }
    // Opens the panel of an editor button and fills it.
    void create(UIedit* editor, int btnTag, std::initializer_list<std::string> texts) {
        tapEditorBtn(editor, btnTag);
        SpriteLayer* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        fillPanel(panel, texts);
    }
};
