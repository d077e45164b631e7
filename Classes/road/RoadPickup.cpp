/*
 * Polls for a touch on a timer and hands the first one to the subclass's ateByPerson.
 */
#include "road/RoadPickup.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "road/RoadObjectTools.h"

RoadPickup::RoadPickup(int kind, int lane) : ClassPig(kind, lane) {}

void RoadPickup::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

bool RoadPickup::isHitPerson() {
    return RoadObjectTools::touchesPerson(this);
}

void RoadPickup::checkHit(float dt) {
    (void)dt;
    if (isHitPerson()) ateByPerson();
}

std::string RoadPickup::stateName() const {
    if (m_sprite && !m_sprite->isVisible()) return "eaten";
    return ClassPig::stateName();
}

void RoadPickup::leaveRoadEaten() {
    // Without this the next tick, 0.01 s later, would find the same touch and call ateByPerson
    // again.
    unschedule(&ClassPig::checkHit);
    RoadObjectTools::playEatEffect(this);
}
