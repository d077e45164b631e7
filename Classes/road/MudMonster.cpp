/*
 * Gives the Spiders crossing its mud monster picture, mirrored when entering from the right, and a
 * MoveMud drop.
 */
#include "road/MudMonster.h"

#include "road/MoveMud.h"

MudMonster* MudMonster::create(bool side) {
    return createCreature<MudMonster>(side);
}

void MudMonster::showImage() {
    showLoopingPicture("MudMonster/1.png", "MudMonster/%d.png", 2, m_side);
}

void MudMonster::doSomething() {
    dropAndWait<MoveMud>();
}
