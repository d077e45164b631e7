#pragma once
// ClassPerson: the player's runner. It stands near the bottom of the road in one of five
// lanes (the road animates and the road objects come down to it); a swipe moves it one
// lane, a charge (impact) raises it 200 units and sends it through the pigs at double
// speed, droppings make it dizzy (lane changes reversed) or skid (1-2 lane jumps), frost
// freezes it (every second left swipe counts). It loses blood to pigs and fences, is held
// by hazards (cobweb, mud, sand, magma, ice) until the hold times out or it struggles
// free, dies when its blood runs out and may be revived on the spot for 100 bones.
//
// Made by create(character, guide) by the run layer, which adds it at z-order 3 and
// registers it; other objects reach it through GameGlobal::getPerson(). Its one-shot
// timers (protection, unfreeze, the revival offer) are its own; the timed ends of a
// charge, a hold and dizziness live on the SpeedControl, so the game's pause freezes them.

#include "engine/Node.h"

namespace engine {
class Sprite;
}
class ClassPig;

// The hazard that holds the runner.
enum Em_AttackPersonObj {
    Em_AttackNone = 100,
    Em_AttackCobwebs = 101,
    Em_AttackMud = 102,
    Em_AttackSand = 103,
    Em_AttackMagma = 104,
    Em_AttackIce = 105,
};

class ClassPerson : public engine::Node {
public:
    // Child tags: the hold picture on the runner; on the run layer the death figure and
    // the snow of a freeze.
    static constexpr int kAttackPicTag = -15;
    static constexpr int kDieFigureTag = -12;
    static constexpr int kSnowTag = -18;
    static constexpr float kImpactRise = 200;    // design units raised while charging
    static constexpr float kProtectSeconds = 2;  // after a charge or a revival
    static constexpr float kFrozenSeconds = 3;
    static constexpr float kStateSeconds = 10;  // dizziness, skidding
    static constexpr float kHoldSeconds = 5;    // longest hold by a hazard
    static constexpr int kRevivalBones = 100;

    // `character` fills every picture path ("Person/%d/NormalRun1.png"); with `guide` true
    // the run waits for the first-run guide to call start(), else it starts next frame.
    static ClassPerson* create(int character, bool guide);
    bool init() override;

    // ---- movement and actions ----------------------------------------------------
    // Starts the run: running animation, speed control, road, spawner, speed factor 1.
    void start(float dt);
    // The position (run layer space) for the lane and the charging state.
    engine::Vec2 getPersonPos() const;
    // One lane change (a swipe, the desktop keys, the attracting star).
    void lefeMove();
    void rightMove();
    // Begins (true) or ends (false) a charge.
    void impact(bool on);
    // Ends the protection after a charge or a revival.
    void resetInCd(float dt);
    // The game's pause: the running animation stops / goes on.
    void pause();
    void resume();
    // Frost (the chapter-5 big boss): frozen for 3 s under falling snow.
    void frozen();
    void unfreeze(float dt);
    // Droppings reached the runner: dizzy or skidding for 10 s (removes the droppings).
    void hitByBianBian(engine::Node* bianBian);
    void noDizzinessOrDahua();

    // ---- damage, death and revival ------------------------------------------------
    // A road object's hit test fired: smashed while charging, else blood -= its damage.
    void hitByPig(ClassPig* object);
    // The boss fire reached the runner's lane: blood to 0 unless charging or protected.
    void byFireBurning();
    // A hazard reached the runner: held for at most 5 s (ignored while charging or held).
    void attackByMonster(Em_AttackPersonObj kind);
    // Ends a hold (the hold's timer, the struggle button, a revival).
    void releaseAttack();
    // Shows the blood on the HUD; dies when it is below 1.
    void checkDieOrAlive();
    void Die();
    // The revival offer (a message box under the death figure).
    void createFuHuoMsg(float dt);
    // The offer's answer: 1 revive (for 100 bones when the player has them), 2 give up.
    void tipsGoldFuHuo(engine::Node* box);
    void fuhuoSuccess();
    void fuhuoFailed();

    // Full blood: the level of prop "1001".
    static int fullBlood();
    // Lane, blood and the state flags, for the dump.
    void describeState(engine::NodeState& state) const override;

    int m_personId = 1;
    engine::Sprite* m_runSprite = nullptr;
    engine::Sprite* m_impactSprite = nullptr;
    engine::Sprite* m_dizzinessSprite = nullptr;
    engine::Sprite* m_frozenSprite = nullptr;
    bool m_isAlive = true;
    int m_blood = 0;
    int roadNum = 2;
    bool m_isInCd = false;
    bool m_isImpact = false;
    bool m_isDizziness = false;
    bool m_isDahua = false;
    bool m_isFrozen = false;
    int m_frozenSwipeCount = 0;
    Em_AttackPersonObj m_attackObj = Em_AttackNone;
    bool m_isAttacked = false;
    bool m_isGuide = false;

private:
    ClassPerson(int character, bool guide);

    // Moves `step` lanes (negative: left), clamped to 0-4, and jumps there.
    void changeLane(int step);
    // A figure child made on first use from "Person/%d/<name>1.png", looping its n
    // pictures at 0.1 s.
    engine::Sprite* figure(engine::Sprite** slot, const char* name, int pictures,
                           const engine::Vec2& anchor);
    void playEffect(const char* path) const;
};
