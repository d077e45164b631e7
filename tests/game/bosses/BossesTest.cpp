// The bosses on a real run: the small boss (blood on every tick of contact, smashed by a
// charge, shoving only the first pig it overlaps), the big boss (its first attack 5 s plus
// its command animation after it appears, its lane following the runner, each chapter's
// weapon, five stone hits winning, misses and late hits costing nothing) and the boss
// fire's 0.3 s grace.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "../run/RunFixture.h"
#include "engine/CompositeActions.h"
#include "levelend/GameOver.h"
#include "road/AbsorbStar.h"
#include "road/BigBoss.h"
#include "road/BossFire.h"
#include "road/ClassBianBian.h"
#include "road/ClassFences.h"
#include "road/ClassProps.h"
#include "road/FlyStone.h"
#include "road/PigHittedFly.h"
#include "road/SmallBoss.h"

namespace {

// The helpers here serve the small boss, big boss and fire tests alike. putRunner() and
// gameOvers() act on the run in progress, so they come after startRun(), while pigRow() edits the
// shared pig table and is used before a run starts.
class BossesTest : public RunFixture {
protected:
    // The lane is written before getPersonPos() is asked, so the position is read with the new
    // lane in place. The runner jumps there at once, with no frames spent on a walk.
    static void putRunner(int lane) {
        person()->roadNum = lane;
        person()->setPosition(person()->getPersonPos());
    }
    // Returns a reference into the shared table, so a test can overwrite a value in place. A
    // missing id throws, because a reference has no empty value to report it with.
    static PigsProperties& pigRow(int id) {
        for (PigsProperties& row : global()->m_pigsProperties)
            if (row.pigId == id) return row;
        throw std::runtime_error("no pig row");
    }
    // Level complete panels in the running scene, and whether they rate a won run.
    static int gameOvers() {
        // A count rather than a flag lets a test tell one panel from two. Other children of the
        // scene give null in the cast and are skipped.
        int count = 0;
        for (engine::Node* child : director().getRunningScene()->getChildren()) {
            auto* panel = dynamic_cast<GameOver*>(child);
            if (panel && panel->isWon()) ++count;
        }
        return count;
    }
};

TEST_F(BossesTest, ASmallBossCostsItsDamageOnEveryTickOfContact) {
    PigsProperties& row = pigRow(SmallBoss::tableRow(1));  // chapter 1's small boss
    row.damage = 1;
    row.speed = 230;  // not the fixture's 200 for every pig: the boss's own row
    row.speedRange = 3;
    pigRow(1).damage = 3;  // an ordinary pig would kill at once
    startRun(3);
    putRunner(2);
    engine::RefPtr<SmallBoss> boss = SmallBoss::create(0, 2);
    ASSERT_TRUE(boss);
    EXPECT_EQ(boss->m_damage, 1);
    EXPECT_GE(boss->m_speed, 230) << "its row's speed";
    EXPECT_LT(boss->m_speed, 230 + 3) << "plus less than its row's range";
    EXPECT_TRUE(audioCalled("playEffect Music/pigmove.wav"));
    ASSERT_TRUE([&] {
        for (int frames = 0; frames < 600 && person()->m_blood == 3; ++frames)
            runFrames(1);
        return person()->m_blood == 2;
    }());
    runFrames(1);
    EXPECT_EQ(person()->m_blood, 1) << "the next tick of contact hits again";
    runFrames(1);
    EXPECT_EQ(person()->m_blood, 0);
    EXPECT_FALSE(person()->m_isAlive);
}

TEST_F(BossesTest, AChargingRunnerSmashesASmallBossAtTheFirstContact) {
    startRun(8);  // chapter 2
    putRunner(2);
    // The charge begins before the boss exists, so it is already on at the first contact.
    person()->impact(true);
    // The RefPtr keeps the boss alive after it leaves the road, so its parent can still be read
    // once it has been smashed.
    engine::RefPtr<SmallBoss> boss = SmallBoss::create(0, 2);
    for (int frames = 0; frames < 600 && boss->getParent(); ++frames)
        runFrames(1);
    EXPECT_EQ(boss->getParent(), nullptr);
    EXPECT_EQ(person()->m_blood, 3);
    bool flying = false;
    // The smashed boss is gone from the layer by now, so what flies is looked for as a separate
    // node, by its type name.
    for (engine::Node* child : layer()->getChildren())
        flying |= child->getTypeName() == "PigHittedFly";
    EXPECT_TRUE(flying);
    EXPECT_FALSE(audioCalled("playEffect Music/pighitfly.wav")) << "a small boss flies silently";
}

// The bone is created first and shares the lane, so a shove that took the first road object
// instead of the first pig would speed up the bone. The runner waits in lane 0, away from the
// overlap.
TEST_F(BossesTest, ASmallBossShovesOnlyTheFirstPigOfItsLaneThatItOverlaps) {
    startRun(3);
    putRunner(0);
    engine::Vec2 top = global()->getStartPosByRoadNum(3);
    engine::RefPtr<ClassProps> bone = ClassProps::create(0, 3);  // not a pig
    engine::RefPtr<ClassPig> first = ClassPig::create(0, 3);
    engine::RefPtr<ClassPig> second = ClassPig::create(0, 3);
    engine::RefPtr<ClassPig> beside = ClassPig::create(0, 4);
    for (ClassPig* pig : {first.get(), second.get(), beside.get()})
        pig->setProperties(Em_MoveDownPig);
    // With the position made equal, the lane number is what can spare this pig.
    beside->setPosition(top);  // overlapping, but in the next lane
    engine::RefPtr<SmallBoss> boss = SmallBoss::create(0, 3);
    boss->setProperties(Em_MoveDownPig);
    runFrames(1);
    // A shove shows as the move action's speed going from 1 to 2. The second pig overlaps the boss
    // just as well, so its 1 proves that the search ends at the first match.
    EXPECT_FLOAT_EQ(first->m_moveAction->getSpeed(), 2);
    EXPECT_FLOAT_EQ(second->m_moveAction->getSpeed(), 1);
    EXPECT_FLOAT_EQ(beside->m_moveAction->getSpeed(), 1);
    EXPECT_FLOAT_EQ(bone->m_moveAction->getSpeed(), 1);
    EXPECT_FLOAT_EQ(boss->m_moveAction->getSpeed(), 1);
}

// ---- the big boss ------------------------------------------------------------------

struct WeaponCase {
    int level;
    // Each frame lasts 0.1 s, so 15 frames put the first attack at 5 + 1.5 = 6.5 s.
    int commandFrames;
    const char* weapon;  // the class of what the attack puts on the road, "" for frost
};

class BigBossWeaponTest : public BossesTest, public ::testing::WithParamInterface<WeaponCase> {};

// The checks close in on the end of the command. At level 20 its 5 frames last 0.5 s, so the test
// looks two frames before 5.5 s and again three frames later. Boss and runner start in different
// lanes, 2 and 4, which makes the lane change visible.
TEST_P(BigBossWeaponTest, AttacksFiveSecondsPlusItsCommandAfterItAppearsFromTheRunnersLane) {
    const WeaponCase& c = GetParam();
    startRun(c.level);
    putRunner(4);
    engine::RefPtr<BigBoss> boss = BigBoss::create(0, 2);
    ASSERT_TRUE(boss);
    EXPECT_EQ(global()->getBoss(), boss.get());
    EXPECT_EQ(boss->blood, 5);
    EXPECT_FLOAT_EQ(boss->getScale(), 0.5f);
    EXPECT_EQ(BigBoss::getCommandFrame(ClassPig::runChapter()), c.commandFrames);

    // A weapon is found on the road by its class name. Frost puts nothing there, so the runner's
    // frozen flag is read instead.
    auto attacked = [&] {
        if (*c.weapon == 0) return person()->m_isFrozen;
        return !roadObjects(c.weapon).empty();
    };
    runSeconds(5);
    EXPECT_FALSE(attacked());
    EXPECT_EQ(boss->stateName(), "commanding");
    EXPECT_FALSE(boss->m_sprite->isVisible());
    EXPECT_TRUE(audioCalled("playEffect Music/bossfanu.wav"));
    runSeconds(c.commandFrames * 0.1 - 2 * kFrame);
    EXPECT_FALSE(attacked()) << "not before the command animation ends";
    // The boss picks its lane when the attack goes off, not when the command begins: almost at the
    // end of the command it still stands in lane 2.
    EXPECT_EQ(boss->m_roadNum, 2);
    runFrames(3);
    EXPECT_TRUE(attacked());
    EXPECT_EQ(boss->stateName(), "idle");
    EXPECT_TRUE(boss->m_sprite->isVisible());
    EXPECT_EQ(boss->m_roadNum, 4);
    EXPECT_EQ(boss->getPosition(), global()->getStartPosByRoadNum(4));
    if (std::string(c.weapon) == "BossFire") {
        EXPECT_EQ(roadObjects("BossFire")[0]->m_roadNum, 4);
    }

    // The next attack follows the runner again, 5 s after the first command began.
    putRunner(0);
    // Commands start 5 s apart, whatever their length. At level 20 the second starts at 10 s and
    // attacks at 10.5 s, one frame before this wait ends.
    runSeconds(5);
    EXPECT_EQ(boss->m_roadNum, 0);
}

INSTANTIATE_TEST_SUITE_P(Chapters, BigBossWeaponTest,
                         ::testing::Values(WeaponCase{5, 15, "ClassBianBian"},
                                           WeaponCase{10, 13, "AbsorbStar"},
                                           WeaponCase{15, 12, "ClassFences"},
                                           WeaponCase{20, 5, "BossFire"}, WeaponCase{25, 14, ""}),
                         [](const auto& info) {
                             // Test name suffixes must be unique and made of letters, digits or
                             // underscores, which the level number provides.
                             return "Level" + std::to_string(info.param.level);
                         });

TEST_F(BossesTest, FiveStonesThatHitWinAndMissesAndLateHitsCostNothing) {
    startRun(5);
    putRunner(2);
    engine::RefPtr<BigBoss> boss = BigBoss::create(0, 2);
    // The x is read at each throw, so a stone starts below the lane where the boss stands at that
    // moment.
    auto throwStone = [&] { FlyStone::create({boss->getPositionX(), 100}); };

    throwStone();
    // The boss changes lane while the stone flies: a miss.
    boss->setPosition(global()->getStartPosByRoadNum(0));
    runSeconds(0.5);
    EXPECT_EQ(boss->blood, 5);
    // Each stone gets half a second to land before the next one, so blood falls 4, 3, 2, 1 and the
    // boss is still standing after the loop.
    for (int hit = 1; hit <= 4; ++hit) {
        throwStone();
        runSeconds(0.5);
        EXPECT_EQ(boss->blood, 5 - hit);
    }
    EXPECT_EQ(gameOvers(), 0);
    throwStone();
    throwStone();  // a second stone in flight when the boss falls
    runSeconds(0.5);
    EXPECT_EQ(boss->blood, 0);
    EXPECT_EQ(boss->stateName(), "beaten");
    EXPECT_FALSE(boss->isScheduled(&BigBoss::bossCommand)) << "a fallen boss attacks no more";
    // Calls the hit directly, so the guard is tested without depending on a stone's flight.
    boss->buckleBlood(1);
    EXPECT_EQ(boss->blood, 0) << "a beaten boss takes no more hits";
    EXPECT_EQ(gameOvers(), 1) << "one level complete panel, the late stone changes nothing";
}

// The 5 s timer has 4 s on it when the pause begins. After the pause 0.9 s makes 4.9, still idle,
// and 0.2 s more makes 5.1, commanding. Had the 3 s pause counted, the boss would be commanding at
// the first check.
TEST_F(BossesTest, ThePausedBigBossKeepsItsTimerStill) {
    startRun(5);
    engine::RefPtr<BigBoss> boss = BigBoss::create(0, 2);
    runSeconds(4);
    hud()->pauseGame();
    runSeconds(3);
    EXPECT_EQ(boss->stateName(), "paused");
    hud()->resumeGame();
    runSeconds(0.9);
    EXPECT_EQ(boss->stateName(), "idle");
    runSeconds(0.2);
    EXPECT_EQ(boss->stateName(), "commanding");
}

// ---- the boss fire -----------------------------------------------------------------

struct FireCase {
    const char* name;
    double leaveAfter;  // seconds until the runner leaves the lane; < 0: stays
    bool charging;
    bool dies;
};

class BossFireTest : public BossesTest, public ::testing::WithParamInterface<FireCase> {};

// The fire grows for 0.3 s before it can hurt. Leaving at 0.25 s is in time, staying is fatal, and
// a charging runner may stay. The state is read at 0.34 s, just after the growth ends.
TEST_P(BossFireTest, TheRunnerHasTheGrowingPhaseToLeaveTheLane) {
    const FireCase& c = GetParam();
    startRun(18);
    putRunner(1);
    if (c.charging) person()->impact(true);
    engine::RefPtr<BossFire> fire = BossFire::create(1);
    ASSERT_TRUE(fire);
    EXPECT_FLOAT_EQ(fire->getRotation(), 5);
    EXPECT_EQ(fire->getPosition(), global()->getStartPosByRoadNum(1));
    EXPECT_EQ(fire->stateName(), "growing");
    if (c.leaveAfter >= 0) {
        runSeconds(c.leaveAfter);
        EXPECT_TRUE(person()->m_isAlive);
        putRunner(3);
    }
    // The max() turns the -1 of a runner who stays into 0, so each case totals 0.34 s: 0.34 at
    // once, or 0.25 and then 0.09.
    runSeconds(0.34 - std::max(0.0, c.leaveAfter));
    // A death pauses the road, the fire included, so the fatal case finds it paused instead of
    // burning.
    EXPECT_EQ(fire->stateName(), c.dies ? "paused" : "burning");
    EXPECT_EQ(!person()->m_isAlive, c.dies);
}

INSTANTIATE_TEST_SUITE_P(Cases, BossFireTest,
                         ::testing::Values(FireCase{"Stays", -1, false, true},
                                           FireCase{"LeavesAtQuarterSecond", 0.25, false, false},
                                           FireCase{"Charging", -1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fire grows until 0.3 s and burns until 1.3 s. The runner walks in at 0.85 s, the withdrawal
// is seen at about 1.57 s, and by about 1.92 s the fire has left the road.
TEST_F(BossesTest, TheFireBurnsForOneSecondThenWithdrawsAndGoes) {
    startRun(18);
    putRunner(0);
    engine::RefPtr<BossFire> fire = BossFire::create(4);
    EXPECT_FLOAT_EQ(fire->getRotation(), -10);
    runSeconds(0.35);
    EXPECT_EQ(fire->stateName(), "burning");
    runSeconds(0.5);
    putRunner(4);  // walking into the burning lane
    runFrames(1);
    EXPECT_FALSE(person()->m_isAlive);
    hud()->resumeGame();  // the test goes on without the revival offer
    person()->m_isAlive = true;
    // The runner must be out of the lane before more frames run, or the fire, still burning, would
    // kill him again.
    putRunner(0);
    runSeconds(0.7);
    EXPECT_EQ(fire->stateName(), "withdrawing");
    runSeconds(0.35);
    EXPECT_EQ(fire->getParent(), nullptr);
}

}  // namespace
