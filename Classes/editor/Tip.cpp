/*
 * Shows a message over a framed rectangle and lets a timer take both away. init() makes the
 * rectangle first, since TipAction() runs its action on it, then adds the label and starts the
 * timer if a lifetime is given.
 */
#include "editor/Tip.h"

#include "editor/LayerBg.h"
#include "engine/CompositeActions.h"
#include "engine/Label.h"
#include "frame/Actions.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"

Tip* Tip::create(const std::string& msg, float lifetime) {
    return engine::createAutoreleased<Tip>(msg, lifetime);
}

bool Tip::init(const std::string& msg, float lifetime) {
    MyLog("in Tip::init");
    if (!Layer::init()) return false;
    setContentSize({kWidth, kHeight});
    LayerBgObj obj;
    obj.size = {kWidth, kHeight};
    obj.bgColor = {64, 64, 64, 255};
    obj.lineColor = {50, 50, 50, 255};
    obj.isDrawLine = true;
    m_bg = LayerBg::create(obj);
    if (!m_bg) return false;
    addChild(m_bg);
    setMsg(msg);
    TipAction();
    if (lifetime != 0) schedule(&Tip::moveTip, lifetime);
    MyLog("in Tip::init end");
    return true;
}

void Tip::setMsg(const std::string& msg) {
    m_msg = msg;
    engine::Label* label = UiTools::createLabel(msg, {kWidth - 40, 0});
    if (!label) return;
    // The label is a child of the notice, not of the rectangle, so the pulse leaves the text's
    // size alone.
    label->setPosition(kWidth / 2, kHeight / 2);
    addChild(label);
}

void Tip::TipAction() {
    m_bg->runAction(
        engine::RepeatForever::create(Actions::BigAndSmall(kPulseSeconds, kPulseScale)));
}

void Tip::moveTip(float) {
    MyLog("in Tip::moveTip");
    unschedule(&Tip::moveTip);
    // Nothing may touch members after this, as the parent's reference may have been the last.
    removeFromParentAndCleanup(true);
}
