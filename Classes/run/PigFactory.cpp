#include "run/PigFactory.h"

#include "engine/NodeState.h"
#include "engine/Random.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "levelend/GameOver.h"
#include "road/ClassPig.h"
#include "road/ClassProps.h"
#include "road/MoveDownStone.h"
#include "road/RoadDebris.h"
#include "run/GameInterface.h"
#include "run/GameScene.h"

namespace {

int lane() {
    return engine::Random::nextMod(5);
}

bool chance(int percent) {
    return engine::Random::nextMod(100) < percent;
}

}  // namespace

PigFactory* PigFactory::create() {
    return engine::createAutoreleased<PigFactory>();
}

bool PigFactory::init() {
    if (!Node::init()) return false;
    initData();
    return true;
}

void PigFactory::initData() {
    m_interval = 1.0f;
    m_rowCount = 0;
    m_rowTotal =
        GameGlobal::getInstance()->getPointsInfo(GameGlobal::getInstance()->m_runLevel).pigsLines;
}

void PigFactory::start() {
    MyLog("in PigFactory::start");
    schedule(&PigFactory::createPig, m_interval);
    GameGlobal* global = GameGlobal::getInstance();
    if (global->getPointsInfo(global->m_runLevel).hasBigBoss) {
        m_rowTotal = kEndlessRows;
        // The big boss (lane 2) stands at the top of the road from here; it comes with the
        // bosses.
    }
    MyLog("in PigFactory::start end");
}

void PigFactory::createPig(float) {
    MyLog("in PigFactory::createPig");
    GameGlobal* global = GameGlobal::getInstance();
    PointsInfo level = global->getPointsInfo(global->m_runLevel);
    spawnChest();
    spawnCreature(GameScene::chapterOf(global->m_runLevel));
    spawnStone(level.hasBigBoss != 0);
    spawnPigs();
    spawnSmallBoss(level.hasSmallBoss, level.smallBossProb);
    spawnDebris();
    spawnBone();
    ++m_rowCount;
    if (GameInterface* hud = global->getGameInterface()) hud->updateBar(m_rowCount, m_rowTotal);
    if (m_rowCount == m_rowTotal) {
        unschedule(&PigFactory::createPig);
        scheduleOnce(&PigFactory::gamePass, kPassDelay);
    }
}

void PigFactory::spawnChest() {
    if (GameGlobal::getInstance()->m_runChests >= 1 || !chance(kChestChance)) return;
    lane();  // the chest's lane: the chest (MoveChest) joins the road with the chest panel
}

void PigFactory::spawnCreature(int chapter) {
    if (!chance(kCreatureChance)) return;
    // The creature's side (from the right when even). Spiders (chapter 1), mud (2) and
    // sand monsters (3) and birds (5) cross the road with the hazards; chapter 4 has its
    // volcano instead and no creature.
    engine::Random::next();
    (void)chapter;
}

void PigFactory::spawnStone(bool bigBossLevel) {
    if (!bigBossLevel || !chance(kStoneChance)) return;
    MoveDownStone::create(0, lane());
}

void PigFactory::spawnPigs() {
    int extra = engine::Random::nextMod(2);
    int first = -1;
    for (int i = 0; i <= extra; ++i) {
        int pigLane = lane();
        while (i == 1 && pigLane == first)
            pigLane = lane();
        if (i == 0) first = pigLane;
        if (ClassPig* pig = ClassPig::create(0, pigLane)) pig->setProperties(Em_MoveDownPig);
    }
}

void PigFactory::spawnSmallBoss(int hasSmallBoss, int percent) {
    if (!hasSmallBoss || !chance(percent)) return;
    lane();  // the small boss's lane: the small boss (a pig) comes with the bosses
}

void PigFactory::spawnDebris() {
    int extra = engine::Random::nextMod(2);
    for (int i = 0; i <= extra; ++i) {
        int kind = engine::Random::nextMod(4) + 1;
        RoadDebris::create(kind, lane());
    }
}

void PigFactory::spawnBone() {
    ClassProps::create(0, lane());
}

void PigFactory::gamePass(float) {
    MyLog("in PigFactory::gamePass");
    GameOver::create(true);
}

void PigFactory::describeState(engine::NodeState& state) const {
    state.set("rowsDone", m_rowCount);
    state.set("rowsTotal", m_rowTotal);
    state.set("interval", m_interval);
    state.set("spawning", isScheduled(&PigFactory::createPig));
    state.set("passing", isScheduled(&PigFactory::gamePass));
}
