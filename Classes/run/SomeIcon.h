#pragma once
// SomeIcon: the HUD's charge button. It refills upwards over T = 30 - (level of prop
// "1002") seconds (a fill picture over the button, redrawn every 0.1 s) and only then
// can start a charge; a charge starts the refill again at once, so it runs during the
// charge. While ready it shows a looping glow. Its content size is the glow's.
//
// Made by create() by the HUD (GameInterface), which owns it; the refill is a 0.1 s timer
// on this node (paused with the game).

#include "engine/Node.h"

namespace engine {
class Sprite;
}

class SomeIcon : public engine::Node {
public:
    static constexpr float kRestoreTick = 0.1f;  // seconds
    static constexpr float kRestoreBase = 30;    // seconds, less the level of prop "1002"

    static SomeIcon* create();
    bool init() override;

    // Refill tick: fills by dt; ready (glow) when T is reached.
    void inRestore(float dt);
    // A point in the HUD's space: when it lies on the button, the button is pressed
    // (click()) and the answer is true, also when the charge is refused.
    bool isTouch(const engine::Vec2& point);
    // The button's press: the click sound, then startImpact().
    void click();
    // Starts a charge when ready, unless the game is paused or the runner is dizzy,
    // skidding or held.
    void startImpact();

    void describeState(engine::NodeState& state) const override;

    bool m_isRestoring = true;
    float m_restoreTime = kRestoreBase;  // T, seconds
    float m_restoreElapsed = 0;          // seconds refilled so far
    engine::Sprite* m_bufferSprite = nullptr;
    engine::Sprite* m_btnSprite = nullptr;
    engine::Sprite* m_readyEffect = nullptr;

private:
    // The fill picture for e seconds of T: the upper (T - e) / T of it cut away.
    void showBuffer(float elapsed);
};
