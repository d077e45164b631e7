// The layout editor driven by real touches: its buttons at 1500 x 1500, the panels, the
// element counter, the saved layout text and file, nudging and dragging the newest
// element.

#include "editor/UIedit.h"

#include <filesystem>
#include <fstream>

#include "EditorFixture.h"
#include "editor/ExItem.h"
#include "editor/ExLabel.h"
#include "editor/ExSprite.h"
#include "editor/LabelLayer.h"
#include "editor/Tip.h"
#include "engine/FileUtils.h"

namespace {

// Drives a fresh layout editor through its own buttons and panels, then checks the nodes, the
// element counter and the saved text that come out. SetUp opens the editor, so a test starts with
// no background and a counter of 0. Elements become children of the background, tagged 1000 plus
// the counter, so a test that wants one in place calls createBg first. Element positions are in
// the background's space, while taps and swipes are in scene space.
class UIeditTest : public EditorFixture {
protected:
    // The base SetUp must come first: it sets the data directory and the resource root from which
    // the editor's pictures load.
    void SetUp() override {
        EditorFixture::SetUp();
        m_editor = openEditor();
        ASSERT_NE(m_editor, nullptr);
    }
    void createBg() { create(m_editor, UIedit::kCreateBg, {"bg.png", "bg"}); }
    // A missing file gives "<missing>", so it cannot be mistaken for an empty one.
    static std::string readLayoutFile() {
        return engine::FileUtils::readFile(UIedit::layoutFilePath()).value_or("<missing>");
    }
    // Borrowed from the scene that openEditor runs; the fixture does not delete it.
    UIedit* m_editor = nullptr;
};

TEST_F(UIeditTest, ButtonsStandWhereTheLayoutPutsThemIn1500By1500) {
    EXPECT_EQ(director().getWinSize().width, 1500);
    EXPECT_EQ(director().getWinSize().height, 1500);
    struct Expected {
        int tag;
        const char* text;
        float x, y, w, h;
    };
    // x and y are the lower left corner, with y growing upwards: "create bg" covers 1200 to 1400
    // across and 1400 to 1450 up. The tags are written as plain numbers, so renumbering the
    // editor's constants fails here.
    const Expected buttons[] = {
        {0, "create bg", 1200, 1400, 200, 50},
        {1, "create sprite", 1200, 1250, 200, 50},
        {2, "create label", 1200, 1100, 200, 50},
        {3, "create edit", 1200, 950, 200, 50},
        {4, "create btn", 1200, 800, 200, 50},
        {5, "save", 1200, 650, 200, 50},
        {6, "up", 1250, 420, 80, 30},
        {7, "down", 1250, 190, 80, 30},
        {8, "left", 1200, 340, 80, 30},
        {9, "right", 1300, 340, 80, 30},
        {10, "load", 1200, 500, 200, 50},
    };
    for (const Expected& e : buttons) {
        // The cast gives null both for a missing tag and for a child of another class, so one
        // assertion covers both.
        auto* btn = dynamic_cast<SelfDefBtn*>(m_editor->getChildByTag(e.tag));
        ASSERT_NE(btn, nullptr) << e.text;
        EXPECT_EQ(btn->getText(), e.text);
        engine::Rect box = btn->boundingBox();
        EXPECT_FLOAT_EQ(box.origin.x, e.x) << e.text;
        EXPECT_FLOAT_EQ(box.origin.y, e.y) << e.text;
        EXPECT_FLOAT_EQ(box.size.width, e.w) << e.text;
        EXPECT_FLOAT_EQ(box.size.height, e.h) << e.text;
    }
}

TEST_F(UIeditTest, PanelsAskForTheirInputsAndStayOpenWhileOneIsEmpty) {
    struct Case {
        int btn;
        const char* title;
        std::vector<std::string> placeHolders;
    };
    const Case cases[] = {
        {UIedit::kCreateBg, "sprite", {"input path", "input name"}},
        {UIedit::kCreateLabel, "label", {"input name", "input text"}},
        {UIedit::kCreateEdit, "edit", {"input path", "input name", "input text"}},
        {UIedit::kCreateBtn, "btn", {"input path1", "input path2", "input name"}},
    };
    for (const Case& c : cases) {
        tapEditorBtn(m_editor, c.btn);
        SpriteLayer* panel = openPanel();
        ASSERT_NE(panel, nullptr) << c.title;
        EXPECT_EQ(panel->getTypeName(), c.title);
        EXPECT_EQ(panel->getPosition(), engine::Vec2(500, 500));
        ASSERT_EQ(panel->getInputCount(), c.placeHolders.size());
        for (std::size_t row = 0; row < c.placeHolders.size(); ++row) {
            EXPECT_EQ(panel->getInput(row)->getPlaceHolder(), c.placeHolders[row]);
            // Rows go down in steps of 80 from the panel's corner at y 500: the centres are at
            // 875, 795 and 715.
            EXPECT_EQ(centreOf(panel->getInput(row)).y, 500 + 350 + 25 - 80.0f * row);
        }
        // Every row but the last filled: "OK" leaves the panel open.
        std::vector<std::string> texts(c.placeHolders.size() - 1, "bg.png");
        // Typed by hand because fillPanel takes an initializer list, which cannot be made from a
        // vector whose length depends on the case.
        for (std::size_t row = 0; row < texts.size(); ++row) {
            tapNode(panel->getInput(row));
            panel->getInput(row)->insertText(texts[row]);
        }
        tapNode(panel->getChildByTag(SpriteLayer::kOkTag));
        // The same pointer is expected, so closing the panel and opening a new one would fail too.
        EXPECT_EQ(openPanel(), panel) << c.title;
        // Cancel also clears the way for the next case: a panel left open would keep the next
        // button's tap from the editor.
        tapNode(panel->getChildByTag(SpriteLayer::kCancelTag));
        EXPECT_EQ(openPanel(), nullptr) << c.title;
    }
    // Neither the refused "OK" nor the cancel may use up a number or leave a background behind.
    EXPECT_EQ(m_editor->getItemCount(), 0);
    EXPECT_EQ(m_editor->getUiBg(), nullptr);
}

TEST_F(UIeditTest, APanelKeepsTouchesFromTheEditorBelow) {
    createBg();
    create(m_editor, UIedit::kCreateSprite, {"x.png", "a"});
    tapEditorBtn(m_editor, UIedit::kCreateLabel);
    ASSERT_NE(openPanel(), nullptr);
    // A drag over the open panel and a tap on "up" beside it reach neither the newest
    // element nor the editor's buttons.
    swipe({700, 900}, {800, 700});
    tapEditorBtn(m_editor, UIedit::kUp);
    // (100, 100) is where a new element starts. A tap reaching "up" would make it (100, 101), and
    // the drag would have carried it to the finger.
    EXPECT_EQ(m_editor->getNewestItem()->getPosition(), engine::Vec2(100, 100));
}

TEST_F(UIeditTest, ASpriteAskedForBeforeAnyBackgroundSkipsItsTag) {
    create(m_editor, UIedit::kCreateSprite, {"x.png", "lost"});
    EXPECT_EQ(openPanel(), nullptr);
    // The counter goes up although there is no background to hold the sprite, so tag 1001 is spent
    // and the next sprite gets 1002.
    EXPECT_EQ(m_editor->getItemCount(), 1);
    createBg();
    ASSERT_NE(m_editor->getUiBg(), nullptr);
    create(m_editor, UIedit::kCreateSprite, {"x.png", "a"});
    EXPECT_EQ(m_editor->getItemCount(), 2);
    EXPECT_EQ(m_editor->getUiBg()->getChildByTag(1001), nullptr);
    auto* sprite = dynamic_cast<ExSprite*>(m_editor->getUiBg()->getChildByTag(1002));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getUserValue(), 1);
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(100, 100));
    // Only the sprite that was really placed is saved; neither the lost one nor the background
    // appears. The comma before the closing bracket is part of the format.
    EXPECT_EQ(m_editor->saveDataToXml(),
              "[{\"name\":\"a\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\",\"px\":100.000000,"
              "\"py\":100.000000},]");
}

TEST_F(UIeditTest, TheBackgroundHangsFromTheTopLeftCorner) {
    createBg();
    ExSprite* bg = m_editor->getUiBg();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getControlitemName(), "bg");
    EXPECT_EQ(bg->getUserValue(), 1);
    engine::Rect box = bg->boundingBox();
    // Left edge at 0 and top edge at 1500 pin the top left corner, whatever the picture's size.
    EXPECT_FLOAT_EQ(box.origin.x, 0);
    EXPECT_FLOAT_EQ(box.getMaxY(), 1500);
    // A picture that cannot be loaded, or a path out of the assets, makes no background.
    for (const char* path : {"none.png", "../editor/bg.png", "/etc/passwd"}) {
        // "../editor/bg.png" leads back to the real bg.png, since the resource root is itself the
        // editor directory. It must be refused for its form, not because the file is absent.
        create(m_editor, UIedit::kCreateBg, {path, "other"});
        // A refused path must also leave the earlier background standing.
        EXPECT_EQ(m_editor->getUiBg(), bg) << path;
    }
}

TEST_F(UIeditTest, SavingOneSpriteWritesThePiecesAndTheScreenshot) {
    createBg();
    create(m_editor, UIedit::kCreateSprite, {"x.png", "a"});
    const std::string expected =
        "[{\"name\":\"a\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\",\"px\":100.000000,"
        "\"py\":100.000000},]";
    tapEditorBtn(m_editor, UIedit::kSave);
    EXPECT_EQ(readLayoutFile(), expected);
    // The screenshot: the editor's whole screen, a PNG of the window's size.
    std::ifstream shot(m_dataDir / "androidpass.png", std::ios::binary);
    // A PNG starts with an 8-byte signature whose bytes 1 to 3 spell "PNG". The width and height
    // follow as big-endian numbers at bytes 16 and 20, so 24 bytes are enough.
    unsigned char header[24] = {};
    ASSERT_TRUE(shot.read(reinterpret_cast<char*>(header), sizeof header));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
    // The low two bytes suffice for this size: 1500 is 5 * 256 + 220.
    EXPECT_EQ((header[18] << 8) | header[19], 1500) << "width";
    EXPECT_EQ((header[22] << 8) | header[23], 1500) << "height";
    EXPECT_EQ(notice(), "saved uilayout.txt");
}

TEST_F(UIeditTest, EveryKindSavesInTagOrderAndLabelsSaveEmptyPaths) {
    createBg();
    create(m_editor, UIedit::kCreateLabel, {"title", "hello"});
    create(m_editor, UIedit::kCreateEdit, {"btn.png", "field", "typed"});
    create(m_editor, UIedit::kCreateBtn, {"btn.png", "x.png", "go"});
    auto* label = dynamic_cast<ExLabel*>(m_editor->getUiBg()->getChildByTag(1001));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "hello");
    // Created in this order, the three get tags 1001 to 1003. The edit fills path1 alone and the
    // button both paths; the typed texts "hello" and "typed" are not saved.
    EXPECT_EQ(m_editor->saveDataToXml(),
              "[{\"name\":\"title\",\"type\":2,\"path1\":\"\",\"path2\":\"\",\"px\":100.000000,"
              "\"py\":100.000000},"
              "{\"name\":\"field\",\"type\":3,\"path1\":\"btn.png\",\"path2\":\"\","
              "\"px\":100.000000,\"py\":100.000000},"
              "{\"name\":\"go\",\"type\":4,\"path1\":\"btn.png\",\"path2\":\"x.png\","
              "\"px\":100.000000,\"py\":100.000000},]");
}

TEST_F(UIeditTest, ArrowsNudgeAndTheFingerDragsTheNewestElement) {
    createBg();
    create(m_editor, UIedit::kCreateSprite, {"x.png", "first"});
    create(m_editor, UIedit::kCreateSprite, {"x.png", "newest"});
    for (int tag :
         {UIedit::kUp, UIedit::kUp, UIedit::kRight, UIedit::kLeft, UIedit::kLeft, UIedit::kDown})
        tapEditorBtn(m_editor, tag);
    engine::Node* newest = m_editor->getNewestItem();
    // Each tap moves by 1: two ups and a down give y 101, a right and two lefts give x 99.
    EXPECT_EQ(newest->getPosition(), engine::Vec2(99, 101));
    EXPECT_EQ(m_editor->getUiBg()->getChildByTag(1001)->getPosition(), engine::Vec2(100, 100));

    // The background is 800 high, hanging from the top: the element follows the finger.
    swipe({100, 900}, {300, 1000});
    // The centre lands on the finger itself. Adding the finger's travel of (200, 100) to the old
    // position would give (299, 201) instead.
    EXPECT_EQ(centreOf(newest), engine::Vec2(300, 1000));
    // The background's lower edge is at 1500 - 800 = 700, so scene y 1000 is 300 in its space; x
    // is unchanged because its left edge is at 0.
    EXPECT_EQ(newest->getPosition(), engine::Vec2(300, 300));
}

}  // namespace
