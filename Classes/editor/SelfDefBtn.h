#pragma once
// SelfDefBtn: a text button drawn on a LayerBg, with no pictures: the layout editor's
// buttons and those of its panels and message box. Pressing it fills the rectangle with
// the pressed colour and tints the caption; releasing restores the resting colours, and a
// release inside also runs the close call-back with the button. The touches are taken by
// an invisible inner control button the size of the rectangle (priority 1, swallowing),
// so they arrive in the Director's input step; a modal panel hands them on through
// getControlButton(). Owned by its parent; it ignores its anchor point for position
// (its position is its bottom-left corner).
//
// Children by tag: kBgTag the LayerBg, kBtnTag the control button, kTextTag the caption.

#include <string>

#include "editor/LayerBg.h"
#include "engine/InstantActions.h"
#include "engine/Layer.h"
#include "engine/Ref.h"

namespace engine {
class ControlButton;
class Label;
}  // namespace engine

// The description of a text button; a plain value, copied.
struct SelfBtnObj {
    std::string text;                              // the caption
    engine::Color4B downBgColor{22, 85, 27, 255};  // fill while pressed
    engine::Color3B textColor{255, 255, 255};      // caption at rest
    engine::Color3B downTextColor{200, 0, 0};      // caption while pressed
    LayerBgObj layerBgObj{.isDrawLine = true};     // the rectangle; its size is the button's
};

class SelfDefBtn : public engine::Layer {
public:
    static constexpr int kBgTag = 0;
    static constexpr int kBtnTag = 1;
    static constexpr int kTextTag = 2;

    static SelfDefBtn* create(const SelfBtnObj& obj);
    bool init(const SelfBtnObj& obj);
    using engine::Layer::init;

    // The call-back run with this button on a release inside; retained while set,
    // released when the button leaves the stage.
    void setCallbackFun(engine::CallFuncN* callback);

    // The inner control button's events.
    void onBtnDown(engine::Node* sender);
    void onBtnOut(engine::Node* sender);
    void onBtnUp(engine::Node* sender);

    void onExit() override;

    const SelfBtnObj& getSelfBtnObj() const { return m_obj; }
    const std::string& getText() const { return m_obj.text; }
    LayerBg* getLayerBg() const { return m_bg; }
    engine::ControlButton* getControlButton() const { return m_button; }
    engine::Label* getCaption() const { return m_caption; }

private:
    SelfBtnObj m_obj;
    LayerBg* m_bg = nullptr;
    engine::ControlButton* m_button = nullptr;
    engine::Label* m_caption = nullptr;
    engine::RefPtr<engine::CallFuncN> m_callback;
};
