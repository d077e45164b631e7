/*
 * Lets a placed obstacle open the award screen on contact instead of hurting the runner. checkHit
 * replaces the base reaction, so hitByPig is not called from it, and it stops the test before the
 * award so that a chest opens once.
 */
#include "road/MoveChest.h"

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/MyLog.h"
#include "levelend/ChestUI.h"
#include "road/RoadObjectTools.h"

MoveChest::MoveChest(int kind, int lane, const engine::Vec2& start)
    : ClassFences(kind, lane, start) {}

MoveChest* MoveChest::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveChest>(kind, lane, start);
}

void MoveChest::initData() {
    m_speed = 200;
}

void MoveChest::showImage() {
    m_frames = 2;
    m_sprite = engine::Sprite::create("SomeRes/chest1.png");
    m_sprite->runAction(engine::RepeatForever::create(
        Actions::FrameAnimation("SomeRes/chest%d.png", m_frames, 0.1f, false)));
    setMainPicture(m_sprite);
}

void MoveChest::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void MoveChest::checkHit(float dt) {
    (void)dt;
    if (!isHitPerson()) return;
    MyLog("in MoveChest::checkHit");
    unschedule(&ClassPig::checkHit);
    openChestAward();
    // The award's result is ignored, so the chest leaves even when the screen could not be built.
    moveSelf();
    MyLog("in MoveChest::checkHit end");
}

bool MoveChest::openChestAward() {
    return ChestUI::create() != nullptr;
}
