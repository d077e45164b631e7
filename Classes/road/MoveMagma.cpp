#include "road/MoveMagma.h"

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "run/ClassPerson.h"

MoveMagma::MoveMagma(int kind, int lane, const engine::Vec2& start)
    : ClassFences(kind, lane, start) {}

MoveMagma* MoveMagma::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveMagma>(kind, lane, start);
}

void MoveMagma::initData() {
    m_speed = 200;
    m_damage = 0;
}

void MoveMagma::showImage() {
    m_sprite = engine::Sprite::create("Volcano/MagmaMove.png");
    if (!m_sprite) return;
    setMainPicture(m_sprite);
}

void MoveMagma::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void MoveMagma::checkHit(float) {
    if (!isHitPerson()) return;
    unschedule(&ClassPig::checkHit);
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson())
        person->attackByMonster(Em_AttackMagma);
    moveSelf();
}
