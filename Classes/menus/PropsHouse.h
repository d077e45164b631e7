#pragma once
// The props house and its list.
//
// PropsHouse (scene and layer tag 7): pushed over the chapter map; the player's bones and
// a list of every prop of GameGlobal's props cache with its level, the price of its next
// level and an upgrade button (an unlock button at level 0). A guest upgrades at once on
// the device (saved); an account upgrades through the server ("PropsUpgrade", routed
// here), the list being rebuilt every 0.5 s until the first refresh after the reply. The
// back button opens a new chapter map; the back key pops the scene.
//
// MoveProps: the props list (five rows visible). A touch on a row shows the prop's
// description 0.1 s later unless the row's button took the touch. Made by create(props),
// owned by the panel; touches in the Director's input step, refreshes in the scheduler's.

#include <string>
#include <vector>

#include "frame/PropsInfo.h"
#include "frame/Tags.h"
#include "menus/PayAndTask.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class MoveProps : public MoveTask {
public:
    static constexpr int kVisibleRows = 5;
    static constexpr const char* kTopLevelMsg = "已到最高等级";

    static MoveProps* create(const std::vector<PropsInfo>& props);

    using MoveTask::init;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    // Keeps the props, sizes every row like the frame "CellBg.png", makes the table.
    virtual bool init(const std::vector<PropsInfo>& props);

    // The delayed response to a row touch: the prop's description, unless a button took it.
    void cellTouchResponse(float elapsed);
    // The upgrade of the touched row's prop (guest: here; account: through the server).
    void onUpBtnClick(engine::Node* button);

    std::vector<PropsInfo> m_props;

private:
    void upgradeAsGuest(PropsInfo prop, int bones);
    void upgradeOnServer(const PropsInfo& prop);
};

class PropsHouse : public PayAndTask {
public:
    static constexpr int kSceneTag = SceneTag::kPropsHouse;
    static constexpr int kBackBtnTag = 0;
    static constexpr float kRefreshInterval = 0.5f;  // seconds, while an upgrade is in flight
    static constexpr const char* kUpgradedMsg = "升级成功";

    static PropsHouse* create();
    static engine::Scene* scene();

    // Panel, title, back button, bones label, the list; the reply route of "PropsUpgrade".
    void showSomething() override;
    // The bones label and a new list from the props cache; the last scheduled refresh
    // after a reply stops the schedule. `elapsed` is not read.
    void updateHouseLv(float elapsed);
    void onBtnClick(engine::Node* button);
    // The "PropsUpgrade" reply.
    void reciveHttpInfo(const std::string& text, const std::string& tag);

    engine::Sprite* m_panel = nullptr;     // a child
    engine::Label* m_goldLabel = nullptr;  // a child
    MoveProps* m_moveProps = nullptr;      // a child of m_panel, or null
    bool m_isReceiveInfo = false;          // a "PropsUpgrade" reply has arrived
};
