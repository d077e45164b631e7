/*
 * Runs the cycle of a button that must refill before each use. init starts a timer whose ticks in
 * inRestore add up time and redraw the fill; when the time is reached the timer stops and the glow
 * appears. A press comes in through isTouch or click and ends in startImpact, which hides the
 * glow, restarts the timer and tells the runner to charge. m_isRestoring is the state both halves
 * share: while it is true a press has no effect beyond its sound.
 */
#include "run/SomeIcon.h"

#include <cstdlib>

#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "run/ClassPerson.h"
#include "run/GameInterface.h"

SomeIcon* SomeIcon::create() {
    return engine::createAutoreleased<SomeIcon>();
}

bool SomeIcon::init() {
    MyLog("in SomeIcon::init");
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    m_isRestoring = true;
    m_restoreElapsed = 0;
    int level = std::atoi(GameGlobal::getInstance()->getPropsById("1002").level.c_str());
    // Level 10 gives 20 s. atoi yields 0 for an empty or non-numeric text, which leaves the full
    // 30 s.
    m_restoreTime = kRestoreBase - static_cast<float>(level);

    m_readyEffect = engine::Sprite::create("GameInterface/CanImpactEffect1.png");
    // Set before anything is placed, since both the centre below and showBuffer work from this
    // size.
    setContentSize(m_readyEffect->getContentSize());
    engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    m_btnSprite = engine::Sprite::create("GameInterface/ImpactBtn.png");
    m_btnSprite->setPosition(centre);
    showBuffer(0);
    addChild(m_btnSprite);
    m_readyEffect->setPosition(centre);
    m_readyEffect->runAction(engine::RepeatForever::create(
        Actions::FrameAnimation("GameInterface/CanImpactEffect%d.png", 2, 0.1f, false)));
    m_readyEffect->setVisible(false);
    addChild(m_readyEffect);
    schedule(&SomeIcon::inRestore, kRestoreTick);
    return true;
}

void SomeIcon::showBuffer(float elapsed) {
    if (m_bufferSprite) m_bufferSprite->removeFromParent();
    m_bufferSprite = engine::Sprite::create("GameInterface/ImpactBuffer.png");
    engine::Size size = m_bufferSprite->getContentSize();
    // The last tick can overshoot the time, hence the cap at 1; a time of zero or less counts as
    // full and avoids the division. With 5 s of 20 s elapsed this is 0.25, and the rectangle below
    // starts at 0.75 of the height.
    float filled = m_restoreTime > 0 ? std::min(elapsed / m_restoreTime, 1.0f) : 1.0f;
    // Texture rows count from the top: the lower `filled` part of the picture shows.
    m_bufferSprite->setTextureRect(
        {0, (1 - filled) * size.height, size.width, size.height * filled});
    // Cropping makes the sprite shorter, so it is pinned by its bottom left corner, placed from
    // the uncropped size; the fill then grows upwards from a fixed edge.
    m_bufferSprite->setAnchorPoint({0, 0});
    engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    m_bufferSprite->setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
    // Over the button, under the glow.
    addChild(m_bufferSprite, 1);
}

void SomeIcon::inRestore(float dt) {
    m_restoreElapsed += dt;
    showBuffer(m_restoreElapsed);
    if (m_restoreElapsed >= m_restoreTime) {
        unschedule(&SomeIcon::inRestore);
        // Cleared here so the next refill starts from zero; the full picture drawn just above
        // stays until then.
        m_restoreElapsed = 0;
        m_isRestoring = false;
        m_readyEffect->setVisible(true);
    }
}

bool SomeIcon::isTouch(const engine::Vec2& point) {
    // The point goes from the parent's space through world space into this node's, where the
    // button's bounding box is measured; the node must have a parent.
    engine::Vec2 local = convertToNodeSpace(getParent()->convertToWorldSpace(point));
    if (!m_btnSprite->boundingBox().containsPoint(local)) return false;
    click();
    return true;
}

void SomeIcon::click() {
    GameGlobal::playEffect("Music/btn.wav");
    startImpact();
}

void SomeIcon::startImpact() {
    MyLog("in SomeIcon::startImpact");
    GameGlobal* global = GameGlobal::getInstance();
    GameInterface* hud = global->getGameInterface();
    ClassPerson* person = global->getPerson();
    // Without a HUD the game counts as not paused. Each refusal here returns before any state
    // changes, so a ready button stays ready.
    if (!person || (hud && hud->m_isPause)) return;
    if (person->m_isDizziness || person->m_isDahua || person->m_isAttacked) return;
    if (m_isRestoring) return;
    // Set before the charge begins, so another press is refused from this moment on.
    m_isRestoring = true;
    m_readyEffect->setVisible(false);
    schedule(&SomeIcon::inRestore, kRestoreTick);
    person->impact(true);
}

void SomeIcon::describeState(engine::NodeState& state) const {
    state.set("restoring", m_isRestoring);
    state.set("restoreTime", m_restoreTime);
    state.set("restoreElapsed", m_restoreElapsed);
    state.set("ready", !m_isRestoring);
}
