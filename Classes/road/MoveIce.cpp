#include "road/MoveIce.h"

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "run/ClassPerson.h"

MoveIce::MoveIce(int kind, int lane, const engine::Vec2& start) : ClassFences(kind, lane, start) {}

MoveIce* MoveIce::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveIce>(kind, lane, start);
}

void MoveIce::initData() {
    m_speed = 200;
    m_damage = 0;
}

void MoveIce::showImage() {
    m_sprite = engine::Sprite::create("Bird/Ice.png");
    if (!m_sprite) return;
    setMainPicture(m_sprite);
}

void MoveIce::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void MoveIce::checkHit(float) {
    if (!isHitPerson()) return;
    unschedule(&ClassPig::checkHit);
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson())
        person->attackByMonster(Em_AttackIce);
    moveSelf();
}
