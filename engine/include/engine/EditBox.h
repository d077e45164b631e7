#pragma once
// EditBox: a one-line text field of a given size on a Scale9Sprite background (normal,
// highlighted and disabled backgrounds as for ControlButton). A tap (touch up inside)
// gives it the focus; at most one box has the focus (EditBox::getFocused()). Typed text
// reaches the focused box through insertText() and deleteBackward(), which the front ends
// call: the desktop forwards SDL text input and the Backspace key while a box has the
// focus (the front end starts and stops its text input by watching getFocused() once a
// frame), the automation script's "text STRING" calls insertText on the focused box.
// Text is UTF-8; lengths count characters, not bytes.
//
// The box shows its text (left-aligned, clipped to the box; a text wider than the box is
// shifted left so its end stays in view) or, while the text is empty, its placeholder.
// In password mode it shows one dot per character; getText() gives the real text,
// getDisplayText() (the dump) only what is shown: never the password itself. The focused
// box shows a caret after its text, and after it the text an input method is composing
// (setCompositionText: Chinese typed as pinyin, say), which is not part of the text until
// the input method commits it through insertText. Tab moves the focus on through the
// boxes of the running scene (focusNext); paste() takes clipboard text.
//
// Owned by its parent; registers with the TouchDispatcher at priority 1 while running
// (it is a ControlButton); input arrives in the Director's input step. Leaving the
// running scene drops the focus.

#include <string>

#include "engine/ControlButton.h"

namespace engine {

class EditBox;

// Told about editing; not owned by the box.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
    virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {
        (void)box, (void)text;
    }
    // Return was typed in a one-line box (the box then gives up the focus).
    virtual void editBoxReturn(EditBox* box) { (void)box; }
};

class EditBox : public ControlButton {
public:
    EditBox();
    // What may be typed. SingleLine (the default) and Any take any text (Any keeps line
    // breaks); Numeric and PhoneNumber digits only (PhoneNumber also + - space); Decimal
    // digits and one '.'; EmailAddress and Url any text without spaces or line breaks.
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    // How text is shown and changed: Password shows dots; the caps flags upper-case the
    // first letter of each word / sentence, or every letter (ASCII letters only).
    enum class InputFlag {
        None,
        Password,
        Sensitive,
        InitialCapsWord,
        InitialCapsSentence,
        InitialCapsAllCharacters
    };

    // Inner space between the box's left edge and its text (design units).
    static constexpr float kTextPadding = 6.0f;

    // A box of `size` (design units); pressed and disabled backgrounds are optional.
    static EditBox* create(const Size& size, Scale9Sprite* normalBackground,
                           Scale9Sprite* pressedBackground = nullptr,
                           Scale9Sprite* disabledBackground = nullptr);
    bool init(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground,
              Scale9Sprite* disabledBackground);
    using ControlButton::init;
    ~EditBox() override;

    // ---- text ---------------------------------------------------------------------
    // Sets the text as it is (cut to the maximum length); no input-mode filtering.
    void setText(const std::string& utf8);
    const std::string& getText() const { return m_text; }
    void setPlaceHolder(const std::string& utf8);
    const std::string& getPlaceHolder() const { return m_placeHolder; }
    // Maximum length in characters; 0 or less: no limit (the default).
    void setMaxLength(int characters);
    int getMaxLength() const { return m_maxLength; }

    // ---- looks --------------------------------------------------------------------
    void setFont(const std::string& fontName, int fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(int fontSize);
    const std::string& getFontName() const { return m_fontName; }
    int getFontSize() const { return m_fontSize; }
    void setFontColor(Color3B color);
    Color3B getFontColor() const { return m_fontColor; }
    void setPlaceholderFont(const std::string& fontName, int fontSize);
    void setPlaceholderFontColor(Color3B color);
    Color3B getPlaceholderFontColor() const { return m_placeholderColor; }
    // The dot shown per character in password mode (default "●").
    void setPasswordChar(const std::string& utf8);

    // ---- input --------------------------------------------------------------------
    void setInputMode(InputMode mode) { m_inputMode = mode; }
    InputMode getInputMode() const { return m_inputMode; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return m_inputFlag; }
    bool isPasswordMode() const { return m_inputFlag == InputFlag::Password; }
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    // ---- focus --------------------------------------------------------------------
    // The box that has the focus, or null.
    static EditBox* getFocused();
    // Takes the focus (the previous box loses it) or gives it up.
    void setFocused(bool focused);
    bool isFocused() const { return getFocused() == this; }
    // Appends typed text at the end, filtered by the input mode and cut at the maximum
    // length. Text that is not valid UTF-8 is refused whole (logged); returns whether
    // anything was added. A line break in a one-line box ends editing instead.
    bool insertText(const std::string& utf8);
    // Removes the last character; false when the text was empty.
    bool deleteBackward();
    // Clipboard text: a one-line box takes it up to its first line break (so a paste never
    // ends editing), then as insertText. Returns whether anything was added.
    bool paste(const std::string& utf8);
    // The input method's text in the making, shown after the caret (never in password
    // mode); "" when none. Cleared by insertText and when the box loses the focus.
    void setCompositionText(const std::string& utf8);
    const std::string& getCompositionText() const { return m_composition; }
    // Gives the focus to the next (or previous) visible, enabled box of the running scene,
    // in the order the scene draws them, wrapping round; with no box focused, the first
    // (last). Returns the box that has the focus afterwards, or null.
    static EditBox* focusNext(bool backwards = false);

    // What the box shows: the text (dots in password mode) or the placeholder.
    std::string getDisplayText() const override;
    std::string getPictureName() const override;

    void setEnabled(bool enabled) override;
    // Hiding or disabling the focused box drops its focus.
    void setVisible(bool visible) override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    void needsLayout() override;

private:
    void refreshLabels();
    void rebuildLabels();
    // Places the labels and the caret: the end of a long text stays in view.
    void layoutText();
    std::string shownText() const;
    std::string filterForMode(const std::string& utf8, bool& sawReturn) const;
    std::string applyCaps(const std::string& added) const;
    void textChanged();

    std::string m_text;
    std::string m_placeHolder;
    std::string m_fontName;
    int m_fontSize = 20;
    std::string m_placeholderFontName;
    int m_placeholderFontSize = 20;
    Color3B m_fontColor = Color3B::white();
    Color3B m_placeholderColor{100, 100, 100};
    std::string m_passwordChar = "\u25CF";
    int m_maxLength = 0;
    InputMode m_inputMode = InputMode::SingleLine;
    InputFlag m_inputFlag = InputFlag::None;
    EditBoxDelegate* m_delegate = nullptr;
    std::string m_composition;
    Label* m_textLabel = nullptr;
    Label* m_placeholderLabel = nullptr;
    Label* m_caretLabel = nullptr;
    Size m_boxSize;
};

}  // namespace engine
