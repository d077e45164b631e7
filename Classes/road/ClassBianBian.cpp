#include "road/ClassBianBian.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "run/ClassPerson.h"

ClassBianBian::ClassBianBian(int kind, int lane, const engine::Vec2& start)
    : ClassFences(kind, lane, start) {}

ClassBianBian* ClassBianBian::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<ClassBianBian>(kind, lane, start);
}

void ClassBianBian::initData() {
    m_speed = 200;
}

void ClassBianBian::showImage() {
    m_sprite = engine::Sprite::create("SomeRes/bianbian.png");
    setMainPicture(m_sprite);
}

void ClassBianBian::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

// Stays armed: the runner removes the droppings when they take effect, and ignores them
// while charging, dizzy or skidding, so they simply try again on the next tick.
void ClassBianBian::checkHit(float dt) {
    (void)dt;
    if (!isHitPerson()) return;
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->hitByBianBian(this);
}
