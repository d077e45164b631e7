/*
 * Shows a modal message box with a scrolling text and one or two buttons, and reports the pressed
 * button through a callback. create stores the description and runs init, which refuses a second
 * box, builds the parts, adds the dimming layer and, unless the caller does it, puts the box on
 * the running scene. A click stores the button's tag, runs the callback while the box is still
 * alive, then removes the box. Leaving the stage, by a click or otherwise, drops the callback and
 * the dimming layer.
 */
#include "frame/MsgBox.h"

#include <new>

#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "frame/MakeBlack.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"

namespace {

// Text view geometry: the container is this high and the view shows its top 120
// units.
constexpr float kTextContainerHeight = 500;
constexpr float kTextViewHeight = 120;
// Taken off the box width once; as the view is centred, 25 units stay free on each side.
constexpr float kTextMargin = 50;
const engine::Color3B kTextColor{255, 102, 1};

}  // namespace

bool MsgBox::isShown() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    // The tag is looked up among the scene's direct children, so a box its caller has not added
    // yet does not count as shown.
    return scene && scene->getChildByTag(kTag) != nullptr;
}

MsgBoxObj MsgBox::withText(const std::string& msg, int btnNum) {
    MsgBoxObj obj;
    obj.msg = msg;
    obj.btnNum = btnNum;
    return obj;
}

MsgBox* MsgBox::ask(const MsgBoxObj& obj, std::function<void(engine::Node*)> answer) {
    MsgBox* box = create(obj, false);
    // The box is already on the scene when the callback is attached. If it was refused, null is
    // returned and answer is not called.
    if (box) box->setCallbackFun(engine::CallFuncN::create(std::move(answer)));
    return box;
}

MsgBox* MsgBox::create(const MsgBoxObj& obj, bool addedByCaller) {
    MsgBox* box = new (std::nothrow) MsgBox();
    if (!box) return nullptr;
    // Must precede init, which reads the pictures, text and button count from m_obj.
    box->m_obj = obj;
    if (!box->init(addedByCaller)) {
        delete box;
        return nullptr;
    }
    // The pool gives up the creator's reference later. A box added by init is then held by the
    // scene; with addedByCaller the caller has to add or retain it before that.
    box->autorelease();
    return box;
}

MsgBox::~MsgBox() {
    // A box that its caller never put on the stage still takes its dimming layer
    // along.
    if (m_makeBlack) m_makeBlack->removeFromParentAndCleanup(true);
}

bool MsgBox::init(bool addedByCaller) {
    MyLog("in MsgBox::init");
    if (!ModalLayer::init()) return false;
    if (isShown()) {
        // Callers expect the refusal (a notice meeting a question already open) and each
        // has its way on; nothing for the player's console.
        engine::logDebug("MsgBox: a message box is already shown; \"%s\" refused",
                         m_obj.msg.c_str());
        return false;
    }
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    // A missing scene is accepted when the caller adds the box; it then gets no dimming layer.
    if (!addedByCaller && !scene) {
        engine::log("MsgBox: no running scene to show \"%s\" in", m_obj.msg.c_str());
        return false;
    }

    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    engine::Sprite* background = engine::Sprite::create(m_obj.bgPath);
    if (!background) return false;
    engine::Size size = background->getContentSize();
    // The box takes the size of its picture. This has to come before setMsg and setBtn, which
    // place their parts by fractions of the content size.
    setContentSize(size);
    background->setPosition(size.width / 2, size.height / 2);
    addChild(background);

    setMsg(m_obj.msg);
    setBtn(m_obj.btnNum);
    // Touches are offered in this order, and a touch's end reaches the first claimer only.
    for (engine::TouchDelegate* part : std::initializer_list<engine::TouchDelegate*>{
             m_oneBtn, m_sureBtn, m_cancelBtn, m_textView})
        addModalPart(part);
    setEndDelivery(EndDelivery::FirstClaimer);
    // Growing from 0 to full size works about the middle of the box because of the centred anchor
    // point set above.
    setScale(0);
    runAction(engine::ScaleTo::create(kPopUpSeconds, 1));

    // The dimming layer is a child of the scene, not of the box, so the box's scaling leaves it
    // alone. In return it does not go away with the box and has to be removed separately.
    if (m_obj.isMakeBlack != 0 && scene) {
        m_makeBlack = MakeBlack::create();
        if (m_makeBlack) {
            m_makeBlack->setPosition(0, 0);
            scene->addChild(m_makeBlack.get());
        }
    }

    // isShown recognises a box by this tag, so it is set before the box enters the scene and must
    // not be changed while the box is up.
    setTag(kTag);
    engine::Size win = engine::Director::getInstance().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    if (!addedByCaller) scene->addChild(this, kZOrder);
    MyLog("in MsgBox::init end");
    return true;
}

void MsgBox::setMsg(const std::string& msg) {
    MyLog("in MsgBox::setMsg");
    engine::Size size = getContentSize();
    float width = size.width - kTextMargin;
    engine::Layer* container = engine::Layer::create();
    container->setContentSize({width, kTextContainerHeight});

    // The width is fixed and the height of 0 leaves it to the text. Anchored by its top-left
    // corner at y 500, the label starts at the container's top edge and grows downwards.
    engine::Label* label = UiTools::createLabel(msg, {width, 0});
    label->setAnchorPoint({0, 1});
    label->setPosition(0, kTextContainerHeight);
    label->setColor(kTextColor);
    container->addChild(label);

    m_textView = engine::ScrollView::create({width, kTextViewHeight}, container);
    m_textView->setDirection(engine::ScrollView::Direction::Vertical);
    m_textView->ignoreAnchorPointForPosition(false);
    m_textView->setAnchorPoint({0.5f, 0.5f});
    m_textView->setPosition(size.width / 2, size.height * 2 / 3);
    // The offset is 120 - 500 = -380: the container is pushed down until its top 120 units, where
    // the text begins, fill the view.
    m_textView->setContentOffset({0, kTextViewHeight - kTextContainerHeight}, false);
    addChild(m_textView);
    MyLog("in MsgBox::setMsg end");
}

engine::ControlButton* MsgBox::makeButton(const std::string& normalPath,
                                          const std::string& pressPath,
                                          const engine::Vec2& position, int tag) {
    engine::Scale9Sprite* normal = engine::Scale9Sprite::create(normalPath);
    engine::ControlButton* button = engine::ControlButton::create(normal);
    button->setBackgroundSpriteForState(engine::Scale9Sprite::create(pressPath),
                                        engine::Control::State::Highlighted);
    button->setPreferredSize(normal->getContentSize());
    button->setZoomOnTouchDown(false);
    button->addTargetWithActionForControlEvents(this, &MsgBox::onBtnClick,
                                                engine::Control::kEventTouchUpInside);
    button->setPosition(position);
    button->setTag(tag);
    // Each button starts hidden; setBtn reveals those that the box needs.
    button->setVisible(false);
    addChild(button);
    return button;
}

void MsgBox::setBtn(int btnNum) {
    MyLog("in MsgBox::setBtn");
    engine::Size size = getContentSize();
    float y = size.height / 5;
    m_oneBtn = makeButton(m_obj.oneBtnNormalPath, m_obj.oneBtnPressPath, {size.width * 0.5f, y},
                          kOneBtnTag);
    m_sureBtn = makeButton(m_obj.sureBtnNormalPath, m_obj.sureBtnPressPath, {size.width * 0.25f, y},
                           kSureBtnTag);
    m_cancelBtn = makeButton(m_obj.cancelBtnNormalPath, m_obj.cancelBtnPressPath,
                             {size.width * 0.75f, y}, kCancelBtnTag);
    // Any other number leaves all three buttons hidden, and the box then has to be removed by
    // code.
    if (btnNum == 1) {
        m_oneBtn->setVisible(true);
    } else if (btnNum == 2) {
        m_sureBtn->setVisible(true);
        m_cancelBtn->setVisible(true);
    }
    MyLog("in MsgBox::setBtn end");
}

void MsgBox::setCallbackFun(engine::CallFuncN* callback) {
    m_callback = callback;
}

void MsgBox::onBtnClick(engine::Node* button) {
    MyLog("in MsgBox::onBtnClick");
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    // The removal below may drop the last reference while the button's touch
    // handler is still on the stack; the pool lets the box go at the end of the
    // frame instead.
    retain();
    setVisible(false);
    // Stored before the callback runs, so that the callback can read the answer from the box it is
    // handed. A null button gives -1.
    m_result = button ? button->getTag() : -1;
    if (m_callback) {
        // The local reference keeps the action alive if the callback itself takes the box off the
        // stage, because onExit resets m_callback. The action is stepped by hand to run at once,
        // inside this click. While the box is still in the running scene, a new box requested by
        // the callback is refused.
        engine::RefPtr<engine::CallFuncN> callback = m_callback;
        callback->startWithTarget(this);
        callback->update(1);
        callback->stop();
    }
    removeFromParentAndCleanup(true);
    autorelease();
    MyLog("in MsgBox::onBtnClick end");
}

void MsgBox::onExit() {
    MyLog("in MsgBox::onExit");
    ModalLayer::onExit();
    // Releases whatever the answer function has captured. A box put back on the stage after this
    // needs a new callback.
    m_callback.reset();
    if (m_makeBlack) {
        m_makeBlack->removeFromParentAndCleanup(true);
        m_makeBlack.reset();
    }
    MyLog("in MsgBox::onExit end");
}
