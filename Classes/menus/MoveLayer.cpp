/*
 * Scrolls the chapter strip under the finger and decides whether a touch was a tap or a drag.
 * init() sizes the band from its picture and puts a MoveNode inside it. A touch then passes
 * through began, moved and ended, which share m_beganPoint, m_lastPoint and m_isClick; only the
 * MoveNode's x changes, while the band stays where it is. When the finger lifts, nodeBackAction()
 * brings the content back if it was pulled too far.
 */
#include "menus/MoveLayer.h"

#include <cstdlib>

#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Sprite.h"
#include "frame/MyLog.h"
#include "menus/MoveNode.h"

MoveLayer* MoveLayer::create() {
    return engine::createAutoreleased<MoveLayer>();
}

bool MoveLayer::init() {
    if (!Layer::init()) return false;
    managerUI();
    showUI();
    // Ahead of the chapter buttons (priority 1, swallowing), and leaving them the touch.
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

void MoveLayer::managerUI() {
    ignoreAnchorPointForPosition(false);
}

void MoveLayer::showUI() {
    showBg();
    showSomething();
}

void MoveLayer::showBg() {
    const float width = engine::Director::getInstance().getWinSize().width;
    engine::Sprite* background = engine::Sprite::create("ChooseLayer/MoveLayerBg.png");
    const float height = background ? background->getContentSize().height : 0;
    // The size is set even without a picture; the band then has no height.
    setContentSize({width, height});
    if (!background) return;
    background->setPosition(width * 0.5f, height * 0.5f);
    addChild(background);
}

void MoveLayer::showSomething() {
    m_moveNode = MoveNode::create();
    if (!m_moveNode) return;
    m_moveNode->setPosition(0, 0);
    addChild(m_moveNode);
}

bool MoveLayer::isInside(const engine::Vec2& location) const {
    // boundingBox() is given in the parent's space, so the touch has to be converted to that space
    // before the two are compared.
    const engine::Vec2 point = getParent() ? getParent()->convertToNodeSpace(location) : location;
    return boundingBox().containsPoint(point);
}

bool MoveLayer::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 location = touch->getLocation();
    if (isInside(location)) {
        // Each touch that starts in the band counts as a tap until it moves; this also clears the
        // false left by an earlier drag.
        m_isClick = true;
        m_beganPoint = location;
        m_lastPoint = location;
    }
    return true;
}

void MoveLayer::onTouchMoved(engine::Touch* touch) {
    const engine::Vec2 location = touch->getLocation();
    if (!isInside(location) || !m_moveNode) return;
    m_isClick = false;
    // Adds just the step since the last event, which is why m_lastPoint has to be updated
    // afterwards; vertical movement is ignored.
    m_moveNode->setPositionX(m_moveNode->getPositionX() + (location.x - m_lastPoint.x));
    m_lastPoint = location;
}

void MoveLayer::onTouchEnded(engine::Touch* touch) {
    const engine::Vec2 location = touch->getLocation();
    if (!isInside(location) || !m_moveNode) return;
    // Even a tiny move has cleared m_isClick, so a shaky tap is restored here. A shift of 5.9
    // truncates to 5 and is a tap, 6 is a drag. Only the start and end points count, not the path
    // between them.
    if (std::abs(static_cast<int>(location.x - m_beganPoint.x)) <= kClickSlop) m_isClick = true;
    const float x = m_moveNode->getPositionX();
    if (x > 0 || x < minContentX()) nodeBackAction();
}

void MoveLayer::onTouchCancelled(engine::Touch*) {}

float MoveLayer::minContentX() const {
    // In a window 960 wide this gives -(1020 - 960) = -60.
    return -(kContentWidth - engine::Director::getInstance().getWinSize().width);
}

void MoveLayer::nodeBackAction() {
    MyLog("in MoveLayer::nodeBackAction");
    if (!m_moveNode) return;
    const float x = m_moveNode->getPositionX();
    float distance = 0;
    if (x > 0) {
        distance = -x;
    } else if (x < minContentX()) {
        distance = minContentX() - x;
    } else {
        return;
    }
    // Dividing by the speed keeps the pace equal for any distance: content at x = 30 moves by -30
    // in 0.03 seconds.
    m_moveNode->runAction(engine::MoveBy::create(std::abs(distance) / kBackSpeed, {distance, 0}));
}

void MoveLayer::describeState(engine::NodeState& state) const {
    state.set("isClick", m_isClick);
    state.set("contentX", m_moveNode ? m_moveNode->getPositionX() : 0.0f);
}
