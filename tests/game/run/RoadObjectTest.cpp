// The road object base: the trip down a lane (643 / speed seconds, halved by a charge,
// with the speed factor taken by objects born during a charge) and the base hit test's
// window (half sizes minus 30 across, minus 40 along the road, same lane, runner alive).

#include <cmath>

#include "RunFixture.h"
#include "engine/Action.h"
#include "road/PigHittedFly.h"

namespace {

class RoadObjectTest : public RunFixture {
protected:
    // Frames until the object leaves the road, at most `limit`.
    static int framesOnRoad(ClassPig* pig, int limit) {
        engine::RefPtr<ClassPig> keep(pig);
        for (int frame = 1; frame <= limit; ++frame) {
            runFrames(1);
            if (!pig->getParent()) return frame;
        }
        return -1;
    }
};

}  // namespace

TEST_F(RoadObjectTest, TripTakes643OverSpeedAndHalfThatDuringACharge) {
    startRun(2);
    // Lane 0, away from the runner in lane 2: 643 / 200 = 3.215 s = 192.9 frames.
    ClassPig* pig = ClassPig::create(0, 0);
    ASSERT_NE(pig, nullptr);
    EXPECT_FLOAT_EQ(pig->m_speed, 200);
    EXPECT_EQ(pig->getPosition(), global()->getStartPosByRoadNum(0));
    EXPECT_FLOAT_EQ(pig->getScale(), ClassPig::kStartScale);
    EXPECT_EQ(framesOnRoad(pig, 400), 193);

    person()->impact(true);
    ClassPig* fast = ClassPig::create(0, 4);  // born during the charge: factor 2 at once
    EXPECT_EQ(framesOnRoad(fast, 400), 97);   // 1.6075 s
}

TEST_F(RoadObjectTest, ChargeDoublesEveryMarkedObjectAndItsEndRestoresThem) {
    startRun(2);
    ClassPig* pig = ClassPig::create(0, 0);
    runSeconds(1);
    person()->impact(true);
    EXPECT_FLOAT_EQ(pig->m_moveAction->getSpeed(), 2);
    person()->impact(false);
    EXPECT_FLOAT_EQ(pig->m_moveAction->getSpeed(), 1);
    // 1 s at factor 1, then the rest of the 3.215 s trip.
    EXPECT_EQ(framesOnRoad(pig, 400), 193 - 60);
}

TEST_F(RoadObjectTest, HitWindowIsHalfSizesMinus30AcrossAndMinus40Along) {
    startRun(2);
    ClassPerson* runner = person();
    ClassPig* pig = ClassPig::create(0, 2);
    pig->pauseMove(0);
    pig->unschedule(&ClassPig::checkHit);
    const engine::Size& own = pig->getContentSize();
    const engine::Size& other = runner->getContentSize();
    float across = std::floor(own.width / 2 + other.width / 2 - 30);
    float along = std::floor(own.height / 2 + other.height / 2 - 40);
    engine::Vec2 at = runner->getPosition();

    struct Case {
        float dx, dy;
        int lane;
        bool hit;
    } cases[] = {
        {0, 0, 2, true},           {across, 0, 2, true},     {-across, along, 2, true},
        {across + 1, 0, 2, false}, {0, along + 1, 2, false}, {0, -(along + 1), 2, false},
        {0, 0, 1, false},  // the next lane never hits, however close
        {0, 0, 3, false},
    };
    for (const Case& c : cases) {
        pig->m_roadNum = c.lane;
        pig->setPosition(at + engine::Vec2(c.dx, c.dy));
        EXPECT_EQ(pig->isHitPerson(), c.hit) << c.dx << "," << c.dy << " lane " << c.lane;
    }
    pig->m_roadNum = 2;
    pig->setPosition(at);
    runner->m_isAlive = false;
    EXPECT_FALSE(pig->isHitPerson());
}

TEST_F(RoadObjectTest, SmashedPigFliesOffAndIsGoneAfterTwoSeconds) {
    startRun(2);
    ClassPig* pig = ClassPig::create(0, 0);
    pig->setProperties(Em_MoveDownPig);
    pig->personHit();
    EXPECT_TRUE(audioCalled("playEffect Music/pighitfly.wav"));
    runFrames(1);
    EXPECT_TRUE(roadObjects().empty());
    auto flying = [] {
        int n = 0;
        for (engine::Node* child : layer()->getChildren())
            n += dynamic_cast<PigHittedFly*>(child) != nullptr;
        return n;
    };
    EXPECT_EQ(flying(), 1);
    runSeconds(1.9);
    EXPECT_EQ(flying(), 1);
    runSeconds(0.2);
    EXPECT_EQ(flying(), 0);
}
