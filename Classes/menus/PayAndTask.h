#pragma once
// The daily tasks screen and its list.
//
// PayAndTask (scene and layer tag 5): pushed over the chapter map; a task tab over a
// panel and the list of ten task rows (days 1 to 10). Back button and back key pop the
// scene. Base of the settings and props house screens, which keep its back key and
// Ranking's background.
//
// MoveTask: the task list (eight rows visible). A touch on a row shows the row's
// description 0.1 s later unless the row's receive button took the touch meanwhile (the
// button's release comes after the row's, see MoveRanking); the receive button grants
// nothing. Base of the props list. Made by create(tasks), owned by its parent; touches
// arrive in the Director's input step, the delayed response in the scheduler step.

#include <vector>

#include "frame/Tags.h"
#include "menus/Ranking.h"
#include "menus/TaskData.h"

class MoveTask : public MoveRanking {
public:
    static constexpr int kVisibleRows = 8;
    static constexpr float kCellResponseDelay = 0.1f;  // seconds

    static MoveTask* create(const std::vector<TaskData>& tasks);

    using MoveRanking::init;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    // Keeps the rows, sizes every row like the frame "TaskCellBg.png", makes the table.
    virtual bool init(const std::vector<TaskData>& tasks);

    // The delayed response to a row touch: the row's description, unless a button took it.
    void cellTouchResponse(float elapsed);
    void onReceiveBtnClick(engine::Node* button);

    std::vector<TaskData> m_taskList;
    bool m_isBtnClick = false;  // a row's button took the current touch
};

class PayAndTask : public Ranking {
public:
    static constexpr int kSceneTag = SceneTag::kPayAndTask;
    static constexpr int kTaskTabBtnTag = 1;
    static constexpr int kBackBtnTag = 2;
    static constexpr int kTabNormalTag = 5;
    static constexpr int kTabSelectedTag = 6;
    static constexpr int kTaskDays = 10;
    static constexpr const char* kSrvTaskInfoKey = "SrvTaskInfo";

    static PayAndTask* create();
    static engine::Scene* scene();

    // Panel, task tab, back button; the task rows; the tab selected.
    void showSomething() override;
    // Pops the scene.
    void keyBackClicked() override;
    void onBtnClick(engine::Node* button);
    // Shows the task list unless it is shown already.
    void createMoveTask();
    // handleTaskInfo(true).
    void getSrvTaskInfo();
    // With true: ten default rows (days 1 to 10) when "SrvTaskInfo" is empty, none
    // otherwise; with false the key is only read.
    void handleTaskInfo(bool fill);

    std::vector<TaskData> m_taskDataList;
    MoveTask* m_moveTask = nullptr;  // a child, or null

protected:
    // The tab's selected look and the list.
    void selectTaskTab();
    // A new chapter map (no gift, on the chapter strip) in place of this screen and of the
    // chapter map it was pushed over, so the scene stack does not grow with every visit.
    // Nothing changes when the chapter map cannot be built.
    static void replaceWithChapterMap();
};
