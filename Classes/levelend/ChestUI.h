#pragma once
// ChestUI: the chest award panel, opened in the middle of a run when the runner touches a
// chest. It pauses the run, draws one of three awards (a pack of bones, one level of the
// blood prop "1001" or one level of the charge prop "1002"; only props below their top
// level can be drawn) and counts down from 5. The get button gives the award: bones at
// once; a prop level locally for a guest, or with a server account through two requests
// (the score upload gives the player the upgrade's price, the prop upgrade spends it, so
// the bones end where they started). A message box tells the outcome and its closing
// closes the panel; without a press the panel closes 5.3 s after the countdown starts.
// Either way the run then goes on. One award at most: after the first press, or once the
// countdown has run out, the get button does nothing.
//
// Made by the chest (create()); it adds itself to the run layer (tag -96, z-order 100),
// which owns it, and removes itself when it closes. The run layer hands it the replies and
// the failures of its four requests (reciveHttpInfo, reciveHttpInfoFailed). Its countdown
// is a 1 s timer of its own (not frozen by the game's pause, which the panel holds).

#include <string>

#include "engine/ModalLayer.h"
#include "frame/PropsInfo.h"

namespace engine {
class ControlButton;
class LabelAtlas;
}  // namespace engine

class ChestUI : public engine::ModalLayer {
public:
    static constexpr int kZOrder = 100;
    static constexpr float kPopUpSeconds = 0.3f;
    static constexpr int kCountdownStart = 5;   // seconds
    static constexpr float kCloseDelay = 0.3f;  // after the countdown reads 0
    static constexpr const char* kAwardText = "成功领取奖励";
    static constexpr const char* kNetworkText = "请检查网络";
    static constexpr const char* kRefusedText = "领取奖励失败";

    // Null (nothing added, the run not paused) when there is no run layer or the panel's
    // background picture is missing.
    static ChestUI* create();
    bool init() override;

    // 0 bones, 1 a level of "1001", 2 a level of "1002", drawn by which of the two props
    // are below their top level (levels compared as integers).
    static int drawAwardType(const PropsInfo& blood, const PropsInfo& run);
    // The award a planned row gave the chest (GameGlobal::m_plannedChestAward, used up
    // here) when those levels allow it, else drawAwardType.
    void initAwardType();
    void showUI();
    // Grows from scale 0 to 1 in 0.3 s, then the countdown starts.
    void myAction();
    // One second of the countdown; at 0 the panel closes 0.3 s later.
    void myTimer(float dt);
    // Closes the panel and resumes the run (once).
    void showZero(float dt);
    // A one-button message box whose closing closes the panel.
    void msgForMe(const std::string& text);
    // The get button was released inside it.
    void onGetBtn(engine::Node* button);

    // The replies of "PutScoreForUpblood"/"PutScoreForUpRun" (step one of a prop award
    // with a server account) and "ChestUpgradeBlood"/"ChestUpgradeRun" (step two).
    void reciveHttpInfo(const std::string& reply, const std::string& tag);
    // A request of the panel failed: the price is taken back, "请检查网络", and the panel
    // closes with the box.
    void reciveHttpInfoFailed(const std::string& tag);

    int getAwardType() const { return m_awardType; }
    int getCountdown() const { return m_countdown; }
    bool isAwarding() const { return m_isAwarding; }
    engine::ControlButton* getGetBtn() const { return m_getBtn; }
    engine::LabelAtlas* getCountLabel() const { return m_countLabel; }
    // Award, countdown and state ("counting", "delivering", "closing"), for the dump.
    void describeState(engine::NodeState& state) const override;

private:
    // "1001" for award type 1, "1002" for type 2.
    std::string awardPropId() const;
    void giveBones();
    void givePropLocally();
    void buyPropOnServer();
    void onScoreReply();
    void onUpgradeReply(const std::string& reply);
    // Gives back the bones the first step lent (when it was sent).
    void takeBackPrice();

    int m_awardType = 0;
    int m_countdown = kCountdownStart;
    engine::LabelAtlas* m_countLabel = nullptr;
    engine::ControlButton* m_getBtn = nullptr;
    bool m_isAwarding = false;  // the get button has been pressed: no second award
    bool m_isClosed = false;
    bool m_hasOutcome = false;  // the message of the outcome is up: the award is settled
    int m_lentPrice = 0;        // bones added by the first step of a server award, until spent
};
