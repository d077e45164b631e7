// The daily tasks: ten rows, the row's description 0.1 s after a touch on its body, a
// receive button that takes the touch and grants nothing, a drag that does nothing, and
// the ways back.

#include "../accounts/ScreensFixture.h"
#include "menus/PayAndTask.h"

namespace {

// Drives the daily task list with simulated touches while its screen stands pushed over a chapter
// map. Each test calls open(), which keeps the map's scene so that a return can be checked by
// pointer, and most then reach a row through the list's table view. Results are read from the
// list's click and drag state, the message box and the recorded audio calls.
class PayAndTaskTest : public ScreensFixture {
protected:
    PayAndTask* open() {
        m_map = pushOverChapterMap(&PayAndTask::scene);
        return screen<PayAndTask>();
    }
    engine::TableViewCell* cell(PayAndTask* tasks, unsigned idx) {
        return tasks->m_moveTask->m_tableView->cellAtIndex(idx);
    }
    engine::Scene* m_map = nullptr;
};

}  // namespace

TEST_F(PayAndTaskTest, TheListHasTenDaysEachAwardingAHundred) {
    PayAndTask* tasks = open();
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(runningTag(), SceneTag::kPayAndTask);
    EXPECT_EQ(tasks->getTag(), SceneTag::kPayAndTask);
    ASSERT_EQ(tasks->m_taskDataList.size(), 10u);
    EXPECT_FALSE(tasks->getChildByTag(PayAndTask::kTabNormalTag)->isVisible());
    EXPECT_TRUE(tasks->getChildByTag(PayAndTask::kTabSelectedTag)->isVisible());
    MoveTask* list = tasks->m_moveTask;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_tableView->getViewSize(), engine::Size(400, 76 * 8));
    // Only the day number differs between rows: index 0 expects "1" and index 9 expects "10".
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_EQ(describe(list->tableCellAtIndex(list->m_tableView, i)),
                  "TaskCellBg.png|DayBox.png|DayPic.png|\"" + std::to_string(i + 1) +
                      "\"|\"连续通关\"|AwardText.png|PayAndTask/GoldPic.png|\"X 100\"|"
                      "ReceiveBtnBg1.png|");
    }
    tapNode(tasks->getChildByTag(PayAndTask::kTaskTabBtnTag));
    EXPECT_EQ(tasks->m_moveTask, list) << "selecting the shown tab again changes nothing";
}

TEST_F(PayAndTaskTest, ARowBodyShowsItsDescriptionATenthOfASecondLater) {
    PayAndTask* tasks = open();
    // The touch point is given in the background's own coordinates, so it follows the row wherever
    // the list places it.
    engine::Node* background = cell(tasks, 1)->getChildren()[0];
    tap(background->convertToWorldSpace({40, 10}));  // the day box's corner, no button there
    EXPECT_EQ(tasks->m_moveTask->m_curClick, 1);
    EXPECT_EQ(box(), nullptr) << "not yet";
    runSeconds(0.1);
    EXPECT_EQ(boxText(), tasks->m_taskDataList[1].desc);
    EXPECT_EQ(boxText(), "待定，please 稍等");
}

TEST_F(PayAndTaskTest, TheReceiveButtonTakesTheTouchAndGrantsNothing) {
    engine::UserDefault::getInstance().setBoolForKey("IsTurnOnEffect", true);
    PayAndTask* tasks = open();
    const std::string gold = GameGlobal::getInstance()->m_playerInfo.gold;
    // Cleared after the screen is open, so that a sound found below comes from the tap.
    engine::AudioEngine::getInstance().clearRecentCalls();
    tapNode(findNode<engine::ControlButton>(cell(tasks, 2)));
    EXPECT_EQ(tasks->m_moveTask->m_curClick, 2);
    EXPECT_TRUE(tasks->m_moveTask->m_isBtnClick);
    // Twice the 0.1 s after which a row's description appears, so a pending box would have shown
    // by now.
    runSeconds(0.2);
    EXPECT_EQ(box(), nullptr) << "the row's description is not shown";
    EXPECT_TRUE(audioCalled("playEffect Music/btn.wav"));
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo.gold, gold);
}

TEST_F(PayAndTaskTest, ADragThatEndsOnAReceiveButtonDoesNothing) {
    engine::UserDefault::getInstance().setBoolForKey("IsTurnOnEffect", true);
    PayAndTask* tasks = open();
    // Leaves m_curClick at 2, so the drag over row 3 starts with an earlier row's click still
    // recorded.
    tapNode(findNode<engine::ControlButton>(cell(tasks, 2)));  // a row touched before the drag
    runSeconds(0.2);
    ASSERT_EQ(tasks->m_moveTask->m_curClick, 2);
    auto* receive = findNode<engine::ControlButton>(cell(tasks, 3));
    ASSERT_NE(receive, nullptr);
    int released = 0;
    // Counts releases inside the button; without it, the silence checked below would also pass if
    // the swipe had missed the button.
    receive->addTargetWithActionForControlEvents([&released](engine::Node*) { ++released; },
                                                 engine::Control::kEventTouchUpInside);
    // The first tap may have played the same button sound, which must not count against the drag.
    engine::AudioEngine::getInstance().clearRecentCalls();
    engine::Vec2 button = centreOf(receive);
    swipe(button, button + engine::Vec2(0, 20), 4);  // the list scrolls with the finger
    runSeconds(0.2);
    EXPECT_TRUE(tasks->m_moveTask->m_isMoving);
    EXPECT_EQ(released, 1) << "the button took the touch";
    EXPECT_FALSE(audioCalled("playEffect Music/btn.wav")) << "and did not answer it";
    EXPECT_EQ(box(), nullptr);
}

TEST_F(PayAndTaskTest, TheBackButtonAndTheBackKeyReturnToTheSameChapterMap) {
    PayAndTask* tasks = open();
    tapNode(tasks->getChildByTag(PayAndTask::kBackBtnTag));
    EXPECT_EQ(running(), m_map);
    // Replaces m_map, so the back key is checked against the map of this second round.
    open();
    pressBack();
    runFrames(1);
    EXPECT_EQ(running(), m_map);
}
