/*
 * Lets an effect node clean up after itself through a two-step action sequence, so the caller
 * needs no timer.
 */
#include "frame/ParticleTools.h"

#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "frame/MyLog.h"

void ParticleTools::RemoveSelf(engine::Node* node, float delay) {
    MyLog("in ParticleTools::RemoveSelf");
    if (!node) return;
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::RemoveSelf::create()));
    MyLog("in ParticleTools::RemoveSelf end");
}
