#include "road/MoveMud.h"

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "run/ClassPerson.h"

MoveMud::MoveMud(int kind, int lane, const engine::Vec2& start) : ClassFences(kind, lane, start) {}

MoveMud* MoveMud::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveMud>(kind, lane, start);
}

void MoveMud::initData() {
    m_speed = 200;
    m_damage = 0;
}

void MoveMud::showImage() {
    m_sprite = engine::Sprite::create("MudMonster/Mud1.png");
    if (!m_sprite) return;
    m_sprite->runAction(engine::RepeatForever::create(
        Actions::FrameAnimation("MudMonster/Mud%d.png", 2, 0.1f, false)));
    setMainPicture(m_sprite);
}

void MoveMud::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void MoveMud::checkHit(float) {
    if (!isHitPerson()) return;
    unschedule(&ClassPig::checkHit);
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson())
        person->attackByMonster(Em_AttackMud);
    moveSelf();
}
