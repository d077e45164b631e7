// UiTools' widgets in the game's default look: which pictures a button and an edit box
// fall back to when a path is left empty, their sizes, title colours and label wrapping.

#include "FrameFixture.h"
#include "engine/ControlButton.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "frame/TypesDef.h"
#include "frame/UiTools.h"

namespace {

// The empty class gives these tests a suite name of their own; set-up comes from FrameFixture.
class UiToolsWidgetsTest : public FrameFixture {};

// A state without a sprite gives "", so a missing picture shows up as a failed comparison and not
// as a null access.
std::string pictureOf(engine::ControlButton* button, engine::Control::State state) {
    engine::Scale9Sprite* sprite = button->getBackgroundSpriteForState(state);
    return sprite ? sprite->getPictureName() : "";
}

}  // namespace

// The normal path is settled first and an empty press path then follows it. With both empty, press
// therefore ends at the default normal picture too. The last row shows that a press picture given
// alone is kept while only the normal one falls back.
TEST_F(UiToolsWidgetsTest, ButtonsFallBackToTheDefaultPictures) {
    struct Case {
        const char* normal;
        const char* press;
        const char* shownNormal;
        const char* shownPress;
    } cases[] = {
        {"MsgBox/Sure1.png", "MsgBox/Sure2.png", "MsgBox/Sure1.png", "MsgBox/Sure2.png"},
        {"MsgBox/Sure1.png", "", "MsgBox/Sure1.png", "MsgBox/Sure1.png"},  // press: the normal
        {"", "", "btnres/btnnormal1.png", "btnres/btnnormal1.png"},
        {"", "MsgBox/Cancel2.png", "btnres/btnnormal1.png", "MsgBox/Cancel2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.normal) + " / " + c.press);
        engine::ControlButton* button = UiTools::createButton("开始", c.normal, c.press);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(pictureOf(button, engine::Control::State::Normal), c.shownNormal);
        EXPECT_EQ(pictureOf(button, engine::Control::State::Highlighted), c.shownPress);
        // The button takes its size from the picture it really shows in the normal state, so a
        // fallback picture sets the size as well.
        EXPECT_EQ(
            button->getPreferredSize(),
            button->getBackgroundSpriteForState(engine::Control::State::Normal)->getOriginalSize());
        EXPECT_EQ(button->getTitleForState(engine::Control::State::Normal), "开始");
        EXPECT_EQ(button->getTitleColorForState(engine::Control::State::Normal),
                  engine::Color3B::white());
        // The title turns red while the button is held, which is the only visible sign of a press
        // when both states share one picture.
        EXPECT_EQ(button->getTitleColorForState(engine::Control::State::Highlighted),
                  (engine::Color3B{255, 0, 0}));
    }
}

TEST_F(UiToolsWidgetsTest, EditBoxesTakeTheDefaultLook) {
    engine::EditBox* edit = UiTools::createEdit("", "", "");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getPictureName(), "editres/editnormal.png");
    // This compares the sprites themselves, not their names: without a press picture both states
    // share one object.
    EXPECT_EQ(edit->getBackgroundSpriteForState(engine::Control::State::Highlighted),
              edit->getBackgroundSpriteForState(engine::Control::State::Normal));
    EXPECT_EQ(edit->getFontName(), "Arial");
    EXPECT_EQ(edit->getFontSize(), 30);
    EXPECT_EQ(edit->getFontColor(), engine::Color3B::white());
    EXPECT_EQ(edit->getPlaceHolder(), "please input");
    EXPECT_EQ(edit->getPlaceholderFontColor(), (engine::Color3B{100, 100, 100}));
    // With nothing typed, the displayed text is the placeholder, and an empty placeholder argument
    // has already become "please input".
    EXPECT_EQ(edit->getDisplayText(), "please input");

    engine::EditBox* pressed = UiTools::createEdit("MsgBox/Sure1.png", "MsgBox/Sure2.png", "");
    ASSERT_NE(pressed, nullptr);
    // When both pictures are given, each state keeps its own and no default steps in.
    EXPECT_EQ(pressed->getPictureName(), "MsgBox/Sure1.png");
    EXPECT_EQ(
        pressed->getBackgroundSpriteForState(engine::Control::State::Highlighted)->getPictureName(),
        "MsgBox/Sure2.png");
}

TEST_F(UiToolsWidgetsTest, LabelsWrapAtAFixedWidthOrTakeTheirTextsSize) {
    // A width of 0 means no wrapping: the label grows with its text and stays on one line.
    engine::Label* free = UiTools::createLabel("确定", {0, 0});
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->getFontName(), TypesDef::getfontName());
    EXPECT_FLOAT_EQ(free->getFontSize(), 30);
    EXPECT_EQ(free->getColor(), engine::Color3B::white());
    EXPECT_EQ(free->getLines().size(), 1u);

    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "确定退出游戏吗";
    // The text is 70 characters long. At size 30 a line of 200 units holds only a handful of them,
    // so more than 3 lines is a loose bound that does not hang on exact font metrics. The height
    // of 999 is passed on purpose to show that it is ignored.
    engine::Label* fixed = UiTools::createLabel(text, {200, 999});
    ASSERT_NE(fixed, nullptr);
    EXPECT_FLOAT_EQ(fixed->getContentSize().width, 200);
    EXPECT_GT(fixed->getLines().size(), 3u);
    EXPECT_EQ(fixed->getHorizontalAlignment(), engine::TextHAlignment::Center);
    EXPECT_EQ(fixed->getDimensions().height, 0);  // free height: the text decides
}
