#pragma once
// The settings screen: three switches, background music ("IsTurnOnMusic"), sound effects
// ("IsTurnOnEffect") and vibration ("IsTurnOnShock"). The stored keys are the state: each
// switch shows its key when built and after every flip; flipping the music also starts or
// stops the menu music at once. The click sound follows the effects key as it was before
// the click. The back button opens a new chapter map; the back key pops the scene.
// Pushed over the chapter map, no scene tag; leaving it empties the texture cache.
// Made by scene(), owned by its scene; buttons arrive in the Director's input step.

#include "menus/PayAndTask.h"

namespace engine {
class Sprite;
}

class GameSet : public PayAndTask {
public:
    static constexpr int kBackBtnTag = 0;
    static constexpr int kMusicBtnTag = 1;
    static constexpr int kEffectBtnTag = 2;
    static constexpr int kShockBtnTag = 3;

    static GameSet* create();
    static engine::Scene* scene();

    // Back button, board, captions and the three switches.
    void showSomething() override;
    void onExit() override;
    void onBtnClick(engine::Node* button);

    // The knobs: exactly one of each pair is visible, the "on" one while its key is true.
    engine::Sprite* m_musicOn = nullptr;
    engine::Sprite* m_musicOff = nullptr;
    engine::Sprite* m_effectOn = nullptr;
    engine::Sprite* m_effectOff = nullptr;
    engine::Sprite* m_shockOn = nullptr;
    engine::Sprite* m_shockOff = nullptr;

private:
    // One switch of the board at `y` (board units) with its two knobs.
    void addSwitch(engine::Node* board, float y, int tag, const char* key, engine::Sprite** on,
                   engine::Sprite** off);
    static void showKnob(bool on, engine::Sprite* onKnob, engine::Sprite* offKnob);
};
