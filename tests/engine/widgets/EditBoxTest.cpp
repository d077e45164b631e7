// EditBox: focus by tap (one box at a time), typed text through insertText and
// deleteBackward, password display that never shows the password, limits and
// modes.

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/EditBox.h"
#include "engine/Scale9Sprite.h"

using namespace engine;

namespace {

class EditBoxTest : public EngineFixture {
protected:
    // A 240 x 50 field as on the login form, its left edge at x 100, centred on
    // y.
    EditBox* makeField(Node* parent, float y) {
        // With the anchor at the middle of the left edge, the field spans x 100..340 and 25 above
        // and below y. Fields 100 apart therefore never overlap, and a tap at x 200 lands well
        // inside.
        auto* box = EditBox::create({240, 50}, Scale9Sprite::create("GameLogin/EditBg.png"));
        box->setAnchorPoint({0, 0.5f});
        box->setPosition(100, y);
        parent->addChild(box);
        return box;
    }
};

TEST_F(EditBoxTest, TapFocusesOneBoxAtATime) {
    auto* scene = runScene(Scene::create());
    EditBox* phone = makeField(scene, 500);
    EditBox* password = makeField(scene, 400);
    runFrames(1);
    // The focus is one static value shared by all boxes, so giving it to one box has to take it
    // from the other.
    EXPECT_EQ(EditBox::getFocused(), nullptr);

    tap({200, 500});
    EXPECT_EQ(EditBox::getFocused(), phone);
    EXPECT_TRUE(phone->insertText("13800138000"));
    tap({200, 400});
    EXPECT_EQ(EditBox::getFocused(), password);
    EXPECT_FALSE(phone->isFocused());
    // Goes through the focused box, as typed keys would; the phone's text below must stay as it
    // was.
    EditBox::getFocused()->insertText("secret");
    EXPECT_EQ(phone->getText(), "13800138000");
    EXPECT_EQ(password->getText(), "secret");

    tap({400, 300});  // elsewhere: the focus stays
    EXPECT_EQ(EditBox::getFocused(), password);
    password->removeFromParent();  // leaving the scene drops it
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    runFrames(1);  // and the box is gone without leaving a dangling focus
    EXPECT_EQ(EditBox::getFocused(), nullptr);
}

TEST_F(EditBoxTest, PasswordModeShowsOneDotPerCharacterNeverThePassword) {
    auto* scene = runScene(Scene::create());
    EditBox* box = makeField(scene, 500);
    box->setPlaceHolder("请输入密码");
    box->setInputFlag(EditBox::InputFlag::Password);
    EXPECT_EQ(box->getDisplayText(),
              "请输入密码");  // empty: the placeholder shows

    box->insertText("ab");
    box->insertText("猪1");  // characters, not bytes
    // Six bytes but four characters, since 猪 takes three bytes; the display has to show four dots.
    EXPECT_EQ(box->getText(), "ab猪1");
    EXPECT_EQ(box->getDisplayText(), "●●●●");
    // The box's own display text could be masked while a label inside still held the password, so
    // the children are looked at too.
    for (Node* child : box->getChildren())
        EXPECT_EQ(child->getDisplayText().find("ab"), std::string::npos);

    // Two deletions take off the 1 and then all three bytes of 猪; removing single bytes would
    // leave broken UTF-8.
    EXPECT_TRUE(box->deleteBackward());
    EXPECT_TRUE(box->deleteBackward());
    EXPECT_EQ(box->getText(), "ab");
    EXPECT_EQ(box->getDisplayText(), "●●");

    // Neither setter touches the stored text. Each redraws what is already there, so the plain
    // text comes back once the flag is gone.
    box->setPasswordChar("*");
    EXPECT_EQ(box->getDisplayText(), "**");
    box->setInputFlag(EditBox::InputFlag::None);
    EXPECT_EQ(box->getDisplayText(), "ab");
}

TEST_F(EditBoxTest, TypedTextIsFilteredByModeAndCutAtTheMaximumLength) {
    struct Case {
        const char* name;
        EditBox::InputMode mode;
        int maxLength;
        std::vector<std::string> typed;
        std::string expected;
    };
    // A maximum of 0 means no limit. In the decimal row the second point is dropped because the
    // text already has one, but its digit stays: 1.5 and then .2 give 1.52. In the
    // eleven-character row ten are already in, so only the first character of 012 fits. The
    // one-line row discards what follows the break instead of joining it on.
    const Case cases[] = {
        {"any text, line breaks kept", EditBox::InputMode::Any, 0, {"a\nb"}, "a\nb"},
        {"one line stops at the return", EditBox::InputMode::SingleLine, 0, {"ab\ncd"}, "ab"},
        {"digits only", EditBox::InputMode::Numeric, 0, {"1a2-3"}, "123"},
        {"phone keeps + and -", EditBox::InputMode::PhoneNumber, 0, {"+86 138-0x"}, "+86 138-0"},
        {"one decimal point", EditBox::InputMode::Decimal, 0, {"1.5", ".2"}, "1.52"},
        {"eleven characters at most",
         EditBox::InputMode::SingleLine,
         11,
         {"1380013800", "012"},
         "13800138000"},
        {"limit counts characters", EditBox::InputMode::SingleLine, 4, {"四个汉字多"}, "四个汉字"},
        {"control characters dropped", EditBox::InputMode::SingleLine, 0, {"a\tb\x7f"}, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scene = runScene(Scene::create());
        EditBox* box = makeField(scene, 500);
        // Mode and limit come before the typing because they filter text as it is inserted.
        box->setInputMode(c.mode);
        box->setMaxLength(c.maxLength);
        for (const std::string& text : c.typed)
            box->insertText(text);
        EXPECT_EQ(box->getText(), c.expected);
    }
}

TEST_F(EditBoxTest, InvalidUtf8IsRefusedWhole) {
    auto* scene = runScene(Scene::create());
    EditBox* box = makeField(scene, 500);
    box->insertText("ok");
    // The second text starts with a valid a, which must not slip in ahead of the cut sequence.
    for (const char* bad : {"\xff", "a\xe4\xb8", "\xc0\xaf", "\xed\xa0\x80"}) {
        EXPECT_FALSE(box->insertText(bad));
        EXPECT_EQ(box->getText(), "ok");
    }
    EXPECT_TRUE(box->deleteBackward());
    EXPECT_TRUE(box->deleteBackward());
    // Exactly two deletions empty the box, so the refused texts left no bytes behind.
    EXPECT_FALSE(box->deleteBackward());
}

TEST_F(EditBoxTest, DelegateHearsEditingAndReturnEndsIt) {
    struct Recorder : EditBoxDelegate {
        std::vector<std::string> calls;
        void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
        void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
        void editBoxTextChanged(EditBox*, const std::string& t) override {
            calls.push_back("text " + t);
        }
        void editBoxReturn(EditBox*) override { calls.push_back("return"); }
    } recorder;
    auto* scene = runScene(Scene::create());
    EditBox* box = makeField(scene, 500);
    box->setDelegate(&recorder);
    tap({200, 500});
    // The return is not stored: the text change is reported first, then the return, and the loss
    // of focus comes last.
    box->insertText("hi\n");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin", "text hi", "return", "end"}));
    EXPECT_EQ(EditBox::getFocused(), nullptr);
}

TEST_F(EditBoxTest, DisabledBoxTakesNeitherFocusNorText) {
    auto* scene = runScene(Scene::create());
    EditBox* box = makeField(scene, 500);
    box->setEnabled(false);
    tap({200, 500});
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    // Called directly, without any focus, so the refusal comes from insertText itself.
    EXPECT_FALSE(box->insertText("x"));
    EXPECT_EQ(box->getPictureName(), "GameLogin/EditBg.png");
}

TEST_F(EditBoxTest, TabMovesTheFocusThroughTheShownBoxesAndWrapsRound) {
    auto* scene = runScene(Scene::create());
    EditBox* phone = makeField(scene, 600);
    EditBox* hidden = makeField(scene, 500);
    EditBox* password = makeField(scene, 400);
    EditBox* disabled = makeField(scene, 300);
    hidden->setVisible(false);
    disabled->setEnabled(false);
    // Hidden and disabled boxes are passed over, so the round is phone, password, phone. These
    // boxes were added from top to bottom, so both orders agree here.
    EXPECT_EQ(EditBox::focusNext(), phone) << "nothing focused: the first";
    EXPECT_EQ(EditBox::focusNext(), password);
    EXPECT_EQ(EditBox::focusNext(), phone) << "round again";
    EXPECT_EQ(EditBox::focusNext(true), password) << "Shift+Tab goes back";
    EXPECT_FALSE(phone->isFocused());
}

TEST_F(EditBoxTest, APasteIntoAOneLineBoxTakesItsFirstLineAndKeepsTheFocus) {
    auto* scene = runScene(Scene::create());
    EditBox* box = makeField(scene, 500);
    box->setFocused(true);
    // Unlike a return typed through insertText, the line break in a paste does not end the
    // editing; the rest is simply dropped.
    EXPECT_TRUE(box->paste("138 0013\r\n8000"));
    EXPECT_EQ(box->getText(), "138 0013");
    EXPECT_TRUE(box->isFocused());
    box->setInputMode(EditBox::InputMode::Numeric);
    EXPECT_TRUE(box->paste("99x"));
    // The new mode filters only what is added: the blank already in the text stays, while the x is
    // left out.
    EXPECT_EQ(box->getText(), "138 001399");
}

TEST_F(EditBoxTest, TheInputMethodsCompositionShowsAfterTheTextUntilCommitted) {
    auto* scene = runScene(Scene::create());
    EditBox* box = makeField(scene, 500);
    box->setPlaceHolder("请输入昵称");
    box->setFocused(true);
    box->insertText("小");
    box->setCompositionText("zhu");
    EXPECT_EQ(box->getText(), "小");
    EXPECT_EQ(box->getDisplayText(), "小") << "the dump shows the text alone";
    // Joins the texts of the visible children with a bar after each, so searching for 小zhu|
    // matches only where a child's text ends there. Hidden children are skipped because they may
    // hold text that nobody sees.
    auto shown = [&] {
        std::string all;
        for (Node* child : box->getChildren())
            if (child->isVisible()) all += child->getDisplayText() + "|";
        return all;
    };
    EXPECT_NE(shown().find("小zhu|"), std::string::npos) << shown();
    // Committing replaces the composition: zhu is cleared and only the inserted character joins
    // the text.
    box->insertText("猪");  // the input method commits
    EXPECT_EQ(box->getCompositionText(), "");
    EXPECT_EQ(box->getText(), "小猪");
    box->setCompositionText("mi");
    box->setFocused(false);
    EXPECT_EQ(box->getCompositionText(), "") << "losing the focus drops it";

    box->setText("");
    box->setInputFlag(EditBox::InputFlag::Password);
    box->setFocused(true);
    box->setCompositionText("abc");
    EXPECT_EQ(shown().find("abc"), std::string::npos) << "a password's never shows";
}

TEST_F(EditBoxTest, TheEndOfALongTextAndTheCaretStayInsideTheBox) {
    auto* scene = runScene(Scene::create());
    EditBox* box = makeField(scene, 500);
    Node* caret = nullptr;
    // The caret has no accessor used here; it is recognised as the child whose text is a single
    // bar.
    for (Node* child : box->getChildren())
        if (child->getDisplayText() == "|") caret = child;
    ASSERT_NE(caret, nullptr);
    EXPECT_FALSE(caret->isVisible()) << "no caret without the focus";
    box->setFocused(true);
    EXPECT_TRUE(caret->isVisible());
    // Meant to be far wider than the field, so the text has to shift left to keep its end in view.
    box->insertText(std::string(60, 'W'));
    const Rect caretBox = caret->boundingBox();
    // The caret's bounds are in the box's own space, so they are compared with the width 240 and
    // not with the box's place in the scene. The half unit allows for rounding.
    EXPECT_LE(caretBox.getMaxX(), 240 - EditBox::kTextPadding + 0.5f);
    EXPECT_GT(caretBox.getMinX(), 200.0f) << "at the right end";
}

}  // namespace
