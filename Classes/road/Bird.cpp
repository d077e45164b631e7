/*
 * Adds an ice block to the creature flight of Spiders. showImage hangs the ice on the bird as a
 * child, doSomething stops the flight and drops it, and overDown swaps it for a MoveIce on the
 * road. The drop lane and point come from the base class's m_doRoadNum and m_doPos.
 */
#include "road/Bird.h"

#include "engine/CompositeActions.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "road/MoveIce.h"

Bird* Bird::create(bool side) {
    return createCreature<Bird>(side);
}

bool Bird::init(bool side) {
    return initAt(side, kFlyHeight);
}

void Bird::showImage() {
    bool fromLeft = !m_side;
    showLoopingPicture("Bird/1.png", "Bird/%d.png", 4, fromLeft);
    m_iceSprite = engine::Sprite::create("Bird/Ice1.png");
    if (!m_iceSprite) return;
    m_iceSprite->setFlipX(fromLeft);
    // Relative to the bird's centre, where its picture is.
    engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    m_iceSprite->setPosition(centre + engine::Vec2(fromLeft ? 30.0f : -30.0f, -30.0f));
    addChild(m_iceSprite);
}

void Bird::doSomething() {
    pauseMove(0);
    if (m_iceSprite) {
        if (engine::Texture* ice = engine::TextureCache::getInstance().addImage("Bird/Ice2.png"))
            m_iceSprite->setTexture(ice);
        // The fall is relative to the bird: the ice goes from 30 to 157 units below its centre.
        m_iceSprite->runAction(
            engine::Sequence::create(engine::MoveBy::create(kIceFallSeconds, {0, -kIceFall}),
                                     engine::CallFunc::create([this] { overDown(); })));
    } else {
        // Without an ice picture there is no fall to wait for, but the ice on the road still
        // starts.
        overDown();
    }
    scheduleOnce(&Spiders::resumeMove, kStopSeconds);
}

void Bird::overDown() {
    if (m_iceSprite) m_iceSprite->setVisible(false);
    MoveIce::create(0, m_doRoadNum, m_doPos);
}
