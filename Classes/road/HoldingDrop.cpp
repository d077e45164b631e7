/*
 * Turns a placed obstacle into one that holds the runner on contact and then removes itself. The
 * hold and picture data given to the constructor steer the shared showImage and checkHit, so a
 * subclass can differ by data alone.
 */
#include "road/HoldingDrop.h"

#include "engine/CompositeActions.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"

// Only the pointers are kept, so both strings must outlive the drop, as literals do.
HoldingDrop::HoldingDrop(int kind, int lane, const engine::Vec2& start, Em_AttackPersonObj hold,
                         const char* picture, const char* frames)
    : ClassFences(kind, lane, start), m_hold(hold), m_picture(picture), m_frames(frames) {}

void HoldingDrop::initData() {
    m_speed = 200;
    m_damage = 0;
}

void HoldingDrop::showImage() {
    m_sprite = engine::Sprite::create(m_picture);
    if (!m_sprite) return;
    if (m_frames)
        m_sprite->runAction(
            engine::RepeatForever::create(Actions::FrameAnimation(m_frames, 2, 0.1f, false)));
    setMainPicture(m_sprite);
}

void HoldingDrop::startCheck() {
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void HoldingDrop::checkHit(float) {
    if (!isHitPerson()) return;
    unschedule(&ClassPig::checkHit);
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson())
        person->attackByMonster(m_hold);
    moveSelf();
}
