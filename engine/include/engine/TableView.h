#pragma once
// TableView: a ScrollView that shows a list of cells supplied by a data source, laid out
// in one column (vertical) or one row (horizontal). Only the cells inside the view exist
// as children of the container; a cell that scrolls out is kept for reuse and handed
// back by dequeueCell(), so a long list costs only the visible cells. Vertical lists fill
// top-down (cell 0 at the top) or bottom-up.
//
// A tap on a cell (touch began and ended on it without scrolling) calls the delegate's
// tableCellTouched on release; every change of the content offset calls
// scrollViewDidScroll (see ScrollView). The table registers with the TouchDispatcher at
// priority 0 without swallowing, so on release it reports the touched cell before the
// release reaches a control button inside the cell (priority 1).
//
// Owned by its parent; owns its cells (live and reusable). Data source and delegate are
// not owned (usually the node that owns the table). reloadData() asks the data source
// again; call it after the data changes and after setting the data source.

#include <cstddef>
#include <vector>

#include "engine/ScrollView.h"

namespace engine {

class TableView;

// One row (or column) of a table; the data source fills it with children. Cells are
// placed with their bottom-left corner at the cell's origin (anchor (0, 0)).
class TableViewCell : public Node {
public:
    TableViewCell() = default;
    static constexpr unsigned kInvalidIndex = 0xffffffffu;

    static TableViewCell* create();

    unsigned getIdx() const { return m_idx; }
    void setIdx(unsigned idx) { m_idx = idx; }
    // Forgets the index (the cell went back to the reuse queue).
    void reset() { m_idx = kInvalidIndex; }

private:
    unsigned m_idx = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Size of cell `idx` (design units); by default cellSizeForTable for every cell.
    virtual Size tableCellSizeForIndex(TableView* table, unsigned idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    // Size of every cell when they are all alike.
    virtual Size cellSizeForTable(TableView* table) {
        (void)table;
        return {};
    }
    // The cell to show at `idx`: table->dequeueCell() or a new TableViewCell. Must not
    // return null.
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A cell was tapped (released without scrolling).
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {
        (void)table, (void)cell;
    }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {
        (void)table, (void)cell;
    }
    // The cell leaves the view and goes to the reuse queue.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {
        (void)table, (void)cell;
    }
    void scrollViewDidScroll(ScrollView* view) override { (void)view; }
};

class TableView : public ScrollView {
public:
    TableView() = default;
    enum class VerticalFillOrder { TopDown, BottomUp };

    // A vertical table of `viewSize` (design units). The data source is asked at once
    // (reloadData); it may be null and set later.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize,
                             Node* container = nullptr);
    bool init(TableViewDataSource* dataSource, const Size& viewSize, Node* container);
    using ScrollView::init;
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    // Sets both the table delegate and the scroll delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    // Asks the data source for the count and sizes, recycles every cell, sizes the
    // container and scrolls to the start (top for top-down, left for horizontal).
    void reloadData();
    // A cell waiting for reuse (autoreleased, already out of the container), or null.
    TableViewCell* dequeueCell();
    // The live cell at `idx`, or null when it is not in view.
    TableViewCell* cellAtIndex(unsigned idx) const;
    // Asks the data source again for cell `idx` if it is in view.
    void updateCellAtIndex(unsigned idx);
    // Index of the cell under a point in the container's space, or kInvalidIndex.
    unsigned indexFromOffset(const Vec2& containerPoint) const;
    // Bottom-left corner of cell `idx` in the container's space.
    Vec2 offsetFromIndex(unsigned idx) const;
    unsigned getNumberOfCells() const { return static_cast<unsigned>(m_cellSizes.size()); }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    void onContentOffsetChanged() override;

private:
    bool isVertical() const { return getDirection() != Direction::Horizontal; }
    // Start of cell `idx` along the scrolling axis, measured from the first cell's edge.
    float cellStart(unsigned idx) const { return m_cellStarts[idx]; }
    unsigned indexAtDistance(float distance) const;
    void layoutVisibleCells();
    void recycleCell(TableViewCell* cell);
    void placeCell(TableViewCell* cell, unsigned idx);
    void clearTouchedCell(bool notify);

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    VerticalFillOrder m_fillOrder = VerticalFillOrder::TopDown;
    std::vector<float> m_cellStarts;  // one per cell, then the total length
    std::vector<Size> m_cellSizes;
    std::vector<RefPtr<TableViewCell>> m_liveCells;  // children of the container
    std::vector<RefPtr<TableViewCell>> m_freeCells;  // out of the tree, for reuse
    TableViewCell* m_touchedCell = nullptr;
    bool m_reloading = false;
};

}  // namespace engine
