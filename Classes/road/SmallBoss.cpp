/*
 * Runs a pig whose hit test keeps going after contact. Each tick first offers a hit to the runner,
 * who either loses blood or, when charging, calls back into personHit; if the boss is still on the
 * layer, it then speeds up a pig it overlaps.
 */
#include "road/SmallBoss.h"

#include <vector>

#include "engine/CompositeActions.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "road/PigHittedFly.h"
#include "road/RoadObjectTools.h"
#include "run/ClassPerson.h"

SmallBoss::SmallBoss(int kind, int lane) : ClassPig(kind, lane) {}

SmallBoss* SmallBoss::create(int kind, int lane) {
    return createRoadObject<SmallBoss>(kind, lane);
}

// Each chapter takes three rows and the boss has the second: chapter 1 gives row 2, chapter 3
// gives (3 - 1) x 3 + 2 = 8.
int SmallBoss::tableRow(int chapter) {
    return (chapter - 1) * 3 + 2;
}

void SmallBoss::initData() {
    PigsProperties row = GameGlobal::getInstance()->getPigsProperties(tableRow(runChapter()));
    m_damage = row.damage;
    m_frames = row.frameNum;
    // A range below 1 would divide by zero; such a row gives the base speed alone.
    int extra = row.speedRange >= 1 ? engine::Random::nextMod(row.speedRange) : 0;
    // A speedRange of 50 adds 0 to 49 to the row's speed.
    m_speed = static_cast<float>(row.speed + extra);
    engine::logDebug("小boss 速度 %f", m_speed);
}

void SmallBoss::showImage() {
    int chapter = runChapter();
    setMainPicture(engine::Sprite::create(UiTools::StringFormat("Pig/Small%d_1.png", chapter)));
    std::string format = UiTools::StringFormat("Pig/Small%d_", chapter) + "%d.png";
    if (engine::ActionInterval* run = Actions::FrameAnimation(format, m_frames, 0.1f, false))
        m_sprite->runAction(engine::RepeatForever::create(run));
}

void SmallBoss::startCheck() {
    GameGlobal::playEffect("Music/pigmove.wav");
    schedule(&ClassPig::checkHit, kCheckInterval);
}

void SmallBoss::checkHit(float) {
    // A charging runner smashes the boss inside hitByPig: keep it alive to the end.
    engine::RefPtr<SmallBoss> self(this);
    if (isHitPerson()) {
        if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->hitByPig(this);
    }
    // A smash in hitByPig may have taken the boss off the layer; without a parent it has no pig
    // left to shove.
    if (getParent()) shovePig();
}

void SmallBoss::shovePig() {
    engine::Node* layer = RoadObjectTools::gameLayer();
    if (!layer) return;
    engine::Rect box = boundingBox();
    for (engine::Node* child : layer->getChildren()) {
        // The boss is itself in the layer's list and may be marked as a pig, so it has to skip
        // itself.
        if (child == this || !isRoadObject(child)) continue;
        auto* pig = dynamic_cast<ClassPig*>(child);
        if (!pig || pig->m_moveDownType != Em_MoveDownPig || pig->m_roadNum != m_roadNum) continue;
        if (!pig->boundingBox().intersectsRect(box)) continue;
        pig->changeSpeed(2.0f);
        return;
    }
}

void SmallBoss::personHit() {
    MyLog("in SmallBoss::personHit");
    // The flying picture is placed before moveSelf, while the boss still stands where it was hit.
    PigHittedFly::create(UiTools::StringFormat("Pig/HitFly/Small%d.png", runChapter()),
                         getPosition());
    moveSelf();
}
