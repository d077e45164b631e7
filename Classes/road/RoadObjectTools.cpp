/*
 * Holds the touch test and the eat effect that road objects share. Both work on the object passed
 * in and look up the runner and the layer through GameGlobal on each call, so nothing is stored
 * here.
 */
#include "road/RoadObjectTools.h"

#include "engine/CompositeActions.h"
#include "engine/InstantActions.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "road/ClassPig.h"
#include "run/ClassPerson.h"
#include "run/GameScene.h"

bool RoadObjectTools::touchesPerson(const ClassPig* object) {
    const ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (!person || !person->m_isAlive) return false;
    if (object->m_roadNum != person->roadNum) return false;
    return object->boundingBox().intersectsRect(person->boundingBox());
}

void RoadObjectTools::playEatEffect(ClassPig* object) {
    if (object->m_sprite) object->m_sprite->setVisible(false);
    object->pauseMove(0);
    engine::Sprite* effect = engine::Sprite::create("Props/EatPropsEffect1.png");
    effect->setPosition(object->getContentSize().width * 0.5f,
                        object->getContentSize().height * 0.5f);
    object->addChild(effect);
    // The sequence runs on the effect, since the object's own trip has just been frozen. After 3 x
    // 0.1 = 0.3 s its callback calls moveSelf through a pointer that it does not retain.
    effect->runAction(engine::Sequence::create(
        Actions::FrameAnimation("Props/EatPropsEffect%d.png", 3, 0.1f, false),
        engine::CallFunc::create([object] { object->moveSelf(); })));
}

engine::Node* RoadObjectTools::gameLayer() {
    return GameGlobal::getInstance()->getGameLayer();
}
