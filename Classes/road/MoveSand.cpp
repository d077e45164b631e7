#include "road/MoveSand.h"

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "run/ClassPerson.h"

MoveSand::MoveSand(int kind, int lane, const engine::Vec2& start)
    : ClassFences(kind, lane, start) {}

MoveSand* MoveSand::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveSand>(kind, lane, start);
}

void MoveSand::initData() {
    m_speed = 200;
    m_damage = 0;
}

void MoveSand::showImage() {
    m_sprite = engine::Sprite::create("SandMonster/Sand1.png");
    if (!m_sprite) return;
    m_sprite->runAction(engine::RepeatForever::create(
        Actions::FrameAnimation("SandMonster/Sand%d.png", 2, 0.1f, false)));
    setMainPicture(m_sprite);
}

void MoveSand::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void MoveSand::checkHit(float) {
    if (!isHitPerson()) return;
    unschedule(&ClassPig::checkHit);
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson())
        person->attackByMonster(Em_AttackSand);
    moveSelf();
}
