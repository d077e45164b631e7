#pragma once
// BossFire: the chapter-4 big boss's flame, reaching down one lane from the top of the
// road for 1.6 s: it grows downward for 0.3 s (harmless, the runner's moment to leave the
// lane), burns for 1.0 s (every 0.01 s a live runner in its lane is burned: blood to 0
// unless charging or protected) and withdraws to the top in 0.3 s, then removes itself.
// It leans along its lane ((lane - 2) x -5 degrees).
//
// Made by the big boss (create(lane)); it adds itself to the run layer (z-order 0), which
// owns it. It carries the road-object marker, so the game's pause freezes its phases. Its
// phases are 0.01 s timers of its own.

#include <string>

#include "road/ClassPig.h"

class BossFire : public ClassPig {
public:
    static constexpr float kPhaseSeconds = 0.3f;  // growing, and withdrawing
    static constexpr float kBurnSeconds = 1.0f;

    // lane 0-4. Null when there is no run layer.
    static BossFire* create(int lane);

    // Marker, rotation, the lane's start point, on the run layer; growing starts.
    bool init() override;
    // The burning flame: "BossFire/%d.png" 1-3 looping, hanging from the lane's top.
    void showImage() override;
    // Burning: checkHit every 0.01 s, fireOver once after 1.0 s.
    void startCheck() override;
    // A live runner in the fire's lane is burned, on every tick.
    void checkHit(float dt) override;

    // Growing: the top part of the flame, elapsed / 0.3 of its height.
    void fireImpact(float dt);
    // Burning ends: the flame hides and withdraws.
    void fireOver(float dt);
    // Withdrawing: the top (0.3 - elapsed) / 0.3 of the flame, then the fire goes.
    void fireBack(float dt);

    // "growing", "burning", "withdrawing" or "paused".
    std::string stateName() const override;

protected:
    friend class ClassPig;  // createRoadObject builds it
    explicit BossFire(int lane);

private:
    // Replaces the partial flame by the top `fraction` (0-1) of the picture.
    void showPart(float fraction);
    void removePart();

    engine::Sprite* m_partSprite = nullptr;  // the flame while it grows or withdraws
    float m_rotation = 0;                    // degrees
    float m_elapsed = 0;                     // seconds into the current phase
    float m_phase = kPhaseSeconds;
};
