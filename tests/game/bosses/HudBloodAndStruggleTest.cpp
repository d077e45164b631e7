// The HUD's parts that hits and holds change: the blood stars follow the runner's blood
// through hits and revivals (only the stars at the end of the row change; the others are
// the same sprites), and the struggle button stands above a held runner, whole on the
// screen over every lane.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../run/RunFixture.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "run/BloodStar.h"

namespace {

class HudBloodAndStruggleTest : public RunFixture {
protected:
    // Pigs of `damage` in the runner's lane, one a second, and time for the last to arrive.
    static void sendPigs(int count, int damage) {
        for (int i = 0; i < count; ++i) {
            ClassPig::create(0, person()->roadNum)->m_damage = damage;
            runSeconds(1);
        }
        runSeconds(3);
    }
    static std::vector<engine::Node*> stars() {
        std::vector<engine::Node*> row;
        for (engine::Node* child : hud()->getBloodStar()->getChildren())
            row.push_back(child);
        return row;
    }
    // The row shows exactly `blood` stars, star i tagged i at ((i - 1) x width, 0).
    static void expectRow(int blood, const char* when) {
        std::vector<engine::Node*> row = stars();
        ASSERT_EQ(static_cast<int>(row.size()), blood) << when;
        EXPECT_EQ(hud()->getBloodStar()->m_starNum, blood) << when;
        for (int i = 1; i <= blood; ++i) {
            engine::Node* star = hud()->getBloodStar()->getChildByTag(i);
            ASSERT_NE(star, nullptr) << when << ": star " << i;
            EXPECT_FLOAT_EQ(star->getPositionX(), (i - 1) * star->getContentSize().width) << when;
            EXPECT_FLOAT_EQ(star->getPositionY(), 0) << when;
        }
    }
};

}  // namespace

TEST_F(HudBloodAndStruggleTest, TheStarsFollowTheBloodThroughHitsAndRevivals) {
    global()->m_propsList[0] = prop("1001", "6");
    startRun(2);
    ASSERT_EQ(person()->m_blood, 6);
    expectRow(6, "at the start");
    engine::Node* first = hud()->getBloodStar()->getChildByTag(1);

    struct Step {
        const char* name;
        int pigs, damage;
        int blood;  // after the step
    } steps[] = {{"one hit", 1, 1, 5},
                 {"two hits", 2, 1, 3},
                 {"a hit of two", 1, 2, 1},
                 {"the last hit", 1, 1, 0}};
    for (const Step& step : steps) {
        sendPigs(step.pigs, step.damage);
        EXPECT_EQ(person()->m_blood, step.blood) << step.name;
        expectRow(step.blood, step.name);
        if (step.blood > 0) {
            EXPECT_EQ(hud()->getBloodStar()->getChildByTag(1), first) << "kept: " << step.name;
        }
    }

    // Revived twice: the whole row is back each time, and hits take it down again.
    for (int revival = 0; revival < 2; ++revival) {
        ASSERT_FALSE(person()->m_isAlive);
        tapButton(openBox()->getSureBtn());
        EXPECT_EQ(person()->m_blood, 6);
        expectRow(6, "revived");
        runSeconds(2.1);  // past the protection
        sendPigs(1, 6);
        expectRow(0, "killed at once");
    }
}

TEST_F(HudBloodAndStruggleTest, TheStruggleButtonStandsAboveAHeldRunnerWholeOnTheScreen) {
    startRun(2);
    engine::ControlButton* button = hud()->getStruggleBtn();
    const float half = button->getContentSize().width / 2;
    const float width = engine::Director::getInstance().getWinSize().width;
    for (int lane = 0; lane < 5; ++lane) {
        person()->roadNum = lane;
        person()->setPosition(person()->getPersonPos());
        person()->attackByMonster(Em_AttackCobwebs);
        ASSERT_TRUE(button->isVisible()) << lane;
        EXPECT_FLOAT_EQ(button->getPositionY(), person()->getPositionY() + 100) << lane;
        EXPECT_GE(button->getPositionX(), half) << lane;
        EXPECT_LE(button->getPositionX(), width - half) << lane;
        // Over the middle lanes it stands right above the runner.
        if (lane > 0 && lane < 4) {
            EXPECT_FLOAT_EQ(button->getPositionX(), person()->getPositionX()) << lane;
        }
        EXPECT_LT(std::abs(button->getPositionX() - person()->getPositionX()), half) << lane;
        person()->releaseAttack();
        EXPECT_FALSE(button->isVisible()) << lane;
    }
}
