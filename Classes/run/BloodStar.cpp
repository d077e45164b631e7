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
    removeAllChildren();
    m_starNum = n > 0 ? n : 0;
    for (int i = 1; i <= m_starNum; ++i) {
        auto* star = engine::Sprite::create("GameInterface/LifeStar.png");
        star->setPosition(static_cast<float>(i - 1) * star->getContentSize().width, 0);
        addChild(star, 0, i);
    }
}
