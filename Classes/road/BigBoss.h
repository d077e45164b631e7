#pragma once
// BigBoss: the boss of a big-boss level. It stands at the top of the road (it never comes
// down and has no hit test), and every 5 s it plays its chapter's command animation, jumps
// to the runner's lane and attacks with its chapter's weapon: droppings (chapter 1), an
// attracting star (2), a fence (3) in a random lane, the boss fire down the runner's lane
// (4), frost on the runner (5). Stones the runner throws (FlyStone) cost it one blood each
// through buckleBlood; at 0 the level is won and the level complete panel opens.
//
// Made once by the spawner at the start of a big-boss level (create(0, 2)); it adds itself
// to the run layer (z-order 2), which owns it, and registers itself with
// GameGlobal::setBoss. Its 5 s timer and its animations stand still while the game is
// paused (it carries the road-object marker).

#include <string>

#include "road/ClassPig.h"

class BigBoss : public ClassPig {
public:
    static constexpr float kCommandInterval = 5.0f;  // seconds between attacks
    static constexpr int kStartBlood = 5;

    // kind 0, lane 2 (the spawner's). Null when start-up fails.
    static BigBoss* create(int kind, int lane);
    // The row of the pig table for the chapter: (chapter - 1) x 3 + 3.
    static int tableRow(int chapter);
    // Pictures of the chapter's command animation: 15, 13, 12, 5, 14; 1 for any other.
    static int getCommandFrame(int chapter);

    // Road-object start-up, then scale 0.5, the 5 s attack timer, blood 5, registered.
    bool init() override;
    void initData() override;
    void showImage() override;
    // The big boss tests nothing and does not travel.
    void startCheck() override;
    void impact() override;
    // The command animation's picture is frozen and released with the boss.
    void pauseMove(float dt) override;
    void resumeMove(float dt) override;

    // Every 5 s: the command animation in place of the body, then overCommand.
    void bossCommand(float dt);
    // The animation is over: the body again, then the attack.
    void overCommand();
    // Jumps to the runner's lane and attacks with the chapter's weapon.
    void checkPerson(float dt);
    // A stone reached the boss: blood -= n; at 0 or below the level is won. A boss already
    // beaten takes no more hits (a second stone still in flight changes nothing).
    void buckleBlood(int n);

    // "idle", "commanding", "beaten" or "paused".
    std::string stateName() const override;
    // The base fields and the boss's blood.
    void describeState(engine::NodeState& state) const override;

    int blood = kStartBlood;

protected:
    friend class ClassPig;  // createRoadObject builds it
    BigBoss(int kind, int lane);

private:
    void attack(int chapter, int lane);

    engine::Sprite* m_commandSprite = nullptr;  // the command animation while it plays
};
