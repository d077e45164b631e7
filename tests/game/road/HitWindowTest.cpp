// Where each road object of the road meets the runner: pickups (bone, stone) as soon as
// the two boxes overlap, the others (chest, fence, droppings) only once the boxes overlap
// by 30 units across and 40 along the lane (the scale left out); always in the runner's
// own lane, and never once the runner is dead.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RoadFixture.h"
#include "road/ClassBianBian.h"
#include "road/ClassFences.h"
#include "road/ClassProps.h"
#include "road/MoveChest.h"
#include "road/MoveDownStone.h"

namespace {

using Maker = std::function<ClassPig*(int lane)>;

struct Kind {
    const char* name;
    Maker make;
    bool inset;  // base hit test (30/40 inset) rather than plain box overlap
};

const Kind kKinds[] = {
    {"Bone", [](int lane) { return ClassProps::create(0, lane); }, false},
    {"Stone", [](int lane) { return MoveDownStone::create(0, lane); }, false},
    {"Chest",
     [](int lane) {
         return MoveChest::create(0, lane, {240, 643});
     },
     true},
    {"Fence",
     [](int lane) {
         return ClassFences::create(0, lane, {240, 643});
     },
     true},
    {"Droppings",
     [](int lane) {
         return ClassBianBian::create(0, lane, {240, 643});
     },
     true},
};

// Offsets are measured from where the boxes just touch: gap < 0 overlaps by -gap units.
struct Window {
    const char* name;
    float gapX;
    float gapY;
    int laneOffset;
    bool dead;
    bool hitPlain;
    bool hitInset;
};

const Window kWindows[] = {
    {"SamePlace", -200, -200, 0, false, true, true},
    {"SamePlaceOtherLane", -200, -200, 1, false, false, false},
    {"SamePlaceDeadRunner", -200, -200, 0, true, false, false},
    {"OverlapBy1Across", -1, -200, 0, false, true, false},
    {"OverlapBy1Along", -200, -1, 0, false, true, false},
    {"OverlapBy30Across", -30, -200, 0, false, true, true},
    {"OverlapBy29Across", -29, -200, 0, false, true, false},
    {"OverlapBy40Along", -200, -40, 0, false, true, true},
    {"OverlapBy39Along", -200, -39, 0, false, true, false},
    {"ApartBy1", 1, -200, 0, false, false, false},
};

class HitWindowTest : public RoadFixture,
                      public ::testing::WithParamInterface<std::tuple<Kind, Window>> {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        startQuietRun();
        putRunner(2);
    }
};

TEST_P(HitWindowTest, MeetsTheRunnerOnlyInsideItsWindow) {
    const auto& [kind, window] = GetParam();
    engine::RefPtr<ClassPig> object = kind.make(2);
    ASSERT_TRUE(object);
    object->pauseMove(0);
    object->setScale(1);
    object->m_roadNum = 2 + window.laneOffset;
    person()->m_isAlive = !window.dead;

    const engine::Size own = object->getContentSize();
    const engine::Size runner = person()->getContentSize();
    const engine::Vec2 at = person()->getPosition();
    // dx, dy beyond the touching distance (half sizes added), clamped to the same place.
    float dx = std::max(0.0f, (own.width + runner.width) / 2 + window.gapX);
    float dy = std::max(0.0f, (own.height + runner.height) / 2 + window.gapY);
    object->setPosition(at.x + dx, at.y + dy);
    EXPECT_EQ(object->isHitPerson(), kind.inset ? window.hitInset : window.hitPlain);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HitWindowTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kWindows)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
