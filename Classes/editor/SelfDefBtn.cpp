/*
 * Stacks a coloured rectangle, an invisible control button and a caption, and turns the control's
 * events into colour changes and a call-back. init creates the three parts and connects the
 * events; a press goes to onBtnDown, and every way of ending it goes through onBtnOut. m_obj keeps
 * the resting and pressed colours for the button's whole life.
 */
#include "editor/SelfDefBtn.h"

#include "editor/EditorTools.h"
#include "engine/ControlButton.h"
#include "engine/InstantActions.h"
#include "engine/Label.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"

SelfDefBtn* SelfDefBtn::create(const SelfBtnObj& obj) {
    return engine::createAutoreleased<SelfDefBtn>(obj);
}

bool SelfDefBtn::init(const SelfBtnObj& obj) {
    MyLog("in SelfDefBtn::init");
    if (!Layer::init()) return false;
    m_obj = obj;
    const engine::Size size = m_obj.layerBgObj.size;
    setContentSize(size);

    m_bg = LayerBg::create(m_obj.layerBgObj);
    if (!m_bg) return false;
    m_bg->setPosition(0, 0);
    addChild(m_bg, 0, kBgTag);

    m_button = engine::ControlButton::create();
    if (!m_button) return false;
    // With the corner as anchor, the touch area covers the rectangle exactly: for 150 x 50 it runs
    // from (0, 0) to (150, 50).
    m_button->setAnchorPoint({0, 0});
    m_button->setPosition(0, 0);
    m_button->setPreferredSize(size);
    // The button is invisible: growing while pressed would only move the edge at which a
    // release counts as outside.
    m_button->setZoomOnTouchDown(false);
    m_button->addTargetWithActionForControlEvents(this, &SelfDefBtn::onBtnDown,
                                                  engine::Control::kEventTouchDown);
    // A cancelled touch is treated like a release outside; otherwise the button would stay in its
    // pressed colours.
    m_button->addTargetWithActionForControlEvents(
        this, &SelfDefBtn::onBtnOut,
        engine::Control::kEventTouchUpOutside | engine::Control::kEventTouchCancel);
    m_button->addTargetWithActionForControlEvents(this, &SelfDefBtn::onBtnUp,
                                                  engine::Control::kEventTouchUpInside);
    addChild(m_button, 0, kBtnTag);

    m_caption = UiTools::createLabel(m_obj.text, {0, 0});
    // The caption is required, because the event handlers use it without a null test.
    if (!m_caption) return false;
    m_caption->setPosition(size.width / 2, size.height / 2);
    m_caption->setColor(m_obj.textColor);
    addChild(m_caption, 0, kTextTag);
    MyLog("in SelfDefBtn::init end");
    return true;
}

void SelfDefBtn::setCallbackFun(engine::CallFuncN* callback) {
    m_callback = callback;
}

void SelfDefBtn::onBtnDown(engine::Node*) {
    m_bg->updateColor(m_obj.downBgColor);
    m_caption->setColor(m_obj.downTextColor);
}

void SelfDefBtn::onBtnOut(engine::Node*) {
    // The resting fill must come from m_obj: updateColor has overwritten the LayerBg's own copy
    // with the pressed colour.
    m_bg->updateColor(m_obj.layerBgObj.bgColor);
    m_caption->setColor(m_obj.textColor);
}

void SelfDefBtn::onBtnUp(engine::Node* sender) {
    MyLog("in SelfDefBtn::onBtnUp");
    // The call-back may close the panel this button sits on.
    engine::RefPtr<SelfDefBtn> keep(this);
    // Restores the colours first, so a button that survives the call-back is already at rest while
    // it runs.
    onBtnOut(sender);
    EditorTools::runCallback(m_callback.get(), this);
    MyLog("in SelfDefBtn::onBtnUp end");
}

// Once off the stage the button has no call-back; to be used again it needs a new setCallbackFun.
void SelfDefBtn::onExit() {
    Layer::onExit();
    m_callback.reset();
}
