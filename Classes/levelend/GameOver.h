#pragma once
// The level complete panel: pops up over a won run (the spawner's last row has passed, or
// the big boss has fallen), stops the run, rates it with one to three stars, keeps the
// level's best rating in the settings store and shows the level, the run's score and the
// bones owned. Confirm adds the score to the player record and either uploads it
// ("PutScore", answered to the run layer, which then leaves for the chapter map) or, for a
// guest, stores it and returns to the chapter map; share saves a screenshot of the running
// scene and hands it to the platform's share function.
//
// create() adds the panel (and its dimming layer under it) to the running scene, which
// owns both; the caller keeps nothing. Everything runs on the main thread: start-up when
// created, buttons in the Director's input step (forwarded by the modal base).

#include <string>

#include "engine/ModalLayer.h"
#include "engine/Ref.h"

namespace engine {
class ControlButton;
class LabelAtlas;
}  // namespace engine
class MakeBlack;
struct PlayerInfo;

class GameOver : public engine::ModalLayer {
public:
    static constexpr int kZOrder = 100;
    static constexpr float kPopUpSeconds = 0.3f;
    static constexpr int kConfirmBtnTag = 1000;
    static constexpr int kShareBtnTag = 1001;
    // The yellow stars carry 100, 101, 102 (first, second, third).
    static constexpr int kYellowStarTag = 100;
    static constexpr int kLastLevel = 25;

    // Builds the panel over the running scene; null (nothing added) when no scene runs or
    // the background picture is missing. Both callers pass true.
    static GameOver* create(bool won);
    bool init(bool won);
    using engine::ModalLayer::init;

    // Touch-up-inside of both buttons, told apart by tag.
    void onBtnClick(engine::Node* button);
    // Removes the dimming layer and empties the texture cache.
    void onExit() override;

    // The rating of a run that brought `rows` rows (one bone each) of which `bones` were
    // eaten: 1 below floor(0.6 rows), 2 below floor(0.8 rows), else 3.
    static int starsFor(int rows, int bones);
    // bones x 10, plus chapter x 100 when won (chapter of `level`, 1-25).
    static int scoreFor(int bones, int level, bool won);
    // Keeps `stars` as the best rating of `level` when it beats the stored one (a stored
    // value that is no number counts as 0). True when written.
    static bool storeBestStars(int level, int stars);
    // The player record after a run of `level` with `score`: the score added and, when won
    // on the furthest level reached, curpoints one higher (never past the last level).
    static PlayerInfo recordAfterRun(const PlayerInfo& player, int level, int score, bool won);
    // Renders the running scene into the screenshot file (GameConfig::screenshotFileName in
    // the writable directory) and asks the platform to share it. False (logged, nothing
    // shared) when the picture cannot be saved.
    static bool shareScreenshot();

    // The dump: won, stars, score, gold (bones owned) and the level's best stars.
    void describeState(engine::NodeState& state) const override;

    bool isWon() const { return m_won; }
    int getScore() const { return m_score; }
    int getGold() const { return m_gold; }
    int getStars() const { return m_stars; }

private:
    void initUI();
    void showStars();
    void confirm();
    void uploadScore(const PlayerInfo& record);

    bool m_won = false;
    int m_score = 0;
    int m_gold = 0;
    int m_stars = 0;
    engine::LabelAtlas* m_scoreLabel = nullptr;
    engine::LabelAtlas* m_goldLabel = nullptr;
    engine::ControlButton* m_confirmBtn = nullptr;
    engine::ControlButton* m_shareBtn = nullptr;
    bool m_confirmPressed = false;  // the score is on its way: a second confirm does nothing
    engine::RefPtr<MakeBlack> m_makeBlack;
};
