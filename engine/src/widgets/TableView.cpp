/*
 * Shows a list in a scroll view while keeping placed cells only for the part in view. reloadData
 * asks the data source for the sizes and adds them up into start distances, from which the
 * container's size, cell positions and hit tests are derived. Offset changes reach
 * layoutVisibleCells, which recycles cells that left the view and requests those that entered.
 * Cells pass between m_liveCells and m_freeCells, and dequeueCell offers recycled ones for reuse.
 * The touch handlers add highlighting and taps to the base class's dragging.
 */
#include "engine/TableView.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    return createAutoreleased<TableViewCell>();
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize,
                             Node* container) {
    return createAutoreleased<TableView>(dataSource, viewSize, container);
}

bool TableView::init(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    if (!ScrollView::init(viewSize, container)) return false;
    setDirection(Direction::Vertical);
    m_dataSource = dataSource;
    if (m_dataSource) reloadData();
    return true;
}

TableView::~TableView() = default;

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (m_fillOrder == order) return;
    m_fillOrder = order;
    if (m_dataSource) reloadData();
}

// ---- data --------------------------------------------------------------------------

void TableView::reloadData() {
    if (m_reloading) return;
    // While this is set, layoutVisibleCells and a nested reloadData return at once, so callbacks
    // can't trigger a layout against half-built sizes.
    m_reloading = true;
    clearTouchedCell(true);
    while (!m_liveCells.empty())
        recycleCell(m_liveCells.back().get());

    m_cellSizes.clear();
    m_cellStarts.assign(1, 0.0f);
    unsigned count = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
    for (unsigned i = 0; i < count; ++i) {
        Size size = m_dataSource->tableCellSizeForIndex(this, i);
        // Negative sizes become 0, and so does NaN, because std::max returns its first argument
        // when the comparison fails. That keeps m_cellStarts ascending, as the binary search in
        // indexAtDistance needs.
        size.width = std::max(0.0f, size.width);
        size.height = std::max(0.0f, size.height);
        m_cellSizes.push_back(size);
        // There is one entry more than there are cells, the last being the total: heights 50, 30
        // and 20 give 0, 50, 80, 100.
        m_cellStarts.push_back(m_cellStarts.back() + (isVertical() ? size.height : size.width));
    }
    float total = m_cellStarts.back();
    Node* container = getContainer();
    if (isVertical())
        container->setContentSize({getViewSize().width, total});
    else
        container->setContentSize({total, getViewSize().height});

    // The limits used here depend on the container size set above. In a view 300 high, a top-down
    // list of 1000 starts at y = -700, showing its first cells; a bottom-up list of 200 is clamped
    // from 0 to 100.
    Vec2 start;
    if (!isVertical())
        start = {0, 0};
    else if (m_fillOrder == VerticalFillOrder::TopDown)
        start = {0, minContainerOffset().y};
    else
        start = clampOffset({0, 0});
    stopScrolling();
    // Cleared before the final step, or neither branch would build cells. An unchanged offset
    // wouldn't run the hook, hence the direct layout call.
    m_reloading = false;
    if (getContentOffset() == start)
        layoutVisibleCells();
    else
        setContentOffset(start, false);
}

TableViewCell* TableView::dequeueCell() {
    if (m_freeCells.empty()) return nullptr;
    TableViewCell* cell = m_freeCells.back().get();
    // Hand the cell over to the pool so it lives until the data source adds it.
    cell->retain();
    cell->autorelease();
    m_freeCells.pop_back();
    return cell;
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    for (const RefPtr<TableViewCell>& cell : m_liveCells)
        if (cell->getIdx() == idx) return cell.get();
    return nullptr;
}

void TableView::updateCellAtIndex(unsigned idx) {
    if (idx >= getNumberOfCells() || !m_dataSource) return;
    if (TableViewCell* old = cellAtIndex(idx)) {
        // The old cell goes to the end of the pool, so the next dequeueCell returns it for
        // refilling. Its stored size is kept; a changed size takes reloadData.
        recycleCell(old);
        layoutVisibleCells();
    }
}

// ---- geometry ----------------------------------------------------------------------

unsigned TableView::indexAtDistance(float distance) const {
    // The last cell whose start is not beyond `distance`.
    auto it = std::upper_bound(m_cellStarts.begin(), m_cellStarts.end() - 1, distance);
    if (it == m_cellStarts.begin()) return 0;
    // With starts 0, 50, 80, a distance of 60 stops the search at index 2 and gives cell 1, as
    // does exactly 50. Of cells sharing a start, the last one wins, which passes over those of
    // zero size.
    return static_cast<unsigned>(it - m_cellStarts.begin() - 1);
}

unsigned TableView::indexFromOffset(const Vec2& containerPoint) const {
    unsigned count = getNumberOfCells();
    if (count == 0) return TableViewCell::kInvalidIndex;
    float total = m_cellStarts.back();
    float distance = containerPoint.x;
    if (isVertical())
        distance =
            m_fillOrder == VerticalFillOrder::TopDown ? total - containerPoint.y : containerPoint.y;
    // Written so that NaN (a point in a container scaled to nothing) is outside too.
    if (!(distance >= 0 && distance < total)) return TableViewCell::kInvalidIndex;
    return indexAtDistance(distance);
}

// Gives the cell's lower left corner. Top-down, cell 0 of height 50 in a total of 100 sits at y =
// 50, hence the start of the next cell; for the last cell that is the extra entry.
Vec2 TableView::offsetFromIndex(unsigned idx) const {
    if (idx >= getNumberOfCells()) return {};
    if (!isVertical()) return {cellStart(idx), 0};
    if (m_fillOrder == VerticalFillOrder::TopDown)
        return {0, m_cellStarts.back() - cellStart(idx + 1)};
    return {0, cellStart(idx)};
}

void TableView::onContentOffsetChanged() {
    layoutVisibleCells();
}

void TableView::layoutVisibleCells() {
    if (m_reloading) return;
    unsigned count = getNumberOfCells();
    if (count == 0 || !m_dataSource) {
        while (!m_liveCells.empty())
            recycleCell(m_liveCells.back().get());
        return;
    }
    // The part of the container inside the view, as distances along the list.
    Node* container = getContainer();
    Vec2 offset = getContentOffset();
    float total = m_cellStarts.back();
    float from, to;
    if (isVertical()) {
        // View coordinates are divided by the scale to get container units, with 1 replacing a
        // zero divisor. For total 1000, view 300 and offset -700, bottom is 700 and top 1000, so a
        // top-down list shows distances 0 to 300.
        float scale = container->getScaleY() != 0 ? container->getScaleY() : 1;
        float bottom = -offset.y / scale;
        float top = (getViewSize().height - offset.y) / scale;
        if (m_fillOrder == VerticalFillOrder::TopDown) {
            from = total - top;
            to = total - bottom;
        } else {
            from = bottom;
            to = top;
        }
    } else {
        float scale = container->getScaleX() != 0 ? container->getScaleX() : 1;
        from = -offset.x / scale;
        to = (getViewSize().width - offset.x) / scale;
    }
    // A cell that only touches the view's edge is not shown.
    constexpr float kEdge = 1e-3f;
    bool anyVisible = to > kEdge && from < total - kEdge;
    // When nothing is visible, first 1 and last 0 form an empty range, so the loop below recycles
    // the live cells whatever their index.
    unsigned first = anyVisible ? indexAtDistance(std::max(0.0f, from)) : 1;
    unsigned last = anyVisible ? indexAtDistance(std::min(total, to) - kEdge) : 0;

    // Runs backwards because recycleCell erases from m_liveCells, and before the filling loop so
    // that dequeueCell can hand out the cells just freed.
    for (std::size_t i = m_liveCells.size(); i-- > 0;) {
        unsigned idx = m_liveCells[i]->getIdx();
        if (idx < first || idx > last || idx >= count) recycleCell(m_liveCells[i].get());
    }
    for (unsigned idx = first; anyVisible && idx <= last; ++idx) {
        if (cellAtIndex(idx)) continue;
        TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
        if (!cell) {
            log("TableView: the data source gave no cell for index %u", idx);
            continue;
        }
        placeCell(cell, idx);
    }
}

void TableView::placeCell(TableViewCell* cell, unsigned idx) {
    RefPtr<TableViewCell> keep(cell);
    // A data source that hands back a live cell for another index moves it here.
    std::erase_if(m_liveCells, [cell](const RefPtr<TableViewCell>& c) { return c.get() == cell; });
    std::erase_if(m_freeCells, [cell](const RefPtr<TableViewCell>& c) { return c.get() == cell; });
    cell->setIdx(idx);
    cell->ignoreAnchorPointForPosition(false);
    cell->setAnchorPoint({0, 0});
    cell->setContentSize(m_cellSizes[idx]);
    cell->setPosition(offsetFromIndex(idx));
    Node* container = getContainer();
    if (cell->getParent() != container) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        container->addChild(cell);
    }
    m_liveCells.push_back(keep);
}

void TableView::recycleCell(TableViewCell* cell) {
    RefPtr<TableViewCell> keep(cell);
    // The delegate calls come before reset and removal, while the cell is still in the container.
    // The local reference keeps it alive once the live list drops its own.
    if (m_touchedCell == cell) clearTouchedCell(true);
    if (m_tableDelegate) m_tableDelegate->tableCellWillRecycle(this, cell);
    std::erase_if(m_liveCells, [cell](const RefPtr<TableViewCell>& c) { return c.get() == cell; });
    cell->reset();
    if (cell->getParent()) cell->removeFromParentAndCleanup(true);
    m_freeCells.push_back(keep);
}

// ---- touches -----------------------------------------------------------------------

void TableView::clearTouchedCell(bool notify) {
    // The pointer is cleared before the callback, so a delegate that reloads from there doesn't
    // cause a second unhighlight.
    TableViewCell* cell = m_touchedCell;
    m_touchedCell = nullptr;
    if (cell && notify && m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, cell);
}

bool TableView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    clearTouchedCell(true);
    unsigned idx = indexFromOffset(getContainer()->convertToNodeSpace(touch->getLocation()));
    if (idx != TableViewCell::kInvalidIndex) {
        m_touchedCell = cellAtIndex(idx);
        if (m_touchedCell && m_tableDelegate)
            m_tableDelegate->tableCellHighlight(this, m_touchedCell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    ScrollView::onTouchMoved(touch);
    if (m_touchedCell && isDragging()) clearTouchedCell(true);
}

void TableView::onTouchEnded(Touch* touch) {
    if (!touch || !isTouchInProgress()) return;
    // A delegate callback below may drop the last outside reference to the table, which still has
    // to finish the touch in the base class.
    RefPtr<TableView> keepSelf(this);
    if (m_touchedCell && !isDragging()) {
        RefPtr<TableViewCell> cell(m_touchedCell);
        // Taken before the unhighlight callback, which may scroll the list. A tap counts only if
        // the finger lifts over the cell it first touched.
        unsigned idx = indexFromOffset(getContainer()->convertToNodeSpace(touch->getLocation()));
        clearTouchedCell(true);
        if (idx == cell->getIdx() && m_tableDelegate)
            m_tableDelegate->tableCellTouched(this, cell.get());
    } else {
        clearTouchedCell(true);
    }
    ScrollView::onTouchEnded(touch);
}

void TableView::onTouchCancelled(Touch* touch) {
    clearTouchedCell(true);
    ScrollView::onTouchCancelled(touch);
}

}  // namespace engine
