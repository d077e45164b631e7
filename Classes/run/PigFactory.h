#pragma once
// PigFactory: the spawner of a run. From the run's start it fires a spawn tick every
// second; each tick puts one row on the road: one or two pigs in distinct lanes, one or
// two pieces of debris, one bone, and by chance a chest, the chapter's creature, a
// falling stone (big-boss levels) and a small boss. After the level's row total the
// spawning stops and the level complete panel opens 3 s later; a big-boss level has no
// row total (9999999): it is won by beating the boss.
//
// Made by create() by the run layer (z-order 0) and registered; found through
// GameGlobal::getPigFactory(). The ticks are timers on this node (paused with the game).
// Every random choice goes through engine::Random in a fixed order per row, so a seeded
// run lays the same rows every time; steps whose objects belong to a later part of the
// game still make their draws (see the hooks below). A row planned in
// GameGlobal::m_plannedRows (PlannedRow.h) is laid instead of the next drawn one.

#include "engine/Node.h"

struct PlannedRow;

class PigFactory : public engine::Node {
public:
    static constexpr int kEndlessRows = 9999999;
    static constexpr float kPassDelay = 3;  // seconds from the last row to the panel
    static constexpr int kChestChance = 5;  // percent per row
    static constexpr int kCreatureChance = 50;
    static constexpr int kStoneChance = 20;

    static PigFactory* create();
    bool init() override;
    // m_interval 1 s, no rows yet, the run level's row total.
    void initData();

    // The run started: the spawn ticks begin (the first one interval later).
    void start();
    // One row (a spawn tick): the first planned row, else a drawn one.
    void createPig(float dt);
    // The level is passed: the level complete panel over the run.
    void gamePass(float dt);

    void describeState(engine::NodeState& state) const override;

    float m_interval = 1.0f;  // seconds between spawn ticks
    int m_rowCount = 0;       // rows spawned in this run (each brings one bone)
    int m_rowTotal = 0;       // rows of the level, or kEndlessRows

private:
    void spawnDrawnRow();
    void layPlannedRow(const PlannedRow& row);
    // The row's steps, in their order; each makes its random draws. The chest, the
    // creature and the small boss steps draw their chances, lanes and sides already: their
    // objects join the road with the bosses and hazards, and the draws keep every row the
    // same sequence meanwhile.
    void spawnChest();
    void spawnCreature(int chapter);
    void spawnStone(bool bigBossLevel);
    void spawnPigs();
    void spawnSmallBoss(int hasSmallBoss, int chance);
    void spawnDebris();
    void spawnBone();
    // What the steps make once their draws are done.
    void createCreature(int chapter, bool fromRight);
    void createOrdinaryPig(int lane);
    void createSmallBoss(int lane);
};
