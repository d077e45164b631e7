/*
 * Draws a button from a title label and one background per control state, and sizes itself around
 * them. The setters store texts, colours, sprites and sizes, then call needsLayout, which picks
 * the values for the current state, computes the size and places the parts. State changes in
 * Control reach the same method, so the look follows presses. The sprites' sizes are recorded
 * before layout stretches them, because a button with neither title nor preferred size takes the
 * normal background's own size. Pressing can also enlarge the whole node.
 */
#include "engine/ControlButton.h"

#include <algorithm>

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"

namespace engine {

namespace {

// Font of a title made by setTitleForState on a button that had no label yet.
const char* const kDefaultTitleFont = "Arial";
constexpr float kDefaultTitleFontSize = 30;
// How much larger a pressed button is drawn when zoom-on-touch-down is on.
constexpr float kZoomFactor = 1.1f;
// Z-orders of the parts: backgrounds behind the title.
constexpr int kBackgroundZ = -1;
constexpr int kTitleZ = 1;

}  // namespace

ControlButton::ControlButton() = default;
ControlButton::~ControlButton() = default;

ControlButton* ControlButton::create() {
    return createAutoreleased<ControlButton>();
}

ControlButton* ControlButton::create(Scale9Sprite* background) {
    return createAutoreleased<ControlButton>(static_cast<Label*>(nullptr), background);
}

ControlButton* ControlButton::create(Label* title, Scale9Sprite* background) {
    return createAutoreleased<ControlButton>(title, background);
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName,
                                     float fontSize) {
    Label* label = Label::create(title, fontName, fontSize);
    if (!label) return nullptr;
    return create(label, nullptr);
}

bool ControlButton::init() {
    return init(nullptr, nullptr);
}

bool ControlButton::init(Label* title, Scale9Sprite* background) {
    if (!Control::init()) return false;
    m_titleColors.fill(Color3B::white());
    m_titleColorSet[stateIndex(State::Normal)] = true;
    m_titleSet[stateIndex(State::Normal)] = true;
    if (title) {
        // The label's own colour becomes the normal title colour before setTitleLabel runs, since
        // that call lays the button out and would otherwise paint the label white.
        m_titleColors[stateIndex(State::Normal)] = title->getColor();
        setTitleLabel(title);
    }
    if (background) setBackgroundSpriteForState(background, State::Normal);
    needsLayout();
    return true;
}

// ---- per-state looks ---------------------------------------------------------------

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, State state) {
    std::size_t i = stateIndex(state);
    Scale9Sprite* old = m_backgrounds[i];
    if (old == sprite) return;
    // The slot is overwritten before the search, so the old sprite is found only if another state
    // still uses it; then it must stay a child.
    m_backgrounds[i] = sprite;
    if (old && std::find(m_backgrounds.begin(), m_backgrounds.end(), old) == m_backgrounds.end())
        removeChild(old, true);
    if (sprite) {
        if (sprite->getParent() != this) {
            // Read now, because needsLayout will stretch the sprite to the button's size and the
            // original size would be lost.
            m_backgroundSizes[i] = sprite->getContentSize();
            if (sprite->getParent()) sprite->removeFromParentAndCleanup(false);
            addChild(sprite, kBackgroundZ);
        } else {
            // Shared with another state: it keeps the size it had when first set.
            for (std::size_t j = 0; j < m_backgrounds.size(); ++j)
                if (j != i && m_backgrounds[j] == sprite)
                    m_backgroundSizes[i] = m_backgroundSizes[j];
        }
        sprite->ignoreAnchorPointForPosition(false);
        sprite->setAnchorPoint({0.5f, 0.5f});
    }
    needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const {
    return forState(m_backgrounds, {true, m_backgrounds[1] != nullptr, m_backgrounds[2] != nullptr},
                    state);
}

Scale9Sprite* ControlButton::getBackgroundSprite() const {
    return getBackgroundSpriteForState(getState());
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    std::size_t i = stateIndex(state);
    m_titles[i] = title;
    m_titleSet[i] = true;
    if (!m_titleLabel) {
        // The label starts with the normal title, which may still be empty when another state's
        // title is set first; needsLayout then puts in the text for the current state.
        Label* label = Label::create(m_titles[0], kDefaultTitleFont, kDefaultTitleFontSize);
        if (label) setTitleLabel(label);
    }
    needsLayout();
}

std::string ControlButton::getTitleForState(State state) const {
    return forState(m_titles, m_titleSet, state);
}

void ControlButton::setTitleColorForState(Color3B color, State state) {
    std::size_t i = stateIndex(state);
    m_titleColors[i] = color;
    m_titleColorSet[i] = true;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
    return forState(m_titleColors, m_titleColorSet, state);
}

void ControlButton::setTitleLabel(Label* label) {
    if (label == m_titleLabel) return;
    if (m_titleLabel) removeChild(m_titleLabel, true);
    m_titleLabel = label;
    if (label) {
        // A label brought in without a title of its own supplies the normal title.
        if (m_titles[stateIndex(State::Normal)].empty())
            m_titles[stateIndex(State::Normal)] = label->getString();
        if (label->getParent()) label->removeFromParentAndCleanup(false);
        label->ignoreAnchorPointForPosition(false);
        label->setAnchorPoint({0.5f, 0.5f});
        addChild(label, kTitleZ);
    }
    needsLayout();
}

// ---- size and feel -----------------------------------------------------------------

void ControlButton::setPreferredSize(const Size& size) {
    m_preferredSize = size;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    m_marginH = horizontal;
    m_marginV = vertical;
    needsLayout();
}

// A positive preferred width or height wins unless the title is larger: preferred 100x40 with a
// 130x30 title gives 130x40. A side left at zero follows the title, and margins are not added.
// Without a preferred size the margins count on both sides: an 80x30 title with margins 10 and 5
// gives 100x40. With no title either, the normal background's recorded size is used, or zero when
// there is none.
Size ControlButton::computeSize() const {
    Size title;
    if (m_titleLabel && !m_titleLabel->getString().empty()) title = m_titleLabel->getContentSize();
    if (m_preferredSize.width > 0 || m_preferredSize.height > 0) {
        float w = m_preferredSize.width > 0 ? m_preferredSize.width : title.width;
        float h = m_preferredSize.height > 0 ? m_preferredSize.height : title.height;
        return {std::max(w, title.width), std::max(h, title.height)};
    }
    if (title.width > 0 || title.height > 0)
        return {title.width + 2 * m_marginH, title.height + 2 * m_marginV};
    if (m_backgrounds[0]) return m_backgroundSizes[0];
    return {};
}

void ControlButton::needsLayout() {
    State state = getState();
    if (m_titleLabel) {
        const std::string& title = forState(m_titles, m_titleSet, state);
        if (m_titleLabel->getString() != title) m_titleLabel->setString(title);
        m_titleLabel->setColor(forState(m_titleColors, m_titleColorSet, state));
    }
    // Measured only after the title's text is set, because the label's width and height feed into
    // the button's size.
    Size size = computeSize();
    Node::setContentSize(size);
    Vec2 centre{size.width / 2, size.height / 2};
    Scale9Sprite* shown = getBackgroundSpriteForState(state);
    // Hidden backgrounds are sized and centred too. A sprite shared by two states comes up twice
    // here, with the same result both times.
    for (Scale9Sprite* background : m_backgrounds) {
        if (!background) continue;
        background->setVisible(background == shown);
        background->setContentSize(size);
        background->setPosition(centre);
    }
    if (m_titleLabel) m_titleLabel->setPosition(centre);
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    bool zoom = isHighlighted() && m_zoomOnTouchDown;
    // m_zoomed makes the zoom happen once per press: a second highlight call would otherwise save
    // 1.1 as the idle scale and grow the button to 1.21. Releasing puts back the saved scales
    // rather than dividing, so no rounding error builds up.
    if (zoom && !m_zoomed) {
        m_idleScaleX = getScaleX();
        m_idleScaleY = getScaleY();
        setScaleX(m_idleScaleX * kZoomFactor);
        setScaleY(m_idleScaleY * kZoomFactor);
        m_zoomed = true;
    } else if (!zoom && m_zoomed) {
        setScaleX(m_idleScaleX);
        setScaleY(m_idleScaleY);
        m_zoomed = false;
    }
}

void ControlButton::setEnabled(bool enabled) {
    // Must come first: Control::setEnabled clears the highlight flag directly, which would leave
    // the button at its zoomed scale.
    if (!enabled) setHighlighted(false);
    Control::setEnabled(enabled);
}

// ---- dump --------------------------------------------------------------------------

std::string ControlButton::getPictureName() const {
    return m_backgrounds[0] ? m_backgrounds[0]->getPictureName() : std::string();
}

std::string ControlButton::getDisplayText() const {
    return m_titleLabel ? m_titleLabel->getString() : std::string();
}

}  // namespace engine
