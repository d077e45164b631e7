/*
 * Gives the road pickup a fixed speed, a picture chosen by kind and a one-bone reward; the trip
 * down the lane comes from the base classes.
 */
#include "road/ClassProps.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "run/GameInterface.h"

ClassProps::ClassProps(int kind, int lane) : RoadPickup(kind, lane) {}

ClassProps* ClassProps::create(int kind, int lane) {
    return createRoadObject<ClassProps>(kind, lane);
}

void ClassProps::initData() {
    m_speed = 200;
}

void ClassProps::showImage() {
    MyLog("in ClassProps::showImage");
    m_sprite = engine::Sprite::create(UiTools::StringFormat("Props/Props%d.png", m_kind));
    setMainPicture(m_sprite);
    MyLog("in ClassProps::showImage end");
}

void ClassProps::ateByPerson() {
    MyLog("in ClassProps::ateByPerson");
    leaveRoadEaten();
    GameGlobal::playEffect("Music/eatgutou.wav");
    GameGlobal* global = GameGlobal::getInstance();
    global->m_runBones += 1;
    // The run's count rises even without a HUD; the player's bones are added through the HUD, so
    // that part is then skipped.
    if (GameInterface* hud = global->getGameInterface()) hud->addMoney(1);
    MyLog("in ClassProps::ateByPerson end");
}
