/*
 * Builds a message box in the running scene and closes it on a click. init lays out the frame,
 * message and buttons, then adds the dimming layer and the box to the scene. A click travels from
 * a SelfDefBtn through its call-back to onBtnClick, which stores the caption, runs the box's own
 * call-back and removes the box. That removal leads to onExit, where the call-back and the dimming
 * layer are let go.
 */
#include "editor/MsgTip.h"

#include "editor/EditorTools.h"
#include "editor/LayerBg.h"
#include "editor/SelfDefBtn.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "frame/MakeBlack.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"

namespace {

constexpr float kBtnCentreY = 75;
constexpr float kBtnHeight = 50;

}  // namespace

MsgTip* MsgTip::create(const std::string& msg, int btnNum, const std::string& firstText,
                       const std::string& secondText) {
    return engine::createAutoreleased<MsgTip>(msg, btnNum, firstText, secondText);
}

bool MsgTip::init(const std::string& msg, int btnNum, const std::string& firstText,
                  const std::string& secondText) {
    MyLog("in MsgTip::init");
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) {
        engine::log("MsgTip: no running scene to show \"%s\" in", msg.c_str());
        return false;
    }
    if (!ModalLayer::init()) return false;
    // The end of a touch goes to the first pressed button in tag order.
    setEndDelivery(EndDelivery::FirstClaimer);
    setContentSize({kWidth, kHeight});
    LayerBgObj frame;
    frame.size = {kWidth, kHeight};
    frame.bgColor = {88, 141, 167, 255};
    frame.lineColor = {88, 131, 167, 255};
    frame.lineWidth = 5;
    frame.isDrawLine = true;
    LayerBg* bg = LayerBg::create(frame);
    if (!bg) return false;
    addChild(bg);

    setMsg(msg);
    setBtn(btnNum, firstText, secondText);

    m_makeBlack = MakeBlack::create();
    if (m_makeBlack) {
        m_makeBlack->setPosition(0, 0);
        // Added before the box so that the box stands above it. The scene owns the layer, but the
        // box keeps a reference too, as onExit has to remove it.
        scene->addChild(m_makeBlack.get());
    }
    engine::Size win = engine::Director::getInstance().getWinSize();
    // The position is the box's bottom-left corner: in a 960 x 640 window it is (230, 170).
    setPosition((win.width - kWidth) / 2, (win.height - kHeight) / 2);
    scene->addChild(this);
    MyLog("in MsgTip::init end");
    return true;
}

void MsgTip::setMsg(const std::string& msg) {
    m_msg = msg;
    LayerBgObj obj;
    // The message ground is 437.5 wide and starts at x 31.25, which leaves 31.25 on the right as
    // well.
    obj.size = {kWidth * 14 * 0.0625f, 100};
    obj.bgColor = {22, 85, 27, 255};
    obj.lineColor = {22, 95, 27, 255};
    obj.isDrawLine = true;
    LayerBg* inner = LayerBg::create(obj);
    if (!inner) return;
    inner->setPosition(kWidth * 0.0625f, 150);
    addChild(inner);
    engine::Label* label = UiTools::createLabel(msg, {kWidth - 20, 0});
    if (!label) return;
    label->setPosition(obj.size.width / 2, obj.size.height / 2);
    inner->addChild(label);
}

// Makes one hidden button centred on centreX and registers its inner control button for touches;
// setBtn decides afterwards which ones show.
SelfDefBtn* MsgTip::makeBtn(const std::string& text, float width, float centreX, int tag) {
    SelfBtnObj obj;
    obj.text = text;
    obj.layerBgObj.size = {width, kBtnHeight};
    SelfDefBtn* btn = SelfDefBtn::create(obj);
    if (!btn) return nullptr;
    // Turns the centre into the bottom-left corner a SelfDefBtn is placed by: width 150 at centre
    // 125 gives x 50, and y is 50.
    btn->setPosition(centreX - width / 2, kBtnCentreY - kBtnHeight / 2);
    // The call-back holds the box by plain pointer. The box owns the button and the button holds
    // the call-back, so a retaining capture would close a circle.
    btn->setCallbackFun(
        engine::CallFuncN::create([this](engine::Node* node) { onBtnClick(node); }));
    btn->setVisible(false);
    addChild(btn, 0, tag);
    // In tag order: the box offers each touch to its buttons in this order.
    addModalPart(btn->getControlButton());
    return btn;
}

void MsgTip::setBtn(int btnNum, const std::string& firstText, const std::string& secondText) {
    // A box without a visible button could never be closed: any count but 2 shows one.
    if (btnNum != 1 && btnNum != 2) engine::log("MsgTip: %d buttons asked for, one shown", btnNum);
    // Holds the number shown, not the number asked for: 0 or 3 is stored as 1.
    m_btnNum = btnNum == 2 ? 2 : 1;
    const std::string first = firstText.empty() ? "确定" : firstText;
    const std::string second = secondText.empty() ? "取消" : secondText;
    // All three buttons are made whatever the count, so getBtn also returns hidden ones. The wide
    // button spans x 100 to 400, the pair 50 to 200 and 300 to 450.
    m_btns[kOneBtnTag] = makeBtn(first, 300, 250, kOneBtnTag);
    m_btns[kSureBtnTag] = makeBtn(first, 150, 125, kSureBtnTag);
    m_btns[kCancelBtnTag] = makeBtn(second, 150, 375, kCancelBtnTag);
    if (m_btnNum == 1 && m_btns[kOneBtnTag]) {
        m_btns[kOneBtnTag]->setVisible(true);
    } else if (m_btnNum == 2 && m_btns[kSureBtnTag] && m_btns[kCancelBtnTag]) {
        m_btns[kSureBtnTag]->setVisible(true);
        m_btns[kCancelBtnTag]->setVisible(true);
    }
}

// Gives null for a tag outside 0 to 2.
SelfDefBtn* MsgTip::getBtn(int tag) const {
    return tag >= 0 && tag < 3 ? m_btns[tag] : nullptr;
}

void MsgTip::setCallbackFun(engine::CallFuncN* callback) {
    m_callback = callback;
}

void MsgTip::onBtnClick(engine::Node* button) {
    MyLog("in MsgTip::onBtnClick");
    // The call-back may itself remove the box, and the removal below may drop the last reference;
    // this one keeps the members valid to the end.
    engine::RefPtr<MsgTip> keep(this);
    // Stored before the call-back runs, so that it can already read getResult().
    if (auto* btn = dynamic_cast<SelfDefBtn*>(button)) m_result = btn->getText();
    EditorTools::runCallback(m_callback.get(), this);
    removeFromParentAndCleanup(true);
    MyLog("in MsgTip::onBtnClick end");
}

// Runs for any removal from the stage, not just a click. Afterwards the box has neither call-back
// nor dimming layer.
void MsgTip::onExit() {
    ModalLayer::onExit();
    m_callback.reset();
    if (m_makeBlack) {
        m_makeBlack->removeFromParentAndCleanup(true);
        m_makeBlack.reset();
    }
}
