/*
 * Keeps a UTF-8 text edited at its end and shows it through labels for text, placeholder and caret
 * over a button's background. Typed and pasted text passes through insertText, which checks it,
 * filters it for the input mode, applies capitals and cuts it to the maximum length before
 * textChanged updates the labels and tells the delegate. The boxes share g_focused, so at most one
 * has the focus; disabling, hiding or leaving the scene gives it up. Changes to the text go
 * through refreshLabels, which reaches layoutText by way of needsLayout.
 */
#include "engine/EditBox.h"

#include <algorithm>
#include <vector>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Text.h"

namespace engine {

namespace {

// The one box that receives typed text. Cleared when that box loses the focus, leaves
// the running scene or is destroyed, so it never dangles.
EditBox* g_focused = nullptr;

const char* const kDefaultFont = "Arial";

// Characters of a UTF-8 text; a byte that starts no valid sequence counts as one.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += std::max<std::size_t>(1, utf8SequenceLength(text, i));
    return count;
}

// The first `characters` characters of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < text.size() && count < characters; ++count)
        i += std::max<std::size_t>(1, utf8SequenceLength(text, i));
    return text.substr(0, i);
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}
// Works on single bytes of UTF-8 because the bytes of longer sequences are all 0x80 or above and
// so never fall between 'a' and 'z'.
char toAsciiUpper(char c) {
    return isAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

EditBox::EditBox() = default;

EditBox::~EditBox() {
    if (g_focused == this) g_focused = nullptr;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalBackground,
                         Scale9Sprite* pressedBackground, Scale9Sprite* disabledBackground) {
    return createAutoreleased<EditBox>(size, normalBackground, pressedBackground,
                                       disabledBackground);
}

bool EditBox::init(const Size& size, Scale9Sprite* normalBackground,
                   Scale9Sprite* pressedBackground, Scale9Sprite* disabledBackground) {
    m_boxSize = size;
    m_fontName = kDefaultFont;
    m_placeholderFontName = kDefaultFont;
    if (!ControlButton::init(nullptr, normalBackground)) return false;
    if (pressedBackground) setBackgroundSpriteForState(pressedBackground, State::Highlighted);
    if (disabledBackground) setBackgroundSpriteForState(disabledBackground, State::Disabled);
    setZoomOnTouchDown(false);
    setPreferredSize(size);
    rebuildLabels();
    // Focus on tap is an ordinary handler, so removing the targets for kEventTouchUpInside from
    // the box also stops taps from focusing it.
    addTargetWithActionForControlEvents([this](Node*) { setFocused(true); }, kEventTouchUpInside);
    return true;
}

// ---- text --------------------------------------------------------------------------

void EditBox::setText(const std::string& utf8) {
    // Text set by code is cut to the maximum length but skips the mode filter and the capitals,
    // and the delegate is not told.
    std::string text =
        m_maxLength > 0 ? firstCharacters(utf8, static_cast<std::size_t>(m_maxLength)) : utf8;
    if (text == m_text) return;
    m_text = std::move(text);
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& utf8) {
    m_placeHolder = utf8;
    refreshLabels();
}

void EditBox::setMaxLength(int characters) {
    m_maxLength = characters;
}

// ---- looks -------------------------------------------------------------------------

void EditBox::setFont(const std::string& fontName, int fontSize) {
    m_fontName = fontName;
    m_fontSize = fontSize;
    m_placeholderFontName = fontName;
    m_placeholderFontSize = fontSize;
    rebuildLabels();
}

void EditBox::setFontName(const std::string& fontName) {
    setFont(fontName, m_fontSize);
}

void EditBox::setFontSize(int fontSize) {
    setFont(m_fontName, fontSize);
}

void EditBox::setFontColor(Color3B color) {
    m_fontColor = color;
    if (m_textLabel) m_textLabel->setColor(color);
    if (m_caretLabel) m_caretLabel->setColor(color);
}

void EditBox::setPlaceholderFont(const std::string& fontName, int fontSize) {
    m_placeholderFontName = fontName;
    m_placeholderFontSize = fontSize;
    rebuildLabels();
}

void EditBox::setPlaceholderFontColor(Color3B color) {
    m_placeholderColor = color;
    if (m_placeholderLabel) m_placeholderLabel->setColor(color);
}

void EditBox::setPasswordChar(const std::string& utf8) {
    if (utf8.empty() || !isValidUtf8(utf8)) {
        log("EditBox: password character must be non-empty UTF-8; kept the previous one");
        return;
    }
    m_passwordChar = utf8;
    refreshLabels();
}

void EditBox::setInputFlag(InputFlag flag) {
    m_inputFlag = flag;
    refreshLabels();
}

void EditBox::rebuildLabels() {
    // Labels are made again rather than restyled so a font change always takes effect.
    for (Label** slot : {&m_textLabel, &m_placeholderLabel, &m_caretLabel}) {
        if (*slot) removeChild(*slot, true);
        *slot = nullptr;
    }
    m_textLabel = Label::create("", m_fontName, static_cast<float>(m_fontSize));
    m_placeholderLabel =
        Label::create("", m_placeholderFontName, static_cast<float>(m_placeholderFontSize));
    m_caretLabel = Label::create("|", m_fontName, static_cast<float>(m_fontSize));
    if (m_textLabel) {
        m_textLabel->setColor(m_fontColor);
        addChild(m_textLabel, 1);
    }
    if (m_placeholderLabel) {
        m_placeholderLabel->setColor(m_placeholderColor);
        addChild(m_placeholderLabel, 1);
    }
    if (m_caretLabel) {
        m_caretLabel->setColor(m_fontColor);
        addChild(m_caretLabel, 1);
    }
    refreshLabels();
}

std::string EditBox::shownText() const {
    if (!isPasswordMode()) return m_text;
    std::string dots;
    // One password character per character of the text, not per byte: "aé" is three bytes but
    // shows two.
    for (std::size_t i = characterCount(m_text); i > 0; --i)
        dots += m_passwordChar;
    return dots;
}

void EditBox::refreshLabels() {
    // A composition in the making shows after the text; a password's never does.
    const bool composing = isFocused() && !isPasswordMode() && !m_composition.empty();
    if (m_textLabel) {
        std::string shown = shownText() + (composing ? m_composition : "");
        if (m_textLabel->getString() != shown) m_textLabel->setString(shown);
        m_textLabel->setVisible(!m_text.empty() || composing);
    }
    if (m_placeholderLabel) {
        if (m_placeholderLabel->getString() != m_placeHolder)
            m_placeholderLabel->setString(m_placeHolder);
        m_placeholderLabel->setVisible(m_text.empty() && !composing);
    }
    if (m_caretLabel) m_caretLabel->setVisible(isFocused());
    needsLayout();
}

void EditBox::needsLayout() {
    // The base class sets the content size that layoutText reads, so it goes first.
    ControlButton::needsLayout();
    layoutText();
}

void EditBox::layoutText() {
    const Size& size = getContentSize();
    const bool showsText = m_textLabel && m_textLabel->isVisible();
    const float textWidth = showsText ? m_textLabel->getContentSize().width : 0;
    const float caretWidth = m_caretLabel ? m_caretLabel->getContentSize().width : 0;
    const float room = size.width - 2 * kTextPadding;
    // Text too long for the box slides left until the caret fits. With a width of 200, a padding
    // of 10, text 190 wide and a caret 4 wide, room is 180 and shift 14: the text starts at -4 and
    // the caret at 186, ending at 190, just inside the right padding. Short text gives a shift of
    // 0.
    const float shift = std::max(0.0f, textWidth + caretWidth - room);
    for (Label* label : {m_textLabel, m_placeholderLabel, m_caretLabel}) {
        if (!label) continue;
        label->ignoreAnchorPointForPosition(false);
        label->setAnchorPoint({0, 0.5f});
    }
    if (m_textLabel) m_textLabel->setPosition(kTextPadding - shift, size.height / 2);
    if (m_placeholderLabel) m_placeholderLabel->setPosition(kTextPadding, size.height / 2);
    if (m_caretLabel) m_caretLabel->setPosition(kTextPadding - shift + textWidth, size.height / 2);
}

// ---- input -------------------------------------------------------------------------

std::string EditBox::filterForMode(const std::string& utf8, bool& sawReturn) const {
    std::string kept;
    bool hasPoint = m_text.find('.') != std::string::npos;
    for (std::size_t i = 0; i < utf8.size();) {
        // Needs valid UTF-8, which insertText has checked; a length of zero would never advance i.
        std::size_t n = utf8SequenceLength(utf8, i);
        std::string ch = utf8.substr(i, n);
        i += n;
        // A longer sequence is represented by a zero byte, which fails the digit and punctuation
        // tests below: Numeric, PhoneNumber and Decimal drop it, the other modes keep ch.
        char c = n == 1 ? ch[0] : '\0';
        bool lineBreak = c == '\n' || c == '\r';
        // Outside Any, a line break means return and ends the input: "12\n34" in Numeric keeps
        // "12" and drops the rest.
        if (lineBreak && m_inputMode != InputMode::Any) {
            sawReturn = true;
            break;
        }
        if (n == 1 && !lineBreak && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F))
            continue;  // control characters are never text
        // Only Any gets this far with a carriage return; dropping it turns "\r\n" into "\n".
        if (c == '\r') continue;
        switch (m_inputMode) {
            case InputMode::Numeric:
                if (!isAsciiDigit(c)) continue;
                break;
            case InputMode::PhoneNumber:
                if (!isAsciiDigit(c) && c != '+' && c != '-' && c != ' ') continue;
                break;
            case InputMode::Decimal:
                // hasPoint covers both the stored text and what was kept so far. With "1.5" in the
                // box, typing ".2" adds only "2", because the second point falls through to the
                // digit test.
                if (c == '.' && !hasPoint) {
                    hasPoint = true;
                    break;
                }
                if (!isAsciiDigit(c)) continue;
                break;
            case InputMode::EmailAddress:
            case InputMode::Url:
                if (c == ' ') continue;
                break;
            case InputMode::Any:
            case InputMode::SingleLine:
                break;
        }
        kept += ch;
    }
    return kept;
}

std::string EditBox::applyCaps(const std::string& added) const {
    if (m_inputFlag != InputFlag::InitialCapsWord &&
        m_inputFlag != InputFlag::InitialCapsSentence &&
        m_inputFlag != InputFlag::InitialCapsAllCharacters)
        return added;
    std::string out = added;
    // What came before decides whether the next letter starts a word or a sentence.
    std::string before = m_text;
    // before grows with each byte written, so letters inside the added text are judged too. For
    // InitialCapsSentence, "Hi." followed by " you there" gives " You there": the y comes after a
    // space preceded by a full stop, the t after a space preceded by "You". A stop with no space
    // after it starts no sentence.
    for (char& c : out) {
        bool capital = m_inputFlag == InputFlag::InitialCapsAllCharacters;
        if (!capital) {
            std::size_t end = before.find_last_not_of(' ');
            bool afterSpace = before.empty() || before.back() == ' ';
            if (m_inputFlag == InputFlag::InitialCapsWord)
                capital = afterSpace;
            else
                capital = end == std::string::npos ||
                          (afterSpace &&
                           (before[end] == '.' || before[end] == '!' || before[end] == '?'));
        }
        if (capital) c = toAsciiUpper(c);
        before += c;
    }
    return out;
}

bool EditBox::insertText(const std::string& utf8) {
    if (!isValidUtf8(utf8)) {
        log("EditBox: typed text of %zu bytes is not valid UTF-8; ignored", utf8.size());
        return false;
    }
    if (!isEnabled()) return false;
    bool sawReturn = false;
    std::string added = applyCaps(filterForMode(utf8, sawReturn));
    if (m_maxLength > 0) {
        // have can exceed the maximum if the limit was lowered later; room is then 0 instead of an
        // unsigned wrap-around. With a maximum of 10 and 8 characters present, two more are taken.
        std::size_t have = characterCount(m_text);
        std::size_t room = have < static_cast<std::size_t>(m_maxLength)
                               ? static_cast<std::size_t>(m_maxLength) - have
                               : 0;
        added = firstCharacters(added, room);
    }
    bool changed = !added.empty();
    RefPtr<EditBox> keep(this);  // a delegate may remove the box
    m_composition.clear();       // the input method committed what it was composing
    if (changed) {
        m_text += added;
        textChanged();
    } else {
        refreshLabels();
    }
    // The text change is reported first, then the return, then the end of editing. A lone line
    // break outside Any ends editing but returns false, since no text was added.
    if (sawReturn) {
        if (m_delegate) m_delegate->editBoxReturn(this);
        setFocused(false);
    }
    return changed;
}

bool EditBox::deleteBackward() {
    if (m_text.empty()) return false;
    // The last character is the valid sequence that ends the text; without one, the last
    // byte goes on its own.
    std::size_t cut = m_text.size() - 1;
    // A UTF-8 character has at most four bytes, so the search starts four back, or at 0 in a
    // shorter text. Only a sequence reaching exactly to the end counts: in "aé", start 0 has
    // length 1 with three bytes left, start 1 has length 2 with two left, so cut is 1.
    for (std::size_t start = m_text.size() > 4 ? m_text.size() - 4 : 0; start < m_text.size();
         ++start) {
        if (utf8SequenceLength(m_text, start) == m_text.size() - start) {
            cut = start;
            break;
        }
    }
    m_text.erase(cut);
    RefPtr<EditBox> keep(this);  // a delegate may remove the box
    textChanged();
    return true;
}

bool EditBox::paste(const std::string& utf8) {
    if (m_inputMode == InputMode::Any) return insertText(utf8);
    // Keeping only the part before the first line break means a paste cannot count as return and
    // end the editing.
    return insertText(utf8.substr(0, utf8.find_first_of("\r\n")));
}

void EditBox::setCompositionText(const std::string& utf8) {
    if (!isValidUtf8(utf8) || utf8 == m_composition) return;
    m_composition = utf8;
    refreshLabels();
}

void EditBox::textChanged() {
    refreshLabels();
    if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
}

// ---- focus -------------------------------------------------------------------------

EditBox* EditBox::getFocused() {
    return g_focused;
}

void EditBox::setFocused(bool focused) {
    if (focused) {
        if (g_focused == this || !isEnabled() || !isVisible()) return;
        if (EditBox* previous = g_focused) previous->setFocused(false);
        g_focused = this;
        refreshLabels();
        if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
    } else {
        if (g_focused != this) return;
        // Cleared before the delegate is called, so a nested setFocused(false) from there returns
        // at once and the end is not reported twice.
        g_focused = nullptr;
        m_composition.clear();
        refreshLabels();
        if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
    }
}

namespace {

// The boxes that can take the focus, in the order the scene draws them.
void collectFocusable(Node* node, std::vector<EditBox*>& boxes) {
    if (!node->isVisible()) return;
    if (auto* box = dynamic_cast<EditBox*>(node)) {
        if (box->isEnabled()) boxes.push_back(box);
        return;
    }
    for (Node* child : node->getChildren())
        collectFocusable(child, boxes);
}

}  // namespace

EditBox* EditBox::focusNext(bool backwards) {
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene) return g_focused;
    std::vector<EditBox*> boxes;
    collectFocusable(scene, boxes);
    if (boxes.empty()) return g_focused;
    if (backwards) std::reverse(boxes.begin(), boxes.end());
    auto at = std::find(boxes.begin(), boxes.end(), g_focused);
    // With no focus, or at the end of the list, the choice wraps to the front. For A, B, C with C
    // focused, A is next; backwards the list is C, B, A, and from A it goes to C.
    EditBox* next = (at == boxes.end() || at + 1 == boxes.end()) ? boxes.front() : *(at + 1);
    next->setFocused(true);
    return g_focused;
}

std::string EditBox::getDisplayText() const {
    // Passwords come out masked here too, and text still being composed is left out.
    return m_text.empty() ? m_placeHolder : shownText();
}

std::string EditBox::getPictureName() const {
    return ControlButton::getPictureName();
}

void EditBox::setEnabled(bool enabled) {
    if (!enabled) setFocused(false);
    ControlButton::setEnabled(enabled);
}

void EditBox::setVisible(bool visible) {
    if (!visible) setFocused(false);
    ControlButton::setVisible(visible);
}

void EditBox::onExit() {
    // Done before the base class so the delegate hears the end of editing before the box's own
    // exit runs.
    setFocused(false);
    ControlButton::onExit();
}

void EditBox::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    // Long text must not spill over the box.
    const Size& size = getContentSize();
    // The clip is in world coordinates, so the box's rectangle goes through its own transform and
    // then the parent's. The early return above comes before the push, which keeps pushClip and
    // popClip paired.
    renderer.pushClip(nodeToParentTransform()
                          .then(parentToWorld)
                          .applyToRect(Rect(0, 0, size.width, size.height)));
    ControlButton::visit(renderer, parentToWorld);
    renderer.popClip();
}

}  // namespace engine
