/*
 * Sets up a pickup from two pictures, an animated main one and a still stone over it. The timer in
 * RoadPickup calls ateByPerson on a touch, which starts the eat effect and then launches a
 * FlyStone.
 */
#include "road/MoveDownStone.h"

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/MyLog.h"
#include "road/FlyStone.h"

MoveDownStone::MoveDownStone(int kind, int lane) : RoadPickup(kind, lane) {}

MoveDownStone* MoveDownStone::create(int kind, int lane) {
    return createRoadObject<MoveDownStone>(kind, lane);
}

void MoveDownStone::initData() {
    m_speed = 200;
    m_frames = 2;
}

void MoveDownStone::showImage() {
    MyLog("in MoveDownStone::showImage");
    m_sprite = engine::Sprite::create("MoveDownStone/e1.png");
    m_sprite->runAction(engine::RepeatForever::create(
        Actions::FrameAnimation("MoveDownStone/e%d.png", m_frames, 0.1f, false)));
    setMainPicture(m_sprite);
    m_stone = engine::Sprite::create("MoveDownStone/stone.png");
    m_stone->setPosition(m_sprite->getPosition());
    addChild(m_stone);
    MyLog("in MoveDownStone::showImage end");
}

void MoveDownStone::ateByPerson() {
    MyLog("in MoveDownStone::ateByPerson");
    leaveRoadEaten();
    // The eat effect has frozen the trip but not yet removed the object, so getPosition still
    // gives the pickup point.
    FlyStone::create(getPosition());
    MyLog("in MoveDownStone::ateByPerson end");
}
