#pragma once
// SpeedControl: the speed factor of the road objects (1, or 2 while the runner charges)
// and the owner of the run's timed endings of the runner's states: the end of a charge,
// of a hazard's hold and of dizziness or skidding. The timers live on this node so that
// the game's pause (GameInterface::pauseGame pauses this node) freezes them with the rest
// of the run. Each timer is a one-shot callback; arming one that is still pending keeps
// the pending one, which fires at the moment of its first arming.
//
// Made by create() by the run layer (z-order 0) and registered; found through
// GameGlobal::getSpeedControl(). Its timers run in the scheduler's timer step.

#include "engine/Node.h"

class SpeedControl : public engine::Node {
public:
    static SpeedControl* create();
    bool init() override;

    // The run started: counts m_runSeconds, one a second.
    void start();
    // changeSpeed(factor) on every road object (marked child) of the run layer.
    void changeSpeed(float factor);
    // After d seconds: the runner's impact(false) (the end of a charge).
    void forPersonTimer(float d);
    // After d seconds: the runner's releaseAttack() (the end of a hold).
    void aiPersonTimer(float d);
    // After d seconds: the runner's noDizzinessOrDahua().
    void DizzinessOrDahua(float d);

    void describeState(engine::NodeState& state) const override;

    int m_runSeconds = 0;  // whole seconds since the run started (pauses excluded)

private:
    void countSecond(float dt);
    void impactOver(float dt);
    void attackOver(float dt);
    void dizzinessOver(float dt);
};
