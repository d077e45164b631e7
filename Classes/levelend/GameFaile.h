#pragma once
// The level failed panel: opens over the run when the runner has died and the player
// declined the revival. Shows the level, the score the run's bones would have earned (no
// chapter bonus) and the bones owned; offers to play the level again or to share a
// screenshot. It has no way back to the chapter map: the run layer's back key is the
// other way out.
//
// create() adds the panel (and its dimming layer under it) to the run layer, which owns
// both; the caller keeps nothing. Main thread: start-up when created, buttons in the
// Director's input step (forwarded by the modal base).

#include "engine/ModalLayer.h"
#include "engine/Ref.h"

namespace engine {
class ControlButton;
class LabelAtlas;
}  // namespace engine
class MakeBlack;

class GameFaile : public engine::ModalLayer {
public:
    static constexpr int kZOrder = 100;
    static constexpr int kReplayBtnTag = 1;
    static constexpr int kShareBtnTag = 2;

    // Builds the panel on the registered run layer; null (nothing added) when there is no
    // run layer or the background picture is missing.
    static GameFaile* create();
    bool init() override;

    // Touch-up-inside of both buttons, told apart by tag.
    void onBtnClick(engine::Node* button);
    // Removes the dimming layer.
    void onExit() override;

    // The dump: bones (of the run) and score.
    void describeState(engine::NodeState& state) const override;

    int getBones() const { return m_bones; }
    int getScore() const { return m_score; }

private:
    void initData();
    void showUI();

    int m_bones = 0;
    int m_score = 0;
    engine::LabelAtlas* m_scoreLabel = nullptr;
    engine::LabelAtlas* m_goldLabel = nullptr;
    engine::ControlButton* m_replayBtn = nullptr;
    engine::ControlButton* m_shareBtn = nullptr;
    bool m_replayPressed = false;  // the new run is asked for: a second press does nothing
    engine::RefPtr<MakeBlack> m_makeBlack;
};
