#pragma once
// The leaderboard screen and the scrolling list under it.
//
// Ranking: pushed over the chapter map; lists the rows of GameGlobal's m_rankingList as
// they stood when it opened (up to 30 from the server, or its stored copy) and shares a
// screenshot of itself: the list is widened for the picture, the running scene is saved as
// a PNG (GameConfig::screenshotFileName in the writable directory), the list is put back
// and the Java side is asked to share. Back button and back key pop the scene. No scene tag.
//
// MoveRanking: a node that owns a vertical table view of equal rows (six visible) and is
// its data source and delegate. It is the base of the task list and the props list,
// which rely on this order for a tap on a button inside a row: the table (priority 0, not
// swallowing) reports the touched row on release first (m_curClick set, m_isMoving
// cleared), then the button's release handler runs (priority 1). Made by create(rows),
// owned by its parent; touches arrive in the Director's input step.

#include <vector>

#include "engine/Node.h"
#include "engine/TableView.h"
#include "frame/RankingInfo.h"
#include "menus/GameLogin.h"

class MoveRanking : public engine::Node,
                    public engine::TableViewDataSource,
                    public engine::TableViewDelegate {
public:
    static constexpr int kVisibleRows = 6;

    // Null (logged "in MoveRanking::create: obj is NULL") when init fails.
    static MoveRanking* create(const std::vector<RankingInfo>& rows);
    ~MoveRanking() override;

    using engine::Node::init;
    // Keeps the rows, sizes every row like the frame "CellBg1.png" and makes the table.
    virtual bool init(const std::vector<RankingInfo>& rows);
    // Table notifications.
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    // The table (view size in design units): vertical, row 0 at the top, centred on this
    // node's origin.
    void createTableView(const engine::Size& viewSize);
    // A row's chest: logs only, grants nothing.
    void onAwardBtnClick(engine::Node* button);

    std::vector<RankingInfo> m_rankList;
    int m_curClick = -1;     // index of the last touched row
    int m_cellCount = 0;     // rows of the table
    bool m_isMoving = true;  // true after the table scrolled, false after a row was touched
    engine::Size m_cellSize;
    engine::TableView* m_tableView = nullptr;  // a child

protected:
    // A free row of the table or a new one, emptied of its children.
    static engine::TableViewCell* freshCell(engine::TableView* table);
    // m_curClick names a row of the table.
    bool isRowIndex(int index) const { return index >= 0 && index < m_cellCount; }
};

class Ranking : public GameLogin {
public:
    static constexpr int kBackBtnTag = 1;
    static constexpr int kShareBtnTag = 2;
    // How much the list grows, and how far it moves (design units), for the screenshot.
    static constexpr float kShareGrowth = 1.2f;
    static constexpr float kShareShiftX = 38;
    static constexpr float kShareShiftY = 45;

    static Ranking* create();
    static engine::Scene* scene();

    // "UiBg2.png" at the screen's centre (kept by the screens derived from this one).
    void showBg() override;
    // Panel, title, back and share buttons, and the list of m_rankingList.
    void showSomething() override;
    // Pops the scene.
    void keyBackClicked() override;
    void onBtnClick(engine::Node* button);
    // The screenshot of the widened list and the share call.
    void share();

    MoveRanking* m_moveRanking = nullptr;  // a child of the panel
};
