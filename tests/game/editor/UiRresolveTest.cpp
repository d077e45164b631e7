// The layout reader: a saved layout loads back onto a background and saves to the same
// text; hand-made white space is accepted; a malformed or unsafe file is refused with a
// message naming the fault, the file stays as it was and the editor keeps its elements.

#include "editor/UiRresolve.h"

#include <filesystem>

#include "EditorFixture.h"
#include "editor/ExItem.h"
#include "editor/ExLabel.h"
#include "editor/ExSprite.h"
#include "engine/FileUtils.h"

namespace {

// Feeds layout text through the file to loadLayout and compares the elements, the error message
// and the text the editor gives back. SetUp makes a background as well as the editor, because
// loading is refused without one. A test either lets an editor produce the file or writes it with
// writeLayout, and the path is shared, so a second editor opened in the same test reads what the
// first left there.
class UiRresolveTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        m_editor = openEditor();
        ASSERT_NE(m_editor, nullptr);
        create(m_editor, UIedit::kCreateBg, {"bg.png", "bg"});
    }
    static void writeLayout(const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(UIedit::layoutFilePath(), text));
    }
    // The marker matters for the malformed cases: one of them is an empty file, which must read
    // back as "" and not pass for a missing one.
    static std::string readLayout() {
        return engine::FileUtils::readFile(UIedit::layoutFilePath()).value_or("<missing>");
    }

    UIedit* m_editor = nullptr;
};

TEST_F(UiRresolveTest, ASavedLayoutLoadsBackAndSavesTheSameText) {
    // The quotes and the backslash must be escaped on saving and restored on loading.
    create(m_editor, UIedit::kCreateSprite, {"x.png", "a \"quoted\" \\ name"});
    // Must come before the next create, as a drag moves the newest element. With the background's
    // lower edge at 700, the sprite ends at (321.5, 301.25), so fractions are tested too.
    swipe({100, 900}, {321.5f, 1001.25f});
    create(m_editor, UIedit::kCreateLabel, {"标题", "hello"});
    create(m_editor, UIedit::kCreateEdit, {"btn.png", "field", "typed"});
    create(m_editor, UIedit::kCreateBtn, {"btn.png", "x.png", "go"});
    tapEditorBtn(m_editor, UIedit::kDown);
    // The load below reads the layout file and "save" is not tapped here, so the test relies on
    // this call writing the file as well as returning the text.
    const std::string saved = m_editor->saveDataToXml();

    UIedit* again = openEditor();
    ASSERT_NE(again, nullptr);
    // The saved text does not hold the background, so the new editor needs its own before loading.
    create(again, UIedit::kCreateBg, {"bg.png", "bg"});
    std::string error;
    ASSERT_TRUE(again->loadLayout(&error)) << error;
    EXPECT_EQ(again->getItemCount(), 4);
    auto* label = dynamic_cast<ExLabel*>(again->getUiBg()->getChildByTag(1002));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getControlitemName(), "标题");
    EXPECT_EQ(label->getString(), "标题");  // the layout keeps no text: it shows its name
    // The button was the newest when "down" was tapped, hence 99 instead of 100.
    EXPECT_EQ(again->getUiBg()->getChildByTag(1004)->getPosition(), engine::Vec2(100, 99));
    EXPECT_EQ(again->saveDataToXml(), saved);
    // The newest loaded element is the one the arrows move.
    tapEditorBtn(again, UIedit::kUp);
    EXPECT_EQ(again->getUiBg()->getChildByTag(1004)->getPosition(), engine::Vec2(100, 100));
}

TEST_F(UiRresolveTest, AHandFormattedLayoutIsRead) {
    // Differs from saved text in member order, white space, number forms and the absent last
    // comma.
    writeLayout(
        "[\n"
        "  {\"type\": 1, \"name\": \"a\", \"path1\": \"x.png\", \"path2\": \"\",\n"
        "   \"px\": 12.5, \"py\": -3},\n"
        "  {\"name\":\"b\\u00e9\",\"type\":2,\"path1\":\"\",\"path2\":\"\",\"px\":1e2,\"py\":0}\n"
        "]\n");
    std::string error;
    ASSERT_TRUE(m_editor->loadLayout(&error)) << error;
    EXPECT_EQ(m_editor->getLayoutText(),
              "[{\"name\":\"a\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\",\"px\":12.500000,"
              "\"py\":-3.000000},{\"name\":\"bé\",\"type\":2,\"path1\":\"\",\"path2\":\"\","
              "\"px\":100.000000,\"py\":0.000000},]");
}

TEST_F(UiRresolveTest, AMalformedLayoutIsRefusedAndNothingIsLost) {
    // 76 characters long: after "[" it fills columns 2 to 77 and the next character stands in
    // column 78, so a fault just after that is reported at column 79.
    const std::string good =
        "{\"name\":\"a\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\","
        "\"px\":1.000000,\"py\":2.000000}";
    struct Case {
        std::string text;
        std::string message;
    };
    // Several texts break off right after the bad value. The expected message names that value, so
    // it must be checked as soon as it is read, before the missing end is noticed.
    const Case cases[] = {
        {"", "line 1, column 1: expected '['"},
        {"[" + good + ",", "line 1, column 79: expected '{'"},
        {"[" + good + "]]", "text after the closing ']'"},
        {"[" + good + " " + good + "]", "line 1, column 79: expected ',' or ']'"},
        {"[\n{\"name\":\"a\",\"type\":1}]", "line 2, column 22: an element needs name, type"},
        {"[{\"name\":\"a\",\"name\":\"b\"}]", "member \"name\" given twice"},
        {"[{\"size\":1}]", "unknown member \"size\""},
        {"[{\"name\":\"a\",\"type\":5,", "type must be 1, 2, 3 or 4"},
        {"[{\"name\":\"a\",\"type\":1.5,", "type must be 1, 2, 3 or 4"},
        {"[{\"name\":\"a\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\",\"px\":nan,",
         "expected a number"},
        {"[{\"name\":\"a\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\",\"px\":1e300,",
         "px is out of range"},
        {"[{\"name\":\"a\nb\"", "line break or control character inside a text"},
        {"[{\"name\":\"a\\q\"", "unknown escape \\q"},
        {"[{\"name\":\"a", "unfinished text"},
        {"[{\"name\":\"a\",\"type\":1,\"path1\":\"../editor/x.png\",\"path2\":\"\",\"px\":1,"
         "\"py\":1}]",
         "element 1: \"../editor/x.png\" is not a picture path inside the assets"},
        {"[{\"name\":\"a\",\"type\":3,\"path1\":\"\",\"path2\":\"\",\"px\":1,\"py\":1}]",
         "element 1: path1 is empty"},
        {"[" + good +
             ",{\"name\":\"gone\",\"type\":1,\"path1\":\"none.png\",\"path2\":\"\","
             "\"px\":1,\"py\":1}]",
         "element 2 (\"gone\") cannot be built"},
    };
    // Gives the refused loads something to lose; with an empty editor the final checks would prove
    // little.
    create(m_editor, UIedit::kCreateSprite, {"x.png", "kept"});
    const std::string before = m_editor->getLayoutText();
    for (const Case& c : cases) {
        writeLayout(c.text);
        // Notices from earlier cases may still be on the screen, so the rise is checked rather
        // than the total.
        const int notices = noticeCount();
        std::string error;
        EXPECT_FALSE(m_editor->loadLayout(&error)) << c.text;
        EXPECT_NE(error.find("uilayout.txt"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n -> " << error;
        EXPECT_EQ(noticeCount(), notices + 1) << c.text;
        EXPECT_EQ(notice(), error) << "the editor shows why";
        EXPECT_EQ(readLayout(), c.text);
        // The reader on its own must refuse the file too, without the editor's help.
        EXPECT_EQ(UiRresolve::create(UIedit::layoutFilePath()), nullptr);
    }
    // Holds even after the last case, whose first element is good: a layout is added whole or not
    // at all.
    EXPECT_EQ(m_editor->getItemCount(), 1);
    EXPECT_EQ(m_editor->getLayoutText(), before);
}

TEST_F(UiRresolveTest, LoadingNeedsABackgroundAndAddsAfterTheElementsThere) {
    writeLayout(
        "[{\"name\":\"loaded\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\","
        "\"px\":5.000000,\"py\":6.000000},]");
    UIedit* bare = openEditor();
    std::string error;
    // The file is valid here, so the background is the one thing lacking.
    EXPECT_FALSE(bare->loadLayout(&error));
    EXPECT_EQ(error, "create a background first");
    EXPECT_EQ(bare->getItemCount(), 0);

    // m_editor is pointed at the new editor before create runs, so the lines below use this one
    // and not SetUp's.
    create(m_editor = openEditor(), UIedit::kCreateBg, {"bg.png", "bg"});
    create(m_editor, UIedit::kCreateSprite, {"x.png", "kept"});
    tapEditorBtn(m_editor, UIedit::kLoad);
    EXPECT_EQ(m_editor->getItemCount(), 2);
    // The loaded element follows the kept one and has its own saved position, not the starting
    // (100, 100).
    EXPECT_EQ(m_editor->getLayoutText(),
              "[{\"name\":\"kept\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\","
              "\"px\":100.000000,\"py\":100.000000},"
              "{\"name\":\"loaded\",\"type\":1,\"path1\":\"x.png\",\"path2\":\"\","
              "\"px\":5.000000,\"py\":6.000000},]");

    std::filesystem::remove(UIedit::layoutFilePath());
    // error still holds the earlier message, so the check below also shows that a failed load
    // replaces it.
    EXPECT_FALSE(m_editor->loadLayout(&error));
    EXPECT_NE(error.find("no layout file"), std::string::npos) << error;
    EXPECT_EQ(m_editor->getItemCount(), 2);
}

}  // namespace
