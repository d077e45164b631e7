// Pickups on a real run: the bone (run counter, player's bones, HUD counter, sound, eaten
// once), the throwing stone (picked up; with no big boss nothing flies) and the chest
// (taken at once); all of them only by a living runner of their own lane.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RoadFixture.h"
#include "engine/LabelAtlas.h"
#include "engine/NodeState.h"
#include "engine/Sprite.h"
#include "frame/Tags.h"
#include "levelend/ChestUI.h"
#include "road/ClassProps.h"
#include "road/FlyStone.h"
#include "road/MoveChest.h"
#include "road/MoveDownStone.h"

namespace {

// The tests put pickups on a run whose spawner is silent, step the engine frame by frame until a
// pickup is eaten or leaves the run layer, and read the outcome from GameGlobal, the HUD and the
// audio log. A table of runner situations drives one parameterized fixture, so bone, stone and
// chest all meet the same cases. The runner is prepared before the pickup is created, so the
// pickup meets that state for its whole trip. Pickups are held by RefPtr because the helpers still
// compare and read them after they have left the layer.
class PickupsTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        startQuietRun();
        // Cleared after the run has started, so effectCalls sees only what the test itself causes.
        engine::AudioEngine::getInstance().clearRecentCalls();
    }
    static int effectCalls(const std::string& path) {
        const auto calls = engine::AudioEngine::getInstance().recentCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "playEffect " + path));
    }
};

// The first four values after the name set up the scene; taken is the expected outcome.
struct LaneCase {
    const char* name;
    int objectLane;
    int runnerLane;
    bool runnerDead;
    bool charging;
    bool taken;
};

const LaneCase kLaneCases[] = {
    {"SameLane", 1, 1, false, false, true},      {"NextLane", 2, 1, false, false, false},
    {"TwoLanesAway", 3, 1, false, false, false}, {"DeadRunner", 1, 1, true, false, false},
    {"ChargingRunner", 2, 2, false, true, true},
};

class PickupLanesTest : public PickupsTest, public ::testing::WithParamInterface<LaneCase> {
protected:
    void prepareRunner() {
        putRunner(GetParam().runnerLane);
        if (GetParam().charging) person()->impact(true);
        // Set directly rather than through damage, because a real death pauses the run, and a
        // paused run holds road objects in place.
        if (GetParam().runnerDead) person()->m_isAlive = false;
    }
    // A pickup left untouched leaves at the end of its trip (half as long while charging).
    double tripSeconds() const { return kTripSeconds / (GetParam().charging ? 2 : 1); }
};

TEST_P(PickupLanesTest, BoneIsEatenOnceByALivingRunnerOfItsLane) {
    prepareRunner();
    engine::RefPtr<ClassProps> bone = ClassProps::create(0, GetParam().objectLane);
    ASSERT_TRUE(bone);
    EXPECT_EQ(bone->m_sprite->getPictureName(), "Props/Props0.png");

    // The second half of the condition ends the wait for a bone nobody takes; the next line tells
    // the two endings apart.
    ASSERT_TRUE(runUntil([&] { return bone->stateName() == "eaten" || !onRoad(bone.get()); }));
    EXPECT_EQ(bone->stateName() == "eaten", GetParam().taken);
    // Counted from the current frame: 0 for a bone that has already left, negative if it is still
    // there after 6 s.
    double gone = secondsUntilGone(bone.get());
    ASSERT_GE(gone, 0);
    if (GetParam().taken) {
        EXPECT_NEAR(gone, 0.3, 2 * kFrame);  // the eat effect, then gone
    }
    // The extra second would expose a bone counted or sounded twice. Starting from 10 bones, a
    // taken one must give exactly 11.
    runSeconds(1);
    const int eaten = GetParam().taken ? 1 : 0;
    EXPECT_EQ(global()->m_runBones, eaten);
    EXPECT_EQ(global()->m_playerInfo.gold, std::to_string(10 + eaten));
    EXPECT_EQ(hud()->getGoldLabel()->getString(), std::to_string(10 + eaten));
    EXPECT_EQ(effectCalls("Music/eatgutou.wav"), eaten);
}

TEST_P(PickupLanesTest, StoneIsPickedUpByALivingRunnerOfItsLane) {
    prepareRunner();
    engine::RefPtr<MoveDownStone> stone = MoveDownStone::create(0, GetParam().objectLane);
    ASSERT_TRUE(stone);
    ASSERT_TRUE(runUntil([&] { return stone->stateName() == "eaten" || !onRoad(stone.get()); }));
    EXPECT_EQ(stone->stateName() == "eaten", GetParam().taken);
    // No big boss in this run: a picked-up stone has nothing to fly at.
    EXPECT_EQ(countOnRoad<FlyStone>(), 0);
    EXPECT_GE(secondsUntilGone(stone.get()), 0);
    EXPECT_EQ(global()->m_runBones, 0);  // a stone is no bone
}

TEST_P(PickupLanesTest, ChestLeavesTheRoadAtOnceWhenTouched) {
    prepareRunner();
    engine::RefPtr<MoveChest> chest = MoveChest::create(
        0, GetParam().objectLane, global()->getStartPosByRoadNum(GetParam().objectLane));
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->getZOrder(), 0);
    double gone = secondsUntilGone(chest.get());
    ASSERT_GT(gone, 0);
    // In lane 1 without a charge, a taken chest must be gone before 3.015 s, while an untouched
    // one needs 3.215 s give or take two frames.
    if (GetParam().taken)
        EXPECT_LT(gone, tripSeconds() - 0.2);
    else
        EXPECT_NEAR(gone, tripSeconds(), 2 * kFrame);
    int opened = countOnRoad<ChestUI>();
    EXPECT_EQ(opened, GetParam().taken ? 1 : 0);
    if (opened) {
        EXPECT_EQ(layer()->getChildByTag(NodeTag::kChestUI)->getTypeName(), "ChestUI");
    }
    EXPECT_EQ(global()->m_runChests, 0);  // counted by the award screen, not by the chest
}

// The case names become test name suffixes, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Lanes, PickupLanesTest, ::testing::ValuesIn(kLaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickupsTest, BonesOfARowAddUpAndTheDumpFollowsTheEating) {
    putRunner(0);
    engine::RefPtr<ClassProps> first = ClassProps::create(0, 0);
    runSeconds(0.5);
    // Half a second at 200 units/s puts it about 100 units behind, so the first bone is eaten
    // while this one is still on its way.
    engine::RefPtr<ClassProps> second = ClassProps::create(0, 0);
    engine::NodeState state;
    first->describeState(state);
    ASSERT_NE(state.find("class"), nullptr);
    EXPECT_EQ(std::get<std::string>(*state.find("class")), "ClassProps");
    EXPECT_EQ(std::get<long long>(*state.find("lane")), 0);
    EXPECT_EQ(std::get<std::string>(*state.find("state")), "testing");

    ASSERT_TRUE(runUntil([&] { return first->stateName() == "eaten"; }));
    // Checked on the frame the state changes, before the bone has left the road: the counter moves
    // with the eating, not with the removal.
    EXPECT_EQ(global()->m_runBones, 1);
    ASSERT_TRUE(runUntil([&] { return !onRoad(second.get()); }));
    EXPECT_EQ(global()->m_runBones, 2);
    EXPECT_EQ(hud()->getGoldLabel()->getString(), "12");
}

TEST_F(PickupsTest, FlyingStoneWithoutABigBossIsNotLaunched) {
    EXPECT_EQ(FlyStone::create({240, 200}), nullptr);
    // One more frame shows that nothing is added to the layer late.
    runFrames(1);
    EXPECT_EQ(countOnRoad<FlyStone>(), 0);
}

}  // namespace
