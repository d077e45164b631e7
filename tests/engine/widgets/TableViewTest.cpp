// TableView: top-down layout, cell reuse, the touched-cell report only for a
// touch that did not scroll, the scroll notification on every offset change,
// and the order in which a row and a button inside it hear a release.

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/ControlButton.h"
#include "engine/TableView.h"

using namespace engine;

namespace {

// A list in the manner of the game's leaderboard: rows of 100 x 50, each with a
// button covering its right half; the table shows three rows (100 x 150).
class RowList : public TableViewDataSource, public TableViewDelegate {
public:
    unsigned count = 10;
    int cellsMade = 0;
    int scrolls = 0;
    std::vector<unsigned> touched;
    std::vector<std::string> order;  // "row N" / "button N" as the release reaches them

    Size cellSizeForTable(TableView*) override { return {100, 50}; }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++cellsMade;
        }
        cell->removeAllChildren();
        auto* button = ControlButton::create();
        button->setPreferredSize({50, 50});
        button->setPosition(75, 25);
        button->setTag(static_cast<int>(idx));
        button->addTargetWithActionForControlEvents(
            [this](Node* b) { order.push_back("button " + std::to_string(b->getTag())); },
            Control::kEventTouchUpInside);
        cell->addChild(button);
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        touched.push_back(cell->getIdx());
        order.push_back("row " + std::to_string(cell->getIdx()));
    }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
};

class TableViewTest : public EngineFixture {
protected:
    // The table's view spans x 100..200, y 300..450 in the scene.
    TableView* makeTable(RowList& list) {
        auto* scene = runScene(Scene::create());
        auto* table = TableView::create(&list, {100, 150});
        table->setDelegate(&list);
        table->setPosition(100, 300);
        table->reloadData();
        scene->addChild(table);
        runFrames(1);
        return table;
    }
    // Scene y of the middle of row `idx` when the list shows its top.
    static float rowY(unsigned idx) { return 450 - 25 - 50 * static_cast<float>(idx); }
};

TEST_F(TableViewTest, RowsFillTopDownAndOnlyVisibleOnesExist) {
    RowList list;
    TableView* table = makeTable(list);
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(100, 500));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -350));
    for (unsigned idx : {0u, 1u, 2u}) {
        TableViewCell* cell = table->cellAtIndex(idx);
        ASSERT_NE(cell, nullptr) << idx;
        EXPECT_FLOAT_EQ(cell->convertToWorldSpace({0, 25}).y, rowY(idx));
    }
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 3u);
}

TEST_F(TableViewTest, ScrollingReusesCells) {
    RowList list;
    list.count = 200;
    TableView* table = makeTable(list);
    for (int i = 0; i < 40; ++i)
        table->setContentOffset(table->getContentOffset() + Vec2(0, 37));
    EXPECT_LE(list.cellsMade, 5);
    EXPECT_LE(table->getContainer()->getChildrenCount(), 4u);
    // 40 x 37 = 1480 scrolled: the top of the view is at distance 1480, i.e.
    // row 29.
    EXPECT_NE(table->cellAtIndex(29), nullptr);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
}

TEST_F(TableViewTest, TouchedCellOnlyOnReleaseWithoutScrolling) {
    RowList list;
    TableView* table = makeTable(list);
    // A tap on row 1 (its left half, away from the button).
    director().queueTouchBegan({120, rowY(1)});
    runFrames(1);
    EXPECT_TRUE(list.touched.empty());  // nothing before the release
    director().queueTouchEnded({120, rowY(1)});
    runFrames(1);
    EXPECT_EQ(list.touched, std::vector<unsigned>{1});

    // A drag that scrolls reports no cell, but scrolls.
    int scrollsBefore = list.scrolls;
    swipe({120, rowY(1)}, {120, rowY(1) + 40});
    EXPECT_EQ(list.touched, std::vector<unsigned>{1});
    EXPECT_GT(list.scrolls, scrollsBefore);

    // A small wobble below the drag threshold is still a tap.
    runSeconds(1);
    director().queueTouchBegan({120, 400});
    runFrames(1);
    director().queueTouchMoved({122, 403});
    runFrames(1);
    director().queueTouchEnded({122, 403});
    runFrames(1);
    EXPECT_EQ(list.touched.size(), 2u);
    EXPECT_EQ(list.touched.back(),
              table->indexFromOffset(table->getContainer()->convertToNodeSpace({122, 403})));
}

TEST_F(TableViewTest, ProgrammaticOffsetChangesNotifyAScroll) {
    RowList list;
    TableView* table = makeTable(list);
    int before = list.scrolls;
    table->setContentOffset({0, -300});
    EXPECT_EQ(list.scrolls, before + 1);
    table->setContentOffset({0, -200}, true);
    runSeconds(0.5);
    EXPECT_GT(list.scrolls, before + 2);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -200));
    table->reloadData();  // back to the top is a change too
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -350));
    EXPECT_GT(list.scrolls, before + 3);
}

TEST_F(TableViewTest, RowIsReportedBeforeTheButtonInsideIt) {
    RowList list;
    makeTable(list);
    tap({175, rowY(2)});  // on the button of row 2
    EXPECT_EQ(list.order, (std::vector<std::string>{"row 2", "button 2"}));
}

TEST_F(TableViewTest, ButtonScrolledOutOfTheViewCannotBeHit) {
    RowList list;
    TableView* table = makeTable(list);
    // Half a row down: row 3's top half shows under the view's bottom edge (y
    // 300), its bottom half is clipped away below it.
    table->setContentOffset({0, -325});
    ASSERT_NE(table->cellAtIndex(3), nullptr);
    tap({175, 290});  // on row 3's button, but outside the view
    EXPECT_TRUE(list.order.empty());
    tap({175, 310});  // on the part that shows
    EXPECT_EQ(list.order, (std::vector<std::string>{"row 3", "button 3"}));
}

TEST_F(TableViewTest, GrowingTheViewBuildsTheRowsItUncovers) {
    RowList list;
    TableView* table = makeTable(list);
    table->setContentOffset({0, -200});  // the view shows container y 200..350: rows 3..5
    ASSERT_EQ(table->cellAtIndex(2), nullptr);
    table->setViewSize({100, 250});  // now 200..450: rows 1..5
    EXPECT_NE(table->cellAtIndex(1), nullptr);
    EXPECT_NE(table->cellAtIndex(5), nullptr);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    table->setViewSize({100, 150});  // and back
    EXPECT_EQ(table->cellAtIndex(1), nullptr);
}

TEST_F(TableViewTest, EmptyListAndShrinkingList) {
    RowList list;
    list.count = 0;
    TableView* table = makeTable(list);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
    tap({150, 400});
    EXPECT_TRUE(list.touched.empty());

    list.count = 2;  // shorter than the view: sits at the top
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 50));
    EXPECT_NE(table->cellAtIndex(1), nullptr);
    tap({120, rowY(1)});
    EXPECT_EQ(list.touched, std::vector<unsigned>{1});
    tap({120, 310});  // below the last row
    EXPECT_EQ(list.touched.size(), 1u);
}

}  // namespace
