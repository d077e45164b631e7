/*
 * Carries the runner from its start through lane changes, timed states and damage to death and
 * revival. State flags decide which calls take effect: a hold blocks swipes, while a charge or the
 * short protection turns harm away. Damage lowers m_blood and passes through checkDieOrAlive to
 * Die, which pauses the run and schedules the revival offer; the answer comes back to
 * tipsGoldFuHuo, which revives the runner or ends the run. The speed control, road, spawner, HUD
 * and run layer are fetched from GameGlobal when needed and skipped when null. init must succeed
 * first, because m_runSprite is used unchecked afterwards.
 */
#include "run/ClassPerson.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/NodeState.h"
#include "engine/ParticleSnow.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "levelend/GameFaile.h"
#include "road/ClassPig.h"
#include "road/HitWaves.h"
#include "run/GameInterface.h"
#include "run/GameScene.h"
#include "run/PigFactory.h"
#include "run/RoadRun.h"
#include "run/SpeedControl.h"

namespace {

constexpr float kFrameSeconds = 0.1f;
constexpr float kOfferDelay = 0.1f;  // the revival offer follows the death by this
constexpr int kDieFigureZ = 10;      // over the road objects and the runner

GameInterface* hud() {
    return GameGlobal::getInstance()->getGameInterface();
}

SpeedControl* speedControl() {
    return GameGlobal::getInstance()->getSpeedControl();
}

}  // namespace

ClassPerson::ClassPerson(int character, bool guide) : m_personId(character), m_isGuide(guide) {}

// On success the new reference goes to the autorelease pool, so the caller has to add the runner
// to a parent to keep it. On a failed init it is released at once and the caller gets null.
ClassPerson* ClassPerson::create(int character, bool guide) {
    auto* person = new ClassPerson(character, guide);
    if (person->init()) {
        person->autorelease();
        return person;
    }
    person->release();
    return nullptr;
}

// Parsed from text on each call, so a changed level counts from the next run or revival. Level "3"
// gives 3 blood points; text without a leading number gives 0.
int ClassPerson::fullBlood() {
    return std::atoi(GameGlobal::getInstance()->getPropsById("1001").level.c_str());
}

bool ClassPerson::init() {
    MyLog("in ClassPerson::init");
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    m_blood = fullBlood();
    if (GameInterface* interface = hud()) interface->updatePersonBlood(m_blood);
    roadNum = 2;
    m_runSprite =
        engine::Sprite::create(UiTools::StringFormat("Person/%d/NormalRun1.png", m_personId));
    // The size has to be set before the position: getPersonPos derives y from the content height,
    // and the figures are centred on this size too.
    setContentSize(m_runSprite->getContentSize());
    m_runSprite->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(m_runSprite);
    setPosition(getPersonPos());
    // The start is deferred because it looks up the speed control, road and spawner in GameGlobal;
    // any of them not registered by then is skipped.
    if (!m_isGuide) scheduleOnce(&ClassPerson::start, 0);
    MyLog("in ClassPerson::init end");
    return true;
}

void ClassPerson::start(float) {
    MyLog("in ClassPerson::start");
    // Built in two steps so that the picture number stays open: for character 1 StringFormat
    // yields "Person/1/NormalRun", and the appended "%d.png" is left for FrameAnimation to fill.
    std::string run = UiTools::StringFormat("Person/%d/NormalRun", m_personId) + "%d.png";
    m_runSprite->runAction(
        engine::RepeatForever::create(Actions::FrameAnimation(run, 4, kFrameSeconds, false)));
    GameGlobal* global = GameGlobal::getInstance();
    if (SpeedControl* control = global->getSpeedControl()) control->start();
    if (RoadRun* road = global->getRoadRun()) road->start();
    if (PigFactory* factory = global->getPigFactory()) factory->start();
    if (SpeedControl* control = global->getSpeedControl()) control->changeSpeed(1);
    MyLog("in ClassPerson::start end");
}

// Lanes 0-4 are spread around the screen's middle, with lane 2 at the centre. Lane 0 lies 2 x 105
// = 210 units left of it, or 190 while charging, when the spacing is 95. A lane outside the range
// gives the centre x.
engine::Vec2 ClassPerson::getPersonPos() const {
    float width = engine::Director::getInstance().getWinSize().width;
    float y = getContentSize().height * 0.5f + 5;
    if (m_isImpact) y += kImpactRise;
    if (roadNum < 0 || roadNum > 4) return {width * 0.5f, y};
    float spacing = m_isImpact ? 95.0f : 105.0f;
    return {width * 0.5f + static_cast<float>(roadNum - 2) * spacing, y};
}

void ClassPerson::playEffect(const char* path) const {
    GameGlobal::playEffect(path);
}

void ClassPerson::lefeMove() {
    MyLog("in ClassPerson::lefeMove");
    if (m_isAttacked) return;
    // While frozen only every second left swipe moves; the count outlives the freeze.
    if (m_isFrozen) {
        // The first swipe raises the count to 1 and is dropped; the second raises it to 2, resets
        // it and goes on to change lanes.
        if (++m_frozenSwipeCount <= 1) return;
        m_frozenSwipeCount = 0;
    }
    changeLane(-1);
}

void ClassPerson::rightMove() {
    MyLog("in ClassPerson::rightMove");
    if (m_isAttacked) return;
    changeLane(1);
}

// direction is -1 or 1, and step scales it. Dizziness uses step -1, so a right swipe in lane 2
// ends in lane 1. Skidding draws 1 or 2, so a right swipe in lane 3 may aim for lane 5 and is
// clamped to 4. The sound plays even when the clamp leaves the runner where it was.
void ClassPerson::changeLane(int direction) {
    playEffect("Music/changeroad.wav");
    int step = 1;
    if (m_isDahua)
        step = engine::Random::nextMod(2) + 1;
    else if (m_isDizziness)
        step = -1;
    roadNum = std::clamp(roadNum + direction * step, 0, 4);
    setPosition(getPersonPos());
}

// slot points at the member that caches the figure, so the sprite is built on the first call and
// merely shown again on later ones. Hiding it, and hiding or showing m_runSprite, is left to the
// caller.
engine::Sprite* ClassPerson::figure(engine::Sprite** slot, const char* name, int pictures,
                                    const engine::Vec2& anchor) {
    if (!*slot) {
        auto* sprite =
            engine::Sprite::create(UiTools::StringFormat("Person/%d/%s1.png", m_personId, name));
        sprite->setAnchorPoint(anchor);
        sprite->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        std::string frames = UiTools::StringFormat("Person/%d/%s", m_personId, name) + "%d.png";
        sprite->runAction(engine::RepeatForever::create(
            Actions::FrameAnimation(frames, pictures, kFrameSeconds, false)));
        addChild(sprite);
        *slot = sprite;
    }
    (*slot)->setVisible(true);
    return *slot;
}

void ClassPerson::impact(bool on) {
    MyLog("in ClassPerson::impact");
    GameGlobal* global = GameGlobal::getInstance();
    if (on) {
        m_isImpact = true;
        playEffect("Music/impact.wav");
        // Each level of prop "1002" adds half a second to a base of 10 s: level 4 gives 4 x 0.5 +
        // 10 = 12 s.
        float seconds =
            static_cast<float>(std::atoi(global->getPropsById("1002").level.c_str())) * 0.5f + 10;
        if (SpeedControl* control = speedControl()) {
            control->forPersonTimer(seconds);
            control->changeSpeed(2);
        }
        m_runSprite->setVisible(false);
        figure(&m_impactSprite, "Impact", 2, {0.5f, 0.9f});
        // Only the height changes here. The narrower lane spacing of a charge takes effect at the
        // next lane change, when getPersonPos is asked again.
        setPositionY(getPositionY() + kImpactRise);
        if (RoadRun* road = global->getRoadRun()) road->personImpact(true);
        return;
    }
    // A charge ends in the middle lane whatever lane it was in. m_isImpact is still true here, so
    // getPersonPos returns the raised position and the hit waves start there. The flag is cleared
    // afterwards and the 200 units are taken off last; clearing it earlier would lower the runner
    // twice.
    roadNum = 2;
    setPosition(getPersonPos());
    HitWaves::create(getPosition());
    m_isImpact = false;
    if (SpeedControl* control = speedControl()) control->changeSpeed(1);
    m_runSprite->setVisible(true);
    if (m_impactSprite) m_impactSprite->setVisible(false);
    // During these 2 s hitByPig, byFireBurning and frozen return at once, so objects around the
    // landing spot cost no blood.
    m_isInCd = true;
    scheduleOnce(&ClassPerson::resetInCd, kProtectSeconds);
    setPositionY(getPositionY() - kImpactRise);
    if (RoadRun* road = global->getRoadRun()) road->personImpact(false);
}

void ClassPerson::resetInCd(float) {
    m_isInCd = false;
}

// Stops the running animation alone. The runner's own one-shot timers are not paused here, and Die
// depends on that for its revival offer.
void ClassPerson::pause() {
    m_runSprite->pauseSchedulerAndActions();
}

void ClassPerson::resume() {
    m_runSprite->resumeSchedulerAndActions();
}

void ClassPerson::frozen() {
    MyLog("in ClassPerson::frozen");
    if (m_isInCd || m_isImpact) return;
    m_isFrozen = true;
    m_runSprite->setVisible(false);
    figure(&m_frozenSprite, "Frozen", 4, {0.5f, 0.5f});
    if (GameScene* layer = GameGlobal::getInstance()->getGameLayer()) {
        // One snowfall at a time: a freeze during a freeze keeps the falling snow.
        if (!layer->getChildByTag(kSnowTag)) {
            // The snow hangs on the run layer, not on the runner, so it is found again by its tag
            // when the freeze ends. Its emission rate is ten times what create() sets.
            engine::ParticleSnow* snow = engine::ParticleSnow::create();
            snow->setEmissionRate(snow->getEmissionRate() * 10);
            layer->addChild(snow, 0, kSnowTag);
        }
    }
    scheduleOnce(&ClassPerson::unfreeze, kFrozenSeconds);
}

void ClassPerson::unfreeze(float) {
    MyLog("in ClassPerson::unfreeze");
    if (GameScene* layer = GameGlobal::getInstance()->getGameLayer())
        layer->removeChildByTag(kSnowTag);
    m_isFrozen = false;
    m_runSprite->setVisible(true);
    if (m_frozenSprite) m_frozenSprite->setVisible(false);
}

void ClassPerson::hitByBianBian(engine::Node* bianBian) {
    MyLog("in ClassPerson::hitByBianBian");
    // A charging, dizzy or skidding runner leaves the droppings where they are. This test also
    // keeps the two states exclusive, since one is set only when neither is.
    if (m_isImpact || m_isDizziness || m_isDahua) return;
    playEffect("Music/hitbianbian.wav");
    if (bianBian) bianBian->removeFromParentAndCleanup(true);
    if (SpeedControl* control = speedControl()) control->DizzinessOrDahua(kStateSeconds);
    // Draws of 50-99 make the runner dizzy and 0-49 make it skid, an even split. Both states share
    // one figure, so they look alike to the player.
    if (engine::Random::nextMod(100) > 49)
        m_isDizziness = true;
    else
        m_isDahua = true;
    m_runSprite->setVisible(false);
    figure(&m_dizzinessSprite, "Dizziness", 4, {0.5f, 0.5f});
}

void ClassPerson::noDizzinessOrDahua() {
    MyLog("in ClassPerson::noDizzinessOrDahua");
    m_isDizziness = false;
    m_isDahua = false;
    if (m_dizzinessSprite) m_dizzinessSprite->setVisible(false);
    // A charge can begin while the runner is dizzy. The charge figure is then on show, so the
    // running sprite stays hidden here and impact(false) brings it back.
    bool charging = m_isImpact && m_impactSprite && m_impactSprite->isVisible();
    if (!charging) m_runSprite->setVisible(true);
}

void ClassPerson::describeState(engine::NodeState& state) const {
    state.set("lane", roadNum);
    state.set("blood", m_blood);
    state.set("alive", m_isAlive);
    state.set("dead", !m_isAlive);
    state.set("charging", m_isImpact);
    state.set("protected", m_isInCd);
    state.set("dizzy", m_isDizziness);
    state.set("skidding", m_isDahua);
    state.set("frozen", m_isFrozen);
    state.set("frozenSwipeCount", m_frozenSwipeCount);
    state.set("held", m_isAttacked);
    // releaseAttack does not reset this value, so it names the last hazard; "held" tells whether
    // that hazard still has the runner.
    state.set("attackObj", static_cast<int>(m_attackObj));
    state.set("guide", m_isGuide);
}

// ---- damage, death and revival -------------------------------------------------------

void ClassPerson::hitByPig(ClassPig* object) {
    MyLog("in ClassPerson::hitByPig");
    if (m_isInCd || !object) return;
    auto* effect = engine::Sprite::create(UiTools::StringFormat("Person/HitEffect%d.png", 1));
    effect->setAnchorPoint({0.5f, 0});
    effect->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    effect->runAction(Actions::FrameAnimation("Person/HitEffect%d.png", 4, kFrameSeconds, true));
    addChild(effect);
    // The hit effect is added before this test, so it shows for a smashed object as well as for a
    // hurt runner. While charging, the object takes the blow and the blood stays unchanged.
    if (m_isImpact) {
        object->personHit();
        return;
    }
    m_blood -= object->m_damage;
    checkDieOrAlive();
}

void ClassPerson::byFireBurning() {
    if (m_isInCd || m_isImpact) return;
    // Goes through checkDieOrAlive rather than straight to Die, so that the HUD's row of stars is
    // emptied as well.
    m_blood = 0;
    checkDieOrAlive();
}

void ClassPerson::attackByMonster(Em_AttackPersonObj kind) {
    MyLog("in ClassPerson::attackByMonster");
    if (m_isImpact || m_isAttacked) return;
    m_attackObj = kind;
    const char* picture = nullptr;
    float below = 0;
    switch (kind) {
        case Em_AttackCobwebs:
            picture = "Spider/Cobwebs.png";
            break;
        case Em_AttackMud:
            picture = "MudMonster/Mud1.png", below = 30;
            break;
        case Em_AttackSand:
            picture = "SandMonster/Sand1.png", below = 30;
            break;
        case Em_AttackMagma:
            picture = "Volcano/MagmaMove.png";
            break;
        case Em_AttackIce:
            picture = "Bird/Ice.png";
            break;
        case Em_AttackNone:
            return;
    }
    // A value outside the enum matches no case and leaves picture null. Returning before
    // m_isAttacked is set avoids a hold with no picture and no struggle button.
    if (!picture) return;
    m_isAttacked = true;
    if (SpeedControl* control = speedControl()) control->aiPersonTimer(kHoldSeconds);
    auto* hold = engine::Sprite::create(picture);
    hold->setPosition(getContentSize().width / 2, getContentSize().height / 2 - below);
    addChild(hold, 0, kAttackPicTag);
    if (GameInterface* interface = hud()) interface->isShowStruggleBtn(true);
}

void ClassPerson::releaseAttack() {
    MyLog("in ClassPerson::releaseAttack");
    // The hold's timer, the struggle button and a revival can all call this, so a call that finds
    // no hold does nothing.
    if (!m_isAttacked) return;
    removeChildByTag(kAttackPicTag);
    m_isAttacked = false;
    if (GameInterface* interface = hud()) interface->isShowStruggleBtn(false);
}

void ClassPerson::checkDieOrAlive() {
    // The blood may be negative here: 1 point minus a damage of 2 gives -1. The star row treats
    // anything below 1 as empty, and the value is set to 0 just below.
    if (GameInterface* interface = hud()) interface->updatePersonBlood(m_blood);
    if (m_blood < 1) {
        m_blood = 0;
        Die();
    }
}

void ClassPerson::Die() {
    MyLog("in ClassPerson::Die");
    // A second blow to a dead runner (fire, a pig in the same frame) opens no second offer.
    if (!m_isAlive) return;
    m_isAlive = false;
    m_runSprite->setVisible(false);
    m_blood = 0;
    if (GameScene* layer = GameGlobal::getInstance()->getGameLayer()) {
        auto* body =
            engine::Sprite::create(UiTools::StringFormat("Person/%d/PersonDie1.png", m_personId));
        engine::Size win = engine::Director::getInstance().getWinSize();
        body->setPosition(win.width / 2, win.height / 2);
        std::string frames = UiTools::StringFormat("Person/%d/PersonDie", m_personId) + "%d.png";
        body->runAction(Actions::FrameAnimation(frames, 3, kFrameSeconds, false));
        layer->addChild(body, kDieFigureZ, kDieFigureTag);
    }
    // pauseGame does not stop this node's scheduler, so the offer scheduled on the next line still
    // fires although the run stands still.
    if (GameInterface* interface = hud()) interface->pauseGame();
    scheduleOnce(&ClassPerson::createFuHuoMsg, kOfferDelay);
    playEffect("Music/persondie.wav");
}

void ClassPerson::createFuHuoMsg(float) {
    MyLog("in ClassPerson::createFuHuoMsg");
    if (m_isAlive) return;
    MsgBoxObj obj = MsgBox::withText(
        UiTools::StringFormat("使用%d骨头原地复活成功复活方有可能通过本关否则重新开始",
                              kRevivalBones),
        2);
    obj.isMakeBlack = 0;
    MsgBox* box = MsgBox::ask(obj, this, &ClassPerson::tipsGoldFuHuo);
    if (!box) {
        // Another box is open (the back key's question does not pause the run): the offer
        // waits for it, or the dead runner would be left without a way on.
        scheduleOnce(&ClassPerson::createFuHuoMsg, kOfferDelay);
        return;
    }
    engine::Size win = engine::Director::getInstance().getWinSize();
    box->setPosition(win.width * 0.5f, win.height / 6);
}

void ClassPerson::tipsGoldFuHuo(engine::Node* node) {
    MyLog("in ClassPerson::tipsGoldFuHuo");
    // A null node or one that is not a MsgBox is ignored, and so is any result other than the two
    // buttons.
    auto* box = dynamic_cast<MsgBox*>(node);
    if (!box) return;
    if (box->m_result == MsgBox::kSureBtnTag) {
        int gold = std::atoi(GameGlobal::getInstance()->m_playerInfo.gold.c_str());
        // Confirming always revives; the price is taken only from a player who has it. The
        // game's own rule, not a missing check: the offer is made to every dead runner
        // whatever the bones, confirming it must not leave the runner dead, and the count
        // never goes below zero. So fewer than 100 bones revive for free.
        if (gold >= kRevivalBones) {
            if (GameInterface* interface = hud()) interface->addMoney(-kRevivalBones);
        }
        fuhuoSuccess();
    } else if (box->m_result == MsgBox::kCancelBtnTag) {
        fuhuoFailed();
    }
}

void ClassPerson::fuhuoSuccess() {
    MyLog("in ClassPerson::fuhuoSuccess");
    playEffect("Music/fuhuo.wav");
    m_isDizziness = false;
    m_isDahua = false;
    m_isFrozen = false;
    m_isAlive = true;
    if (m_dizzinessSprite) m_dizzinessSprite->setVisible(false);
    if (m_frozenSprite) m_frozenSprite->setVisible(false);
    releaseAttack();
    if (GameScene* layer = GameGlobal::getInstance()->getGameLayer())
        layer->removeChildByTag(kDieFigureTag);
    m_runSprite->setVisible(true);
    // Undoes the pause made by Die. m_isAlive is already true again, so the HUD accepts presses as
    // soon as the run moves.
    if (GameInterface* interface = hud()) interface->resumeGame();
    m_blood = fullBlood();
    if (GameInterface* interface = hud()) interface->updatePersonBlood(m_blood);
    // The objects that were near the runner at its death are still on the road, so without this
    // protection the same pig could hit again right after the revival.
    m_isInCd = true;
    scheduleOnce(&ClassPerson::resetInCd, kProtectSeconds);
}

// The run is left paused and m_isAlive stays false, so the HUD keeps refusing presses while the
// defeat is handled by GameFaile.
void ClassPerson::fuhuoFailed() {
    MyLog("in ClassPerson::fuhuoFailed");
    if (GameScene* layer = GameGlobal::getInstance()->getGameLayer())
        layer->removeChildByTag(kDieFigureTag);
    GameFaile::create();
}
