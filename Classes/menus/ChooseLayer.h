#pragma once
// The chapter map, the game's hub: the player's score and bones at the top, and either
// the draggable strip of the five chapters (MoveLayer, tag 5) or the level picker of one
// chapter (ChoiceSmallPoints, tag 6), never both, with the start button at the bottom.
// Every way back from a run, the title page and the login end here. A guest's quit
// confirmation on this screen saves the guest's progress before the game ends.
//
// Made by scene() (a scene tagged 3 holding the screen, also tagged 3) and owned by that
// scene. Built once by the screen base's set-up; the labels are refreshed on every entry
// to the stage (also when a screen pushed over it is popped). Main thread only.

#include <string>

#include "menus/GameLogin.h"

namespace engine {
class Label;
}

class ChoiceSmallPoints;
class MoveLayer;

class ChooseLayer : public GameLogin {
public:
    static constexpr int kSceneTag = 3;
    static constexpr int kMoveLayerTag = 5;
    static constexpr int kPickerTag = 6;
    // Buttons: the score bar, the bones bar, settings, props house, start.
    static constexpr int kScoreBarTag = 0;
    static constexpr int kGoldBarTag = 1;
    static constexpr int kSetBtnTag = 2;
    static constexpr int kPropsHouseBtnTag = 3;
    static constexpr int kStartBtnTag = 4;
    static constexpr const char* kSheet = "ChooseLayer/ChooseLayerRes.plist";

    // `loginGift`: the bones granted for the first login of the day, as text ("0": none);
    // `showLevels`: open on the level picker of the last run's chapter.
    static ChooseLayer* create(const std::string& loginGift, bool showLevels);
    static engine::Scene* scene(const std::string& loginGift, bool showLevels);
    // The player check of the map's arrival: another player than the last one on this
    // device (by id in the save store) starts with no level stars. Also run by a start
    // that goes straight into a run, so the map's first visit afterwards keeps its stars.
    static void checkPlayer();
    ChooseLayer(std::string loginGift, bool showLevels);
    ~ChooseLayer() override;

    // No full-screen background of its own.
    void showBg() override;
    // The chapter map (player check and star reset, strip or picker, frame, bars, buttons).
    void showSomething() override;
    // Labels refreshed.
    void onEnter() override;
    // Once the scene stands: the login gift announced, the leaderboard asked for.
    void onEnterTransitionDidFinish() override;
    // Every texture dropped from the texture cache.
    void onExit() override;
    // The quit confirmation.
    void keyBackClicked() override;

    // The labels show m_playerInfo's score and gold.
    void updateData();
    // The chapter strip in place of the level picker.
    void createMoveLayer();
    // The level picker of `chapter` (1-5) in place of the chapter strip.
    void createCloudLayer(int chapter);
    // Touch-up-inside of the five buttons, by tag.
    void onBtnClick(engine::Node* button);
    // Close callback of the quit confirmation: on confirm saves a guest's progress (this
    // screen shows the save it was started from), then ends the game.
    void whetherQuiteGame(engine::Node* box);
    // The window closed (or the process was told to stop): what confirming the quit
    // question does, without the question (a guest's progress saved); the Director ends
    // the game right after.
    bool quitWithoutAsking() override;

    // The chapter strip or the level picker, whichever is shown (null otherwise).
    MoveLayer* getMoveLayer() const;
    ChoiceSmallPoints* getPicker() const;

    // The dump: loginGift and showLevels.
    void describeState(engine::NodeState& state) const override;

    engine::Label* m_scoreLabel = nullptr;
    engine::Label* m_goldLabel = nullptr;
    std::string m_loginGift;
    bool m_showLevels = false;

private:
    // The sprite of a bar (score or bones) at `position`; null when it cannot be made.
    engine::Node* addBar(const engine::Vec2& position);
    void showBars();
    // The empty button over a bar that makes the whole bar a button (tag `tag`).
    void addBarButton(engine::Node* bar, int tag);
    void showButtons();
    void startSelectedLevel();
    // What a confirmed quit keeps: a guest's player record and prop levels, when this
    // game read the guest's save (nothing after an account login).
    static void keepGuestProgress();
};
