#pragma once
// ControlButton: a push button made of a Scale9Sprite background and a title Label per
// state (normal, highlighted, disabled). While a claimed touch is down inside it the
// button is highlighted and, unless zoom-on-touch-down is off, drawn 1.1 times larger.
// Events (touch down, touch up inside/outside, drags) come from Control. Buttons are nodes
// owned by their parent; they register with the TouchDispatcher at priority 1 while in
// the running scene and react in the Director's input step.
//
// Size: with a preferred size (design units) the button is at least that big and grows
// to fit its title; without one it is the title plus margins, or the normal background's
// own size when it has no title. The anchor point starts at the centre; backgrounds and
// title are centred in the button. A button with neither background nor title (an
// "empty" button) is an invisible touch area of its preferred size.
//
//   auto* ok = ControlButton::create(Scale9Sprite::create("MsgBox/Sure1.png"));
//   ok->setBackgroundSpriteForState(Scale9Sprite::create("MsgBox/Sure2.png"),
//                                   Control::State::Highlighted);
//   ok->setPreferredSize({120, 48});
//   ok->setZoomOnTouchDown(false);
//   ok->addTargetWithActionForControlEvents([](Node* b) { ... }, Control::kEventTouchUpInside);

#include <array>
#include <string>

#include "engine/Control.h"

namespace engine {

class Label;
class Scale9Sprite;

class ControlButton : public Control {
public:
    ControlButton();
    // An empty button (no background, no title).
    static ControlButton* create();
    static ControlButton* create(Scale9Sprite* background);
    static ControlButton* create(Label* title, Scale9Sprite* background);
    // A button with a text title in the given font (no background).
    static ControlButton* create(const std::string& title, const std::string& fontName,
                                 float fontSize);
    bool init() override;
    bool init(Label* title, Scale9Sprite* background);
    ~ControlButton() override;

    // ---- per-state looks ----------------------------------------------------------
    // The background shown in a state; a state without its own uses the normal one.
    // The button retains the sprite (it becomes a child). Null removes the state's own.
    void setBackgroundSpriteForState(Scale9Sprite* sprite, State state);
    Scale9Sprite* getBackgroundSpriteForState(State state) const;
    // The background shown now.
    Scale9Sprite* getBackgroundSprite() const;
    // Title text and colour per state; a state without its own uses the normal one.
    void setTitleForState(const std::string& title, State state);
    std::string getTitleForState(State state) const;
    void setTitleColorForState(Color3B color, State state);
    Color3B getTitleColorForState(State state) const;
    // The label that shows the title (a child; may be null for an empty button).
    void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return m_titleLabel; }

    // ---- size and feel ------------------------------------------------------------
    // Preferred size in design units; (0, 0) means none.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }
    // Horizontal and vertical space between title and edge when the size comes from the
    // title (design units).
    void setMargins(float horizontal, float vertical);
    // Default true: grow to 1.1 times the button's own scale while pressed.
    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }

    // The normal background's picture (file or frame name) and the title, for the dump.
    std::string getPictureName() const override;
    std::string getDisplayText() const override;

    void setHighlighted(bool highlighted) override;
    void setEnabled(bool enabled) override;

protected:
    void needsLayout() override;
    // The size the button takes from preferred size, title and background.
    Size computeSize() const;

private:
    static std::size_t stateIndex(State state) { return static_cast<std::size_t>(state); }
    template <typename T>
    const T& forState(const std::array<T, 3>& values, const std::array<bool, 3>& set,
                      State state) const {
        std::size_t i = stateIndex(state);
        return set[i] ? values[i] : values[0];
    }

    std::array<Scale9Sprite*, 3> m_backgrounds{};
    std::array<Size, 3> m_backgroundSizes{};  // each background's own size when set
    std::array<std::string, 3> m_titles{};
    std::array<bool, 3> m_titleSet{};
    std::array<Color3B, 3> m_titleColors{};
    std::array<bool, 3> m_titleColorSet{};
    Label* m_titleLabel = nullptr;
    Size m_preferredSize;
    float m_marginH = 12;
    float m_marginV = 6;
    bool m_zoomOnTouchDown = true;
    bool m_zoomed = false;
    float m_idleScaleX = 1;
    float m_idleScaleY = 1;
};

}  // namespace engine
