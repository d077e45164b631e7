/*
 * Gives the Spiders crossing its sand monster picture, mirrored when entering from the left, and a
 * MoveSand drop.
 */
#include "road/SandMonster.h"

#include "road/MoveSand.h"

SandMonster* SandMonster::create(bool side) {
    return createCreature<SandMonster>(side);
}

void SandMonster::showImage() {
    showLoopingPicture("SandMonster/1.png", "SandMonster/%d.png", 2, !m_side);
}

void SandMonster::doSomething() {
    dropAndWait<MoveSand>();
}
