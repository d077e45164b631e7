#pragma once
// GameInterface: the run's head-up display and the owner of the game's pause. It shows
// the runner's blood as stars (BloodStar), the player's bones, the level's progress, a
// pause button, the charge button (SomeIcon) and, while a hazard holds the runner, a
// struggle button. pauseGame/resumeGame freeze and release every moving part of the run
// (charge button, speed control, spawner, road, runner, every road object); death and
// the level end panels use them too.
//
// Made by create() by the run layer (z-order 10) and registered; found through
// GameGlobal::getGameInterface(). A plain node the size of the window at (0, 0); the run
// layer hands it every touch that begins (isTouchDetection), and the desktop keys come
// through the same operations (pressPauseBtn, pressImpactBtn).

#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {
class ControlButton;
class LabelAtlas;
class Sprite;
}  // namespace engine
class BloodStar;
class MsgBox;
class SomeIcon;

class GameInterface : public engine::Node {
public:
    static GameInterface* create();
    bool init() override;

    // A touch began at `point` (run layer space): true when it hit a control, which then
    // acted (the pause button, the charge button); false while the runner is dead.
    bool isTouchDetection(const engine::Vec2& point);
    // What a press of the pause button does: resume when paused, else pause and open the
    // pause box. Nothing while the runner is dead (false).
    bool pressPauseBtn();
    // The pause box that pressPauseBtn opened stands.
    bool isPauseBoxShown() const;
    // Answers the standing pause box with its go-on button, as the player's tap on it
    // would: the desktop's pause key (P, the controller's Start) toggles the pause.
    void goOnFromPauseBox();
    // What a press of the charge button does (SomeIcon::click). False while dead.
    bool pressImpactBtn();

    void pauseGame();
    void resumeGame();
    // The pause box's answer: 1 go on; otherwise quit to the chapter map.
    void QuiteOrGoOn(engine::Node* box);

    // Adds n (may be negative) to the player's bones and shows them.
    void addMoney(int n);
    // Progress: rows of total.
    void updateBar(int rows, int total);
    // n blood stars.
    void updatePersonBlood(int n);
    // The struggle button above the runner, shown or hidden.
    void isShowStruggleBtn(bool show);
    // A press of the struggle button: 5-10 presses free the runner.
    void struggleCallBack(engine::Node* button);

    engine::Sprite* getPauseBtn() const { return m_pauseBtn; }
    SomeIcon* getImpactIcon() const { return m_impactIcon; }
    BloodStar* getBloodStar() const { return m_bloodStar; }
    engine::ControlButton* getStruggleBtn() const { return m_struggleBtn; }
    engine::LabelAtlas* getGoldLabel() const { return m_goldLabel; }
    engine::Sprite* getBar() const { return m_bar; }
    engine::Sprite* getHead() const { return m_head; }
    engine::Sprite* getBarBox() const { return m_barBox; }

    // Pause, bones, blood stars, charge refill, struggle count, for the dump.
    void describeState(engine::NodeState& state) const override;

    bool m_isPause = false;
    int m_struggleNeed = 0;
    int m_struggleCount = 0;

private:
    void layoutTop();
    void layoutControls();
    // Every marked child of the run layer: pauseMove (true) or resumeMove (false).
    static void pauseRoadObjects(bool pause);
    void openPauseBox();

    engine::Sprite* m_pauseBtn = nullptr;
    // The pause box while it stands (its answer lets it go).
    engine::RefPtr<MsgBox> m_pauseBox;
    engine::Sprite* m_processBg = nullptr;
    engine::Sprite* m_barBox = nullptr;
    engine::Sprite* m_bar = nullptr;
    engine::Sprite* m_head = nullptr;
    engine::LabelAtlas* m_goldLabel = nullptr;
    BloodStar* m_bloodStar = nullptr;
    SomeIcon* m_impactIcon = nullptr;
    engine::ControlButton* m_struggleBtn = nullptr;
};
