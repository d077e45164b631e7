#include "run/BloodStar.h"

#include "engine/Sprite.h"
#include "frame/MyLog.h"

BloodStar* BloodStar::create() {
    return engine::createAutoreleased<BloodStar>();
}

bool BloodStar::init() {
    if (!Node::init()) return false;
    m_starNum = 0;
    return true;
}

void BloodStar::updateStar(int n) {
    MyLog("in BloodStar::updateStar");
    const int wanted = n > 0 ? n : 0;
    // Only the stars at the end of the row change: a hit takes the last ones, a revival
    // adds the missing ones, so a huge blood is laid out once rather than on every hit.
    while (m_starNum > wanted)
        removeChildByTag(m_starNum--, true);
    while (m_starNum < wanted)
        addStar(++m_starNum);
}

void BloodStar::addStar(int i) {
    auto* star = engine::Sprite::create("GameInterface/LifeStar.png");
    star->setPosition(static_cast<float>(i - 1) * star->getContentSize().width, 0);
    addChild(star, 0, i);
}
