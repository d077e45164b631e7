/*
 * Lays the rows of a run, one per timer tick, and ends an ordinary level after its last row.
 * start() schedules createPig(), which takes the next planned row from GameGlobal or else draws
 * one at random, counts it and updates the HUD's bar. When the count meets the total, the tick is
 * replaced by a single delayed gamePass(). Drawn and planned rows share the create helpers; the
 * spawn methods add the random draws, whose order must stay fixed for a seed to give the same run.
 */
#include "run/PigFactory.h"

#include "engine/NodeState.h"
#include "engine/Random.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "levelend/GameOver.h"
#include "road/BigBoss.h"
#include "road/Bird.h"
#include "road/ClassPig.h"
#include "road/ClassProps.h"
#include "road/MoveChest.h"
#include "road/MoveDownStone.h"
#include "road/MudMonster.h"
#include "road/RoadDebris.h"
#include "road/SandMonster.h"
#include "road/SmallBoss.h"
#include "road/Spiders.h"
#include "run/GameInterface.h"
#include "run/GameScene.h"

namespace {

// One of five lanes, numbered 0 to 4.
int lane() {
    return engine::Random::nextMod(5);
}

// Always uses up one draw. With 5 percent, the values 0 to 4 out of 0 to 99 succeed.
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

// Needs m_runLevel to be set already, as the row total is looked up here, when the node is made.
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
        // Replaces the level's own total; at one row a second the count would need over 115 days
        // to reach it, so gamePass() is not what ends such a level.
        m_rowTotal = kEndlessRows;
        BigBoss::create(0, 2);
    }
    MyLog("in PigFactory::start end");
}

void PigFactory::createPig(float) {
    MyLog("in PigFactory::createPig");
    GameGlobal* global = GameGlobal::getInstance();
    if (global->m_plannedRows.empty()) {
        spawnDrawnRow();
    } else {
        // Copied, because pop_front() destroys the queue's element before the row is laid.
        PlannedRow row = global->m_plannedRows.front();
        global->m_plannedRows.pop_front();
        layPlannedRow(row);
    }
    ++m_rowCount;
    if (GameInterface* hud = global->getGameInterface()) hud->updateBar(m_rowCount, m_rowTotal);
    // With a total of 3 and a 1 s interval, rows fall at 1, 2 and 3 s and gamePass() runs at 6 s.
    // Planned rows count towards the total like drawn ones.
    if (m_rowCount == m_rowTotal) {
        unschedule(&PigFactory::createPig);
        scheduleOnce(&PigFactory::gamePass, kPassDelay);
    }
}

// Reordering these steps, or adding a draw to one, shifts every later draw and so changes what a
// given seed lays.
void PigFactory::spawnDrawnRow() {
    GameGlobal* global = GameGlobal::getInstance();
    PointsInfo level = global->getPointsInfo(global->m_runLevel);
    spawnChest();
    spawnCreature(GameScene::chapterOf(global->m_runLevel));
    spawnStone(level.hasBigBoss != 0);
    spawnPigs();
    spawnSmallBoss(level.hasSmallBoss, level.smallBossProb);
    spawnDebris();
    spawnBone();
}

// In the drawn row's order; nothing is drawn.
void PigFactory::layPlannedRow(const PlannedRow& row) {
    GameGlobal* global = GameGlobal::getInstance();
    if (row.chestLane) {
        MoveChest::create(0, *row.chestLane, global->getStartPosByRoadNum(*row.chestLane));
        // -1 stands for a planned chest that names no award.
        global->m_plannedChestAward = row.chestAward.value_or(-1);
    }
    // Tests whether a side was given, not which one: a stored false still brings a creature, from
    // the left.
    if (row.creatureFromRight)
        createCreature(GameScene::chapterOf(global->m_runLevel), *row.creatureFromRight);
    if (row.stoneLane) MoveDownStone::create(0, *row.stoneLane);
    for (int pigLane : row.pigLanes)
        createOrdinaryPig(pigLane);
    if (row.smallBossLane) createSmallBoss(*row.smallBossLane);
    for (int debrisLane : row.debrisLanes)
        RoadDebris::create(1, debrisLane);
    if (row.boneLane) ClassProps::create(0, *row.boneLane);
}

// Once m_runChests reaches 1 the method returns before chance(), so later rows make neither the
// chance nor the lane draw.
void PigFactory::spawnChest() {
    if (GameGlobal::getInstance()->m_runChests >= 1 || !chance(kChestChance)) return;
    int chestLane = lane();
    MoveChest::create(0, chestLane, GameGlobal::getInstance()->getStartPosByRoadNum(chestLane));
}

// In chapter 4 the chance and the side are still drawn, though createCreature() then makes
// nothing.
void PigFactory::spawnCreature(int chapter) {
    if (!chance(kCreatureChance)) return;
    createCreature(chapter, engine::Random::next() % 2 == 0);
}

void PigFactory::createCreature(int chapter, bool fromRight) {
    // Chapter 4 has its volcano instead of a creature.
    switch (chapter) {
        case 1:
            Spiders::create(fromRight);
            break;
        case 2:
            MudMonster::create(fromRight);
            break;
        case 3:
            SandMonster::create(fromRight);
            break;
        case 5:
            Bird::create(fromRight);
            break;
        default:
            break;
    }
}

void PigFactory::spawnStone(bool bigBossLevel) {
    if (!bigBossLevel || !chance(kStoneChance)) return;
    MoveDownStone::create(0, lane());
}

// The second pig's lane is redrawn until it differs from the first: after lane 2, draws of 2 and 4
// put it in lane 4. The number of draws per row therefore varies, but is the same for the same
// seed.
void PigFactory::spawnPigs() {
    int extra = engine::Random::nextMod(2);
    int first = -1;
    for (int i = 0; i <= extra; ++i) {
        int pigLane = lane();
        while (i == 1 && pigLane == first)
            pigLane = lane();
        if (i == 0) first = pigLane;
        createOrdinaryPig(pigLane);
    }
}

void PigFactory::createOrdinaryPig(int pigLane) {
    if (ClassPig* pig = ClassPig::create(0, pigLane)) pig->setProperties(Em_MoveDownPig);
}

// A level without a small boss makes no draw here.
void PigFactory::spawnSmallBoss(int hasSmallBoss, int percent) {
    if (!hasSmallBoss || !chance(percent)) return;
    createSmallBoss(lane());
}

void PigFactory::createSmallBoss(int bossLane) {
    if (SmallBoss* boss = SmallBoss::create(0, bossLane)) boss->setProperties(Em_MoveDownPig);
}

void PigFactory::spawnDebris() {
    int extra = engine::Random::nextMod(2);
    for (int i = 0; i <= extra; ++i) {
        // Drawn in its own statement because C++ does not fix the order in which arguments are
        // evaluated; kind comes before lane. Unlike pigs, two pieces may share a lane.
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
    state.set("planned", static_cast<int>(GameGlobal::getInstance()->m_plannedRows.size()));
}
