#pragma once
// SmallBoss: the stronger pig that the spawner mixes into the lanes of small-boss levels.
// It comes down its lane like a pig (the chapter's "Pig/Small%d_" pictures, its own row
// of the pig table) but never stops testing the runner: every 0.01 s tick of contact
// costs the runner the boss's damage again (unless the runner is charging, which smashes
// it at the first contact, or protected). On every tick it also shoves the first pig of
// its lane that it overlaps, in the run layer's child order, to double speed.
//
// Made by the spawner (create(0, lane)), which then marks it Em_MoveDownPig so that shock
// waves and other small bosses treat it as a pig; it adds itself to the run layer
// (z-order 2), which owns it. Its test runs on the scheduler's timers.

#include "road/ClassPig.h"

class SmallBoss : public ClassPig {
public:
    // kind is 0 (the spawner's); lane 0-4. Null when start-up fails.
    static SmallBoss* create(int kind, int lane);
    // The row of the pig table for the chapter: (chapter - 1) x 3 + 2.
    static int tableRow(int chapter);

    void initData() override;
    void showImage() override;
    void startCheck() override;
    // Hits the runner on every tick of contact, then shoves the first overlapping pig.
    void checkHit(float dt) override;
    // Smashed (a charge, a shock wave): the boss's flying-off picture, no sound.
    void personHit() override;

protected:
    friend class ClassPig;  // createRoadObject builds it
    SmallBoss(int kind, int lane);

private:
    void shovePig();
};
