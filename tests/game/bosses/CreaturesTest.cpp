// The creatures and the chapter hazards on a real run: a creature drops once per
// crossing, when it reaches its drop lane (so sooner above lane 4 when it enters from the
// right), the drop is held to its own lane and holds the runner until the struggle button
// or the 5 s timer frees it, creatures cross on during a pause while their drops start
// paused; the volcano's lumps leave at 2.3 s, 4.3 s, ... and land at the top of a lane;
// the bird's ice is made 0.3 s after it stops, at the drop point.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../run/RunFixture.h"
#include "engine/ControlButton.h"
#include "road/Bird.h"
#include "road/Cobwebs.h"
#include "road/FlyMagma.h"
#include "road/MoveIce.h"
#include "road/MoveMagma.h"
#include "road/MoveMud.h"
#include "road/MoveSand.h"
#include "road/MudMonster.h"
#include "road/SandMonster.h"
#include "road/Spiders.h"
#include "road/Volcano.h"

namespace {

// These helpers find creatures and drops on the layer and wait for events frame by frame. Tests
// keep a RefPtr to whatever they follow, because lumps, drops and creatures leave the road while
// their lane or parent is still to be read.
class CreaturesTest : public RunFixture {
protected:
    static void putRunner(int lane) {
        person()->roadNum = lane;
        person()->setPosition(person()->getPersonPos());
    }
    // The cast to Spiders also matches the mud monster, the sand monster and the bird, which
    // derive from it, so one helper serves all the chapters.
    static std::vector<Spiders*> creatures() {
        std::vector<Spiders*> found;
        for (engine::Node* child : layer()->getChildren())
            if (auto* creature = dynamic_cast<Spiders*>(child)) found.push_back(creature);
        return found;
    }
    static double laneX(int lane) { return global()->getStartPosByRoadNum(lane).x; }
    // Lumps that left the road this frame, each matched by magma that starts at the top of
    // the lump's lane.
    static int landedMagma(const std::vector<engine::RefPtr<ClassPig>>& lumps,
                           std::vector<bool>& done) {
        // Growing the vector keeps the old flags and adds false for new lumps. Flags and lumps
        // match by index, so the caller may append lumps but must not reorder or remove them.
        done.resize(lumps.size(), false);
        int count = 0;
        for (size_t i = 0; i < lumps.size(); ++i) {
            if (done[i] || lumps[i]->getParent()) continue;
            // The lump is marked before the search, so it gets one chance: its magma must be on
            // the road in the very frame the lump is first seen gone. A lump without magma is not
            // counted later either.
            done[i] = true;
            int lane = lumps[i]->m_roadNum;
            bool found = false;
            for (ClassPig* magma : roadObjects("MoveMagma")) {
                auto* flowing = static_cast<ClassFences*>(magma);
                // The start position is compared, not the current one, since the magma may already
                // have moved. The literal 643 also pins the height of the lane tops, which a
                // comparison with the lane table alone would not.
                if (magma->m_roadNum == lane &&
                    flowing->getStartPos() == global()->getStartPosByRoadNum(lane) &&
                    flowing->getStartPos().y == 643)
                    found = true;
            }
            count += found ? 1 : 0;
        }
        return count;
    }
    // Waits at most 180 frames, which is 3 s. The state is tested before a frame is run, so a
    // creature that has already stopped costs no time and the caller's count starts at the stop.
    static bool runUntilStopped(const Spiders* creature) {
        for (int frames = 0; frames < 3 * 60; ++frames) {
            if (creature->isStopped()) return true;
            runFrames(1);
        }
        return false;
    }
};

struct CreatureCase {
    int level;
    Spiders* (*create)(bool side);
    const char* drop;
    Em_AttackPersonObj kind;
};

// The four wrappers share one signature, which the case table's function pointer needs: a pointer
// to a function with another return type would not convert, even if that type derives from
// Spiders.
Spiders* spider(bool side) {
    return Spiders::create(side);
}
Spiders* mudMonster(bool side) {
    return MudMonster::create(side);
}
Spiders* sandMonster(bool side) {
    return SandMonster::create(side);
}
Spiders* bird(bool side) {
    return Bird::create(side);
}

class CreatureTest : public CreaturesTest, public ::testing::WithParamInterface<CreatureCase> {};

// Sixteen creatures start together, eight from each side, with drop lanes that differ between
// them. The test times every drop, compares it with the distance walked, then matches drops to
// lanes.
TEST_P(CreatureTest, DropsOnceWhenItReachesItsLaneAndOnlyIntoThatLane) {
    const CreatureCase& c = GetParam();
    startRun(c.level);
    putRunner(2);
    std::vector<engine::RefPtr<Spiders>> crossing;
    for (int i = 0; i < 16; ++i)
        crossing.emplace_back(c.create(i % 2 == 0));
    // Holds the first frame in which each creature reports its drop. The loop above ends early
    // once all sixteen are in, and after 200 frames at the latest.
    std::map<Spiders*, double> droppedAt;
    // The last drop comes 1.4 s in, long before the first could reach the runner.
    for (int frame = 1; frame <= 200 && droppedAt.size() < crossing.size(); ++frame) {
        runFrames(1);
        for (auto& creature : crossing)
            if (creature->hasDropped() && !droppedAt.count(creature.get()))
                droppedAt[creature.get()] = frame * kFrame;
    }
    ASSERT_EQ(droppedAt.size(), crossing.size());
    runSeconds(0.35);  // a bird's ice falls for 0.3 s before it is on the road
    std::map<bool, std::map<int, double>> byLane;  // side -> lane -> seconds
    for (auto& creature : crossing) {
        int lane = creature->getDoRoadNum();
        // Creatures enter at x 580 from the right or x -100 from the left and cover 300 units a
        // second. For a lane at x 280 that would be 300 units and 1 s from the right, but 380
        // units and about 1.27 s from the left.
        double walk = creature->isFromRight() ? 580 - laneX(lane) : laneX(lane) + 100;
        EXPECT_NEAR(droppedAt[creature.get()], walk / 300, 2 * kFrame) << "lane " << lane;
        byLane[creature->isFromRight()][lane] = droppedAt[creature.get()];
    }
    // Needed before the comparison below, because operator[] on a map adds a 0 for a missing lane
    // and the times compared would then be meaningless.
    ASSERT_TRUE(byLane[true].count(0) && byLane[true].count(4)) << "seed gives both lanes";
    // Lane 4 lies further right than lane 0, so a creature from the right reaches it sooner.
    EXPECT_LT(byLane[true][4], byLane[true][0]);
    std::vector<ClassPig*> drops = roadObjects(c.drop);
    ASSERT_EQ(drops.size(), crossing.size()) << "one drop per crossing";
    // Comparing whole maps checks every lane at once: a drop in the wrong lane changes two counts
    // even though the total stays at sixteen.
    std::map<int, int> perLane, dropsPerLane;
    for (auto& creature : crossing)
        ++perLane[creature->getDoRoadNum()];
    for (ClassPig* drop : drops)
        ++dropsPerLane[drop->m_roadNum];
    EXPECT_EQ(dropsPerLane, perLane);
    for (ClassPig* drop : drops) {
        auto* placed = static_cast<ClassFences*>(drop);
        // The drops have been moving for different times by now, so the start position is checked
        // in place of the current one.
        EXPECT_EQ(placed->getStartPos(), global()->getStartPosByRoadNum(drop->m_roadNum));
    }
    runSeconds(1.5);
    EXPECT_TRUE(creatures().empty()) << "every creature has crossed and gone";
    // Some drops may have left the road by now, so fewer is fine, while more than sixteen would
    // mean that a creature dropped twice.
    EXPECT_LE(roadObjects(c.drop).size(), crossing.size()) << "no drop on the way out";
}

INSTANTIATE_TEST_SUITE_P(Chapters, CreatureTest,
                         ::testing::Values(CreatureCase{2, spider, "Cobwebs", Em_AttackCobwebs},
                                           CreatureCase{7, mudMonster, "MoveMud", Em_AttackMud},
                                           CreatureCase{12, sandMonster, "MoveSand", Em_AttackSand},
                                           CreatureCase{22, bird, "MoveIce", Em_AttackIce}),
                         [](const auto& info) { return std::string(info.param.drop); });

struct HoldCase {
    const char* name;
    // The runner stands in lane 1, so a drop in lane 1 must hold him and a drop in another lane
    // must not.
    int dropLane;
    // Chooses which drop is created and is also the value expected in m_attackObj after the hit.
    Em_AttackPersonObj kind;
};

class HoldTest : public CreaturesTest, public ::testing::WithParamInterface<HoldCase> {};

// Each drop is created directly at the top of its lane, without a creature, so the hold is tested
// apart from the crossing. The cases in other lanes end after the blood check, as there is no hold
// to time.
TEST_P(HoldTest, ADropHoldsOnlyARunnerOfItsLaneUntilTheHoldTimesOut) {
    const HoldCase& c = GetParam();
    startRun(2);
    putRunner(1);
    engine::Vec2 top = global()->getStartPosByRoadNum(c.dropLane);
    engine::RefPtr<ClassPig> drop;
    switch (c.kind) {
        case Em_AttackCobwebs:
            drop = Cobwebs::create(0, c.dropLane, top);
            break;
        case Em_AttackMud:
            drop = MoveMud::create(0, c.dropLane, top);
            break;
        case Em_AttackSand:
            drop = MoveSand::create(0, c.dropLane, top);
            break;
        case Em_AttackMagma:
            drop = MoveMagma::create(0, c.dropLane, top);
            break;
        default:
            drop = MoveIce::create(0, c.dropLane, top);
            break;
    }
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->getZOrder(), 0);
    EXPECT_FLOAT_EQ(drop->m_speed, 200);
    bool held = false;
    // The loop stops at the frame of the hit, so the 5 s below are counted from there. For a drop
    // in another lane it runs its full four seconds, long enough to show that the drop goes by
    // without holding.
    for (int frame = 0; frame < 4 * 60 && !held; ++frame) {
        runFrames(1);
        held = person()->m_isAttacked;
    }
    EXPECT_EQ(held, c.dropLane == 1);
    EXPECT_EQ(person()->m_blood, 3) << "a hold costs no blood";
    if (!held) return;
    EXPECT_EQ(drop->getParent(), nullptr) << "the drop leaves at the hit";
    EXPECT_EQ(person()->m_attackObj, c.kind);
    EXPECT_TRUE(hud()->getStruggleBtn()->isVisible());
    // The move is asked for while held, and the lane must stay 1.
    person()->rightMove();
    EXPECT_EQ(person()->roadNum, 1) << "held fast";
    // Brackets the end of the 5 s hold: still held two frames before it, free one frame after it.
    runSeconds(5 - 2 * kFrame);
    EXPECT_TRUE(person()->m_isAttacked);
    runFrames(3);
    EXPECT_FALSE(person()->m_isAttacked);
    EXPECT_FALSE(hud()->getStruggleBtn()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HoldTest,
    ::testing::Values(HoldCase{"Cobweb", 1, Em_AttackCobwebs}, HoldCase{"Mud", 1, Em_AttackMud},
                      HoldCase{"Sand", 1, Em_AttackSand}, HoldCase{"Magma", 1, Em_AttackMagma},
                      HoldCase{"Ice", 1, Em_AttackIce}, HoldCase{"MudNextLane", 2, Em_AttackMud},
                      HoldCase{"IceFarLane", 4, Em_AttackIce}),
    [](const auto& info) { return std::string(info.param.name); });

// The hold is started by a direct call, so no drop is needed. The number of presses may lie
// anywhere from 5 to 10, and the limit of 20 ends the loop if the button does not free the runner.
TEST_F(CreaturesTest, TheStruggleButtonFreesAHeldRunner) {
    startRun(7);
    putRunner(3);
    person()->attackByMonster(Em_AttackMud);
    ASSERT_TRUE(person()->m_isAttacked);
    int presses = 0;
    while (person()->m_isAttacked && presses < 20) {
        tap(centreOf(hud()->getStruggleBtn()));
        ++presses;
    }
    EXPECT_FALSE(person()->m_isAttacked);
    EXPECT_GE(presses, 5);
    EXPECT_LE(presses, 10);
    EXPECT_EQ(person()->getChildByTag(ClassPerson::kAttackPicTag), nullptr);
}

TEST_F(CreaturesTest, ACreatureCrossesOnDuringAPauseAndItsDropStartsPaused) {
    startRun(2);
    engine::RefPtr<Spiders> creature = Spiders::create(true);
    hud()->pauseGame();
    float x = creature->getPositionX();
    // The longest walk to a drop lane takes about 1.4 s, so the drop has happened whichever lane
    // this creature was given.
    runSeconds(1.5);
    EXPECT_LT(creature->getPositionX(), x) << "still crossing";
    ASSERT_TRUE(creature->hasDropped());
    std::vector<ClassPig*> webs = roadObjects("Cobwebs");
    ASSERT_EQ(webs.size(), 1u);
    engine::RefPtr<ClassPig> web = webs[0];
    EXPECT_EQ(web->stateName(), "paused");
    engine::Vec2 at = web->getPosition();
    // A whole second without movement shows that the web is really held still. After the resume
    // its y must fall, so the pause did not leave it stuck.
    runSeconds(1);
    EXPECT_EQ(web->getPosition(), at);
    hud()->resumeGame();
    runSeconds(0.5);
    EXPECT_LT(web->getPositionY(), at.y);
}

TEST_F(CreaturesTest, TheVolcanoThrowsALumpEveryTwoSecondsThatFlowsDownALane) {
    startRun(17);
    std::vector<ClassPig*> volcanoes = roadObjects("Volcano");
    ASSERT_EQ(volcanoes.size(), 1u) << "a chapter-4 run has its volcano";
    engine::RefPtr<ClassPig> volcano = volcanoes[0];
    // Lumps from the run's own volcano, counted from its start-up (one frame ago).
    std::vector<double> thrown;
    std::vector<engine::RefPtr<ClassPig>> lumps;
    std::vector<bool> landedLanes;
    int landed = 0;
    // At 7.5 s the third lump, thrown at 6.3 s, has had 1.2 s to land, while a fourth would not
    // leave before 8.3 s.
    for (int frame = 2; frame <= 7.5 * 60; ++frame) {
        runFrames(1);
        // Lumps are told apart by address. The list keeps a reference to each one, so the memory
        // of a lump that has landed cannot be reused by a new lump, which would then pass for a
        // known one.
        for (ClassPig* lump : roadObjects("FlyMagma")) {
            bool known = false;
            for (auto& seen : lumps)
                known |= seen.get() == lump;
            if (known) continue;
            lumps.emplace_back(lump);
            thrown.push_back(frame * kFrame);
        }
        // Runs every frame, after new lumps are added, because a lump is matched with its magma in
        // the frame it disappears.
        landed += landedMagma(lumps, landedLanes);
    }
    ASSERT_EQ(thrown.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(thrown[i], 2.3 + 2 * i, 2 * kFrame);
    EXPECT_EQ(landed, 3) << "each lump became magma at the top of its lane";
}

TEST_F(CreaturesTest, OnlyChapterFourHasTheVolcanoAndItsTimerStandsStillInAPause) {
    // Each pass starts a fresh run in one of the other four chapters: 1, 2, 3 and 5.
    for (int level : {2, 7, 12, 22})
        EXPECT_TRUE(startRun(level) && roadObjects("Volcano").empty()) << level;
    startRun(20);
    hud()->pauseGame();
    // Three seconds would be enough for the first throw at 2.3 s if the timer ran during the
    // pause. Afterwards 2.25 s is still too early, and 0.1 s more passes the mark.
    runSeconds(3);
    EXPECT_TRUE(roadObjects("FlyMagma").empty());
    hud()->resumeGame();
    runSeconds(2.25);
    EXPECT_TRUE(roadObjects("FlyMagma").empty());
    runSeconds(0.1);
    EXPECT_EQ(roadObjects("FlyMagma").size(), 1u);
}

TEST_F(CreaturesTest, TheIceIsMadeAtTheDropPointAThirdOfASecondAfterTheBirdStops) {
    startRun(22);
    for (bool side : {true, false}) {
        engine::RefPtr<Spiders> creature = Bird::create(side);
        auto* flier = static_cast<Bird*>(creature.get());
        EXPECT_EQ(flier->getIceSprite()->isFlipX(), !side);
        // The ice hangs 30 units from the bird's centre on the side it flies towards: left for a
        // bird from the right, right for one from the left.
        EXPECT_FLOAT_EQ(flier->getIceSprite()->getPositionX() - flier->getContentSize().width / 2,
                        side ? -30 : 30);
        ASSERT_TRUE(runUntilStopped(creature.get()));
        int frames = 0;
        // Counts frames from the stop until the ice is on the road. The 0.3 s is about 18 frames,
        // and the limit of 60 keeps a bird that makes no ice from hanging the test.
        while (roadObjects("MoveIce").empty() && frames < 60) {
            runFrames(1);
            ++frames;
        }
        EXPECT_NEAR(frames * kFrame, 0.3, 1.5 * kFrame) << side;
        std::vector<ClassPig*> ice = roadObjects("MoveIce");
        ASSERT_EQ(ice.size(), 1u);
        auto* block = static_cast<ClassFences*>(ice[0]);
        EXPECT_EQ(block->getStartPos(), creature->getDoPoint());
        EXPECT_EQ(block->m_roadNum, creature->getDoRoadNum());
        // The block on the road takes the place of the ice the bird carried, so the carried sprite
        // must be hidden or two would show.
        EXPECT_FALSE(flier->getIceSprite()->isVisible());
        // The second side waits for ice to appear and expects exactly one block, so the first
        // block must not still be on the road by then.
        block->moveSelf();
    }
}

}  // namespace
