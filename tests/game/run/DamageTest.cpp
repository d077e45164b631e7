// Blood, death and revival: pigs that reach the runner take their damage, a charging
// runner smashes them instead, the protection after a revival lets them slide past, a
// dead runner pauses the run and is offered a revival for 100 bones.

#include "RunFixture.h"
#include "levelend/GameFaile.h"

namespace {

class DamageTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        startRun(2);
    }
    // Pigs in the runner's lane, one a second, and time for the last to arrive.
    static void sendPigs(int count, int damage) {
        for (int i = 0; i < count; ++i) {
            ClassPig* pig = ClassPig::create(0, person()->roadNum);
            pig->m_damage = damage;
            runSeconds(1);
        }
        runSeconds(3);
    }
    static bool deathFigureShown() {
        return layer()->getChildByTag(ClassPerson::kDieFigureTag) != nullptr;
    }
};

}  // namespace

TEST_F(DamageTest, ThreeHitsOfOneKillARunnerWithThreeBlood) {
    ASSERT_EQ(person()->m_blood, 3);
    EXPECT_EQ(hud()->getBloodStar()->m_starNum, 3);
    sendPigs(2, 1);
    EXPECT_EQ(person()->m_blood, 1);
    EXPECT_EQ(hud()->getBloodStar()->m_starNum, 1);
    EXPECT_TRUE(person()->m_isAlive);

    sendPigs(1, 1);
    EXPECT_EQ(person()->m_blood, 0);
    EXPECT_FALSE(person()->m_isAlive);
    EXPECT_TRUE(deathFigureShown());
    EXPECT_TRUE(hud()->m_isPause);
    EXPECT_TRUE(audioCalled("playEffect Music/persondie.wav"));
    MsgBox* offer = openBox();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(textOf(offer), "使用100骨头原地复活成功复活方有可能通过本关否则重新开始");
    EXPECT_EQ(offer->getMakeBlack(), nullptr);
    EXPECT_FLOAT_EQ(offer->getPositionY(), 900.0f / 6);
    // Touches on the HUD are ignored while the runner is dead.
    EXPECT_FALSE(hud()->isTouchDetection(centreOf(hud()->getPauseBtn())));
}

TEST_F(DamageTest, APigOfDamageFiveKillsAtOnce) {
    sendPigs(1, 5);
    EXPECT_FALSE(person()->m_isAlive);
}

TEST_F(DamageTest, AChargingRunnerSmashesPigsAndLosesNothing) {
    person()->impact(true);
    sendPigs(2, 1);
    EXPECT_EQ(person()->m_blood, 3);
    EXPECT_TRUE(audioCalled("playEffect Music/pighitfly.wav"));
}

TEST_F(DamageTest, RevivalForHundredBones) {
    struct Case {
        const char* gold;
        const char* after;
    } cases[] = {{"250", "150"}, {"40", "40"}};
    for (const Case& c : cases) {
        global()->m_playerInfo.gold = c.gold;
        sendPigs(3, 1);
        ASSERT_FALSE(person()->m_isAlive) << c.gold;
        tapButton(openBox()->getSureBtn());
        EXPECT_EQ(global()->m_playerInfo.gold, c.after);
        EXPECT_TRUE(person()->m_isAlive);
        EXPECT_EQ(person()->m_blood, 3);
        EXPECT_EQ(hud()->getBloodStar()->m_starNum, 3);
        EXPECT_FALSE(hud()->m_isPause);
        EXPECT_FALSE(deathFigureShown());
        EXPECT_EQ(person()->roadNum, 2);  // revived on the spot
        // Protected for 2 s: a pig that touches the runner stops testing and slides past.
        ASSERT_TRUE(person()->m_isInCd);
        ClassPig* pig = ClassPig::create(0, 2);
        pig->setPosition(person()->getPosition());
        runFrames(2);
        EXPECT_EQ(person()->m_blood, 3);
        EXPECT_EQ(pig->stateName(), "passing");
        runSeconds(2);
        EXPECT_FALSE(person()->m_isInCd);
    }
}

TEST_F(DamageTest, DecliningTheRevivalOpensTheLevelFailedPanelOverThePausedRun) {
    sendPigs(3, 1);
    tapButton(openBox()->getCancelBtn());
    EXPECT_FALSE(person()->m_isAlive);
    EXPECT_FALSE(deathFigureShown());
    EXPECT_TRUE(hud()->m_isPause);
    bool failed = false;
    for (engine::Node* child : layer()->getChildren())
        failed = failed || dynamic_cast<GameFaile*>(child) != nullptr;
    EXPECT_TRUE(failed);
}

TEST_F(DamageTest, DeathUnderTheBackKeyQuestionStillOffersRevivalOnceTheQuestionCloses) {
    pressBack();  // the question does not pause the run
    ASSERT_NE(openBox(), nullptr);
    sendPigs(3, 1);
    ASSERT_FALSE(person()->m_isAlive);
    tapButton(openBox()->getCancelBtn());  // stay in the run
    runSeconds(0.2);
    MsgBox* offer = openBox();
    ASSERT_NE(offer, nullptr);
    EXPECT_NE(textOf(offer).find("复活"), std::string::npos);
    tapButton(offer->getSureBtn());
    EXPECT_TRUE(person()->m_isAlive);
}

TEST_F(DamageTest, HoldsBindTheRunnerUntilTimeOrStruggle) {
    person()->attackByMonster(Em_AttackMud);
    ASSERT_TRUE(person()->m_isAttacked);
    EXPECT_NE(person()->getChildByTag(ClassPerson::kAttackPicTag), nullptr);
    EXPECT_TRUE(hud()->getStruggleBtn()->isVisible());
    person()->attackByMonster(Em_AttackIce);  // already held: no effect
    EXPECT_EQ(person()->m_attackObj, Em_AttackMud);
    hud()->getImpactIcon()->inRestore(30);
    hud()->pressImpactBtn();  // no charge while held
    EXPECT_FALSE(person()->m_isImpact);
    runSeconds(5.05);
    EXPECT_FALSE(person()->m_isAttacked);
    EXPECT_FALSE(hud()->getStruggleBtn()->isVisible());

    // Struggling: 5 to 10 presses free the runner.
    person()->attackByMonster(Em_AttackCobwebs);
    int presses = 0;
    while (person()->m_isAttacked && presses < 20) {
        hud()->struggleCallBack(hud()->getStruggleBtn());
        ++presses;
    }
    EXPECT_GE(presses, 5);
    EXPECT_LE(presses, 10);
}
