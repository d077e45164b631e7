// Obstacles on a real run: the fence (1 blood once, knocked over, harmless to a charging
// runner), the droppings (dizzy or skidding, armed while the runner ignores them), the
// attracting star (holds 0.5 s, pulls one lane towards itself), debris (touches nothing),
// obstacles made during a pause, and the shock wave at the end of a charge.

#include <gtest/gtest.h>

#include <string>

#include "RoadFixture.h"
#include "engine/Sprite.h"
#include "road/AbsorbStar.h"
#include "road/ClassBianBian.h"
#include "road/ClassFences.h"
#include "road/ClassProps.h"
#include "road/HitWaves.h"
#include "road/MoveChest.h"
#include "road/PigHittedFly.h"
#include "road/RoadDebris.h"

namespace {

// Starts each test on a quiet run, so the objects a test creates are the ones its runner meets.
// Tests hold them in a RefPtr to be able to read their state after they have left the road.
class ObstaclesTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        startQuietRun();
    }
    // The upper end of a lane, at height 643, where objects enter before moving down to smaller y.
    static engine::Vec2 laneTop(int lane) { return global()->getStartPosByRoadNum(lane); }
};

// The runner starts with 3 blood, so bloodAfter is 2 after one hit and 3 when unharmed.
struct FenceCase {
    const char* name;
    int fenceLane;
    bool charging;
    int bloodAfter;
    bool knockedOver;
};

class FenceTest : public ObstaclesTest, public ::testing::WithParamInterface<FenceCase> {};

TEST_P(FenceTest, HitsARunnerOfItsLaneOnceAndLiesKnockedOver) {
    putRunner(1);
    if (GetParam().charging) person()->impact(true);
    // The reference keeps the fence alive past the end of its trip; its sprite and state are read
    // only then.
    engine::RefPtr<ClassFences> fence =
        ClassFences::create(0, GetParam().fenceLane, laneTop(GetParam().fenceLane));
    ASSERT_TRUE(fence);
    EXPECT_EQ(fence->getZOrder(), 0);
    EXPECT_EQ(fence->m_damage, 1);

    // Plays the game until the fence has left the road. During a charge the road runs twice as
    // fast, so half the usual time is expected.
    double gone = secondsUntilGone(fence.get());
    // Knocked over or not, the fence goes all the way down its lane.
    EXPECT_NEAR(gone, kTripSeconds / (GetParam().charging ? 2 : 1), 2 * kFrame);
    EXPECT_EQ(person()->m_blood, GetParam().bloodAfter);
    // Compares two truth values, so a fence that was missed must also still be upright.
    EXPECT_EQ(fence->m_sprite->getRotation() == 90, GetParam().knockedOver);
    EXPECT_EQ(fence->stateName() == "knockedOver", GetParam().knockedOver);
}

// A charging runner knocks the fence over as well but keeps all 3 blood. The other lanes check
// that neither a neighbouring nor a distant fence reacts.
INSTANTIATE_TEST_SUITE_P(Cases, FenceTest,
                         ::testing::Values(FenceCase{"SameLane", 1, false, 2, true},
                                           FenceCase{"SameLaneCharging", 1, true, 3, true},
                                           FenceCase{"NextLane", 2, false, 3, false},
                                           FenceCase{"FarLane", 4, false, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObstaclesTest, DroppingsMakeTheRunnerDizzyOrSkidAndLeaveTheRoad) {
    putRunner(3);
    engine::RefPtr<ClassBianBian> droppings = ClassBianBian::create(0, 3, laneTop(3));
    double gone = secondsUntilGone(droppings.get());
    EXPECT_GT(gone, 0);
    // Droppings that were merely passed would need the full trip; going at least 0.1 s sooner
    // shows that the runner took them.
    EXPECT_LT(gone, kTripSeconds - 0.1);  // taken on the way, not at the end of the lane
    // Unequal flags mean exactly one of the two effects, and the test accepts either.
    EXPECT_NE(person()->m_isDizziness, person()->m_isDahua);
    EXPECT_TRUE(audioCalled("playEffect Music/hitbianbian.wav"));
}

TEST_F(ObstaclesTest, DroppingsInAnotherLanePassByHarmlessly) {
    putRunner(3);
    engine::RefPtr<ClassBianBian> droppings = ClassBianBian::create(0, 2, laneTop(2));
    // A neighbouring lane is enough to be missed, so the droppings last for the whole trip.
    EXPECT_NEAR(secondsUntilGone(droppings.get()), kTripSeconds, 2 * kFrame);
    EXPECT_FALSE(person()->m_isDizziness || person()->m_isDahua);
}

// Ignored droppings stay armed and take effect as soon as the runner can be affected.
TEST_F(ObstaclesTest, DroppingsIgnoredByADizzyRunnerStayArmedUntilTheyCanAct) {
    putRunner(2);
    // Set directly, so the runner is already affected before the droppings reach it.
    person()->m_isDizziness = true;
    engine::RefPtr<ClassBianBian> droppings = ClassBianBian::create(0, 2, laneTop(2));
    ASSERT_TRUE(runUntil([&] { return droppings->isHitPerson(); }));
    // The boxes keep overlapping for these frames. Droppings that reacted to the first contact
    // alone would be gone or no longer testing.
    runFrames(3);
    EXPECT_TRUE(onRoad(droppings.get()));
    EXPECT_EQ(droppings->stateName(), "testing");

    person()->noDizzinessOrDahua();
    // One frame is enough, because the droppings are still over the runner and check again at
    // once.
    runFrames(1);
    EXPECT_FALSE(onRoad(droppings.get()));
    EXPECT_TRUE(person()->m_isDizziness || person()->m_isDahua);
}

TEST_F(ObstaclesTest, DroppingsTouchedWhileChargingStayOnTheRoad) {
    putRunner(2);
    person()->impact(true);
    engine::RefPtr<ClassBianBian> droppings = ClassBianBian::create(0, 2, laneTop(2));
    ASSERT_TRUE(runUntil([&] { return droppings->isHitPerson(); }));
    runFrames(2);
    EXPECT_TRUE(onRoad(droppings.get()));
    EXPECT_EQ(droppings->stateName(), "testing");
    // Serves as an upper limit: the droppings must leave within half a trip, carried off the end
    // of the lane and not taken.
    EXPECT_NEAR(secondsUntilGone(droppings.get()), 0, kTripSeconds / 2);
    EXPECT_FALSE(person()->m_isDizziness || person()->m_isDahua);
}

// Lanes are numbered from 0 to 4; laneAfter is the runner's lane once the star has pulled.
struct StarCase {
    const char* name;
    int starLane;
    int runnerLane;
    int laneAfter;
};

class AbsorbStarTest : public ObstaclesTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(AbsorbStarTest, HoldsHalfASecondAtTheRunnersRowThenPullsOneLane) {
    putRunner(GetParam().runnerLane);
    engine::RefPtr<AbsorbStar> star =
        AbsorbStar::create(GetParam().starLane, laneTop(GetParam().starLane));
    ASSERT_TRUE(star);
    ASSERT_TRUE(runUntil([&] { return star->stateName() == "holding"; }));
    // The star stops in the first frame in which it is level with the runner or just below, so
    // equality cannot be expected.
    EXPECT_LE(star->getPositionY(), person()->getPositionY());
    engine::Vec2 held = star->getPosition();
    EXPECT_EQ(star->m_sprite->getNumberOfRunningActions(), 1u);  // sparkling

    // At 0.4 s the hold of 0.5 s is still on, so neither star nor runner may have moved. The next
    // 0.15 s lead to 0.55 s, just past the pull.
    runSeconds(0.4);
    EXPECT_EQ(star->getPosition(), held);
    EXPECT_EQ(person()->roadNum, GetParam().runnerLane);
    runSeconds(0.15);
    EXPECT_EQ(person()->roadNum, GetParam().laneAfter);
    // The runner already stands at its new lane's position, with no sideways slide left to wait
    // for.
    EXPECT_EQ(person()->getPosition(), person()->getPersonPos());
    runFrames(2);
    EXPECT_LT(star->getPositionY(), held.y);  // on its way again, no longer watching
    EXPECT_EQ(star->stateName(), "passing");
    EXPECT_GT(secondsUntilGone(star.get()), 0);
}

// The pull is one lane towards the star whatever the distance: from 1 with the star in 4 to lane
// 2, from 4 with the star in 0 to lane 3. In the same lane nothing changes.
INSTANTIATE_TEST_SUITE_P(Lanes, AbsorbStarTest,
                         ::testing::Values(StarCase{"RightOfTheRunner", 3, 2, 3},
                                           StarCase{"FarRight", 4, 1, 2},
                                           StarCase{"FarLeft", 0, 4, 3},
                                           StarCase{"SameLane", 2, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObstaclesTest, DebrisDriftsDownTouchingNothing) {
    putRunner(1);
    engine::RefPtr<RoadDebris> debris = RoadDebris::create(3, 1);
    ASSERT_TRUE(debris);
    // The second argument names the folder and the first the picture, so (3, 1) gives
    // "RoadDebris/1/3.png".
    EXPECT_EQ(debris->m_sprite->getPictureName(), "RoadDebris/1/3.png");
    // An empty size leaves no box that could overlap the runner's.
    EXPECT_EQ(debris->getContentSize(), engine::Size());
    EXPECT_EQ(debris->getZOrder(), GameScene::kRoadObjectZ);
    EXPECT_EQ(debris->stateName(), "passing");
    EXPECT_NEAR(secondsUntilGone(debris.get()), kTripSeconds, 2 * kFrame);
    EXPECT_EQ(person()->m_blood, 3);
}

// An obstacle dropped while the game is paused waits for the game.
TEST_F(ObstaclesTest, ObstaclesMadeDuringAPauseStandStillUntilTheGameResumes) {
    // The pause comes before the objects are made, so they must take it over at creation and
    // cannot rely on being told when it starts.
    hud()->pauseGame();
    engine::RefPtr<ClassPig> made[] = {
        ClassFences::create(0, 0, laneTop(0)), AbsorbStar::create(1, laneTop(1)),
        ClassBianBian::create(0, 3, laneTop(3)), MoveChest::create(0, 4, laneTop(4))};
    runSeconds(1);
    // 643 is the top of the lanes, where all four were placed; a whole second must not have moved
    // them.
    for (const auto& object : made)
        EXPECT_EQ(object->getPositionY(), 643) << object->getTypeName();
    hud()->resumeGame();
    runSeconds(0.5);
    for (const auto& object : made)
        EXPECT_LT(object->getPositionY(), 643) << object->getTypeName();
}

// A marked pig (type Em_MoveDownPig) standing still at `point`.
engine::RefPtr<ClassPig> pigAt(const engine::Vec2& point, Em_MoveDownType type) {
    // The type is what the shock wave goes by. Movement is stopped so that the pig waits at its
    // point, and scale 1 gives it its full size there.
    engine::RefPtr<ClassPig> pig = ClassPig::create(0, 2);
    pig->setProperties(type);
    pig->pauseMove(0);
    pig->setPosition(point);
    pig->setScale(1);
    return pig;
}

TEST_F(ObstaclesTest, ShockWaveSmashesThePigsInItsWayOnly) {
    putRunner(2);
    person()->impact(true);
    // The wave is made directly while the charge is still on, so this test does not depend on how
    // a charge ends.
    HitWaves* wave = HitWaves::create(person()->getPosition());
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getParent(), layer());
    EXPECT_EQ(wave->getZOrder(), 0);

    const float x = person()->getPositionX();
    // All but one of the objects stand in the wave's path between 450 and 500. Two are marked
    // pigs, one of them 10 units off centre; the unmarked pig, the debris and the bone lie between
    // them, so the wave passes over them and must spare them.
    engine::RefPtr<ClassPig> inWay = pigAt({x, 450}, Em_MoveDownPig);
    engine::RefPtr<ClassPig> inWayOther = pigAt({x + 10, 500}, Em_MoveDownPig);
    engine::RefPtr<ClassPig> unmarked = pigAt({x, 480}, Em_MoveDownOther);
    engine::RefPtr<ClassPig> aside = pigAt({20, 450}, Em_MoveDownPig);
    engine::RefPtr<ClassPig> debris = RoadDebris::create(1, 2);
    debris->pauseMove(0);
    debris->setPosition(x, 460);
    engine::RefPtr<ClassPig> bone = ClassProps::create(0, 2);
    bone->pauseMove(0);
    bone->setPosition(x, 470);

    // Up to the top of the centre lane at 1000 units/s, then gone.
    double seconds = (643 - wave->getPositionY()) / 1000;
    // The distance to 643 at 1000 units per second gives the time: a wave starting at 243 would
    // need 400 / 1000 = 0.4 s. Two more frames allow for rounding to whole frames.
    runSeconds(seconds + 2 * kFrame);
    EXPECT_EQ(countOnRoad<HitWaves>(), 0);
    EXPECT_FALSE(onRoad(inWay.get()));
    EXPECT_FALSE(onRoad(inWayOther.get()));
    // Each smashed pig is replaced by one flying pig, so two are expected and none for the objects
    // spared.
    EXPECT_EQ(countOnRoad<PigHittedFly>(), 2);
    EXPECT_TRUE(onRoad(unmarked.get()));
    EXPECT_TRUE(onRoad(aside.get()));
    EXPECT_TRUE(onRoad(debris.get()));
    EXPECT_TRUE(onRoad(bone.get()));
}

TEST_F(ObstaclesTest, ChargeEndsWithAShockWaveFromTheCentreLane) {
    // Starts in the outermost lane so that the move to the centre lane, 2, can be seen.
    putRunner(4);
    person()->impact(true);
    runSeconds(1);
    person()->impact(false);
    // No frame has run since the charge ended, so the wave must be created within impact(false)
    // itself.
    ASSERT_EQ(countOnRoad<HitWaves>(), 1);
    // It starts where the raised runner stood in the centre lane, before it came down.
    EXPECT_EQ(person()->roadNum, 2);
    // The layer is searched by type because impact returns no wave.
    for (engine::Node* child : layer()->getChildren()) {
        if (dynamic_cast<HitWaves*>(child)) {
            // A charging runner is raised by 200 and has already come down here, so the wave's
            // start lies 200 above its present position.
            EXPECT_EQ(child->getPosition(), person()->getPosition() + engine::Vec2(0, 200));
        }
    }
    // The 200 comes off the distance because the wave started that much higher than the runner now
    // stands.
    runSeconds((643 - person()->getPositionY() - 200) / 1000 + 2 * kFrame);
    EXPECT_EQ(countOnRoad<HitWaves>(), 0);
}

}  // namespace
