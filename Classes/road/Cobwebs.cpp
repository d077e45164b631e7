#include "road/Cobwebs.h"

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "run/ClassPerson.h"

Cobwebs::Cobwebs(int kind, int lane, const engine::Vec2& start) : ClassFences(kind, lane, start) {}

Cobwebs* Cobwebs::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<Cobwebs>(kind, lane, start);
}

void Cobwebs::initData() {
    m_speed = 200;
    m_damage = 0;
}

void Cobwebs::showImage() {
    m_sprite = engine::Sprite::create("Spider/Cobwebs.png");
    if (!m_sprite) return;
    setMainPicture(m_sprite);
}

void Cobwebs::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void Cobwebs::checkHit(float) {
    if (!isHitPerson()) return;
    unschedule(&ClassPig::checkHit);
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson())
        person->attackByMonster(Em_AttackCobwebs);
    moveSelf();
}
