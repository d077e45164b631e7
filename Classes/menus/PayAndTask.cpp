/*
 * Puts up a screen with one tab, a panel and a scrolling list of task rows, and decides what a
 * touch on a row means. PayAndTask::showSomething registers the picture sheet, builds the fixed
 * parts, fills m_taskDataList and then creates the MoveTask, which copies those rows, so the order
 * data first, list second matters. A touch first reaches tableCellTouched, which records the row
 * and starts a short timer; a button handler may raise m_isBtnClick in the meantime, and
 * cellTouchResponse reads that flag when the timer fires.
 */
#include "menus/PayAndTask.h"

#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "menus/ChooseLayer.h"

namespace {

// The setting is read at each click, so switching effects off silences the next click without
// rebuilding the screen.
void playClick() {
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
}

// A null child is skipped and null comes back, so callers can pass the result of a create call
// unchecked and a missing picture leaves a gap instead of a crash. The parent is not checked and
// must exist.
engine::Node* addAt(engine::Node* parent, engine::Node* child, float x, float y) {
    if (!child) return nullptr;
    child->setPosition(x, y);
    parent->addChild(child);
    return child;
}

// The row's texts are dark: the row and day pictures are light, and the labels' default
// white cannot be read on them.
engine::Node* addLabel(engine::Node* parent, const std::string& text, float fontSize, float x,
                       float y) {
    engine::Label* label = UiTools::createLabel(text, {0, 0});
    if (label) {
        label->setFontSize(fontSize);
        label->setColor({110, 60, 20});
    }
    // A label that could not be made reaches addAt as null, so the caller gets null too and must
    // test the result before using it.
    return addAt(parent, label, x, y);
}

}  // namespace

// ---- MoveTask ----------------------------------------------------------------------

MoveTask* MoveTask::create(const std::vector<TaskData>& tasks) {
    return engine::createAutoreleased<MoveTask>(tasks);
}

// Size and count have to be set before createTableView, because that call loads the table, which
// asks for both straight away. A missing row frame makes init fail.
bool MoveTask::init(const std::vector<TaskData>& tasks) {
    MyLog("in MoveTask::init");
    if (!Node::init()) return false;
    m_taskList = tasks;
    m_cellCount = static_cast<int>(tasks.size());
    // This sprite is created just to be measured and is never added to the tree.
    engine::Sprite* row = engine::Sprite::createWithSpriteFrameName("TaskCellBg.png");
    if (!row) return false;
    m_cellSize = row->getContentSize();
    // The view is a whole number of rows high: with rows 60 high, 8 * 60 = 480.
    createTableView({m_cellSize.width, m_cellSize.height * kVisibleRows});
    return true;
}

// The base call stores the row in m_curClick and clears m_isMoving; the button handler that may
// follow depends on both. m_isBtnClick is reset here so that a button click from an earlier touch
// cannot suppress this row's description.
void MoveTask::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    MoveRanking::tableCellTouched(table, cell);
    m_isBtnClick = false;
    scheduleOnce(&MoveTask::cellTouchResponse, kCellResponseDelay);
}

void MoveTask::cellTouchResponse(float) {
    engine::logDebug("0.1秒了 btn回调执行完了");
    if (m_isBtnClick) {
        engine::logDebug("不响应cell事件");
        return;
    }
    engine::logDebug("响应cell事件");
    // The index is checked before the cast, since a negative value would turn into a huge
    // subscript.
    if (isRowIndex(m_curClick))
        GameGlobal::getInstance()->showMsg(m_taskList[static_cast<std::size_t>(m_curClick)].desc);
}

void MoveTask::onReceiveBtnClick(engine::Node*) {
    engine::logDebug("in MoveTask::onPayBtnClick le ");
    // m_isMoving is raised by scrolling and lowered by a row touch, so a release that ends a drag
    // is not taken as a click.
    if (m_isMoving) {
        engine::logDebug("move le");
        return;
    }
    if (!isRowIndex(m_curClick)) return;
    playClick();
    // This stops the pending cellTouchResponse from showing the description for the same touch.
    m_isBtnClick = true;
    engine::logDebug("curclick = %d", m_curClick);
}

// Builds one row from nothing, as freshCell hands over a cell without children. An index past the
// list yields an empty cell, because the table still needs one. The parts are children of the row
// picture, which has exactly the cell's size, so fractions of w and h fit both.
engine::TableViewCell* MoveTask::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = freshCell(table);
    if (idx >= m_taskList.size()) return cell;
    const TaskData& task = m_taskList[idx];
    const float w = m_cellSize.width;
    const float h = m_cellSize.height;
    auto* bg = addAt(cell, engine::Sprite::createWithSpriteFrameName("TaskCellBg.png"), w * 0.5f,
                     h * 0.5f);
    if (!bg) return cell;
    const float dayX = w / 10;
    // The row's parts are placed by fractions of its size: in a row 100 high this gives 100 * 1.06
    // * 0.5 = 53, just above the middle, and the award line below lands at 27.5.
    const float dayY = h * 1.06 * 0.5;
    addAt(bg, engine::Sprite::createWithSpriteFrameName("DayBox.png"), dayX, dayY);
    addAt(bg, engine::Sprite::createWithSpriteFrameName("DayPic.png"), dayX, dayY);
    addLabel(bg, std::to_string(task.day), 27, dayX, dayY);
    addLabel(bg, task.title, 20, w * 0.9 * 0.5, h * 3 * 0.25);
    const float awardY = h * 1.1 * 0.25;
    addAt(bg, engine::Sprite::createWithSpriteFrameName("AwardText.png"), w * 0.8 / 3, awardY);
    addAt(bg, engine::Sprite::create("PayAndTask/GoldPic.png"), w * 1.1 / 3, awardY);
    // With the anchor at the left edge, a longer amount grows to the right, away from the coin
    // picture.
    if (engine::Node* amount =
            addLabel(bg, "X " + std::to_string(task.awardGold), 17, w * 1.5 / 3, awardY))
        amount->setAnchorPoint({0, 0.5f});

    if (auto* button = UiTools::createFrameButton("ReceiveBtnBg1.png", "ReceiveBtnBg2.png")) {
        button->addTargetWithActionForControlEvents(this, &MoveTask::onReceiveBtnClick,
                                                    engine::Control::kEventTouchUpInside);
        addAt(bg, button, w * 5.1 / 6, dayY);
    }
    return cell;
}

// ---- PayAndTask --------------------------------------------------------------------

PayAndTask* PayAndTask::create() {
    return createScreen<PayAndTask>();
}

engine::Scene* PayAndTask::scene() {
    return sceneOf<PayAndTask>(kSceneTag, "PayAndTask");
}

void PayAndTask::showSomething() {
    MyLog("in PayAndTask::showSomething");
    const float w = m_winSize.width;
    const float h = m_winSize.height;
    // Frames must be registered before anything asks for one by name, and MoveTask::init does so
    // further down; without its row frame there would be no list.
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(
        "PayAndTask/PayAndTaskRes.plist");
    if (auto* batch = engine::SpriteBatchNode::create("PayAndTask/PayAndTaskRes.png", 29))
        addChild(batch);
    engine::Sprite* panel = engine::Sprite::create("UiBg3.png");
    // All later positions come from the panel, so nothing more is built without it. keyBackClicked
    // needs none of these parts.
    if (!panel) return;
    addAt(this, panel, w * 0.5f, h * 0.94 * 0.5);

    // The tab starts at the screen's middle, 5 units above the panel's top edge. With a screen
    // 1000 high and a panel 600 high: 470 + 300 + 5 = 775.
    const engine::Vec2 tab(w * 0.5f,
                           panel->getPositionY() + panel->getContentSize().height * 0.5f + 5);
    // Both buttons share one handler that tells them apart by tag, so a button added here needs a
    // tag of its own.
    auto onClick = [this](engine::Node* button) { onBtnClick(button); };
    if (engine::Sprite* normal = engine::Sprite::create("PayAndTask/RightTou.png")) {
        normal->setAnchorPoint({0, 0.5f});
        normal->setTag(kTabNormalTag);
        addAt(this, normal, tab.x, tab.y);
        // This button has no picture. It takes the size, anchor and position of the tab picture
        // and so forms its touch area.
        if (auto* button = engine::ControlButton::create()) {
            button->setPreferredSize(normal->getContentSize());
            button->setAnchorPoint({0, 0.5f});
            button->setTag(kTaskTabBtnTag);
            button->addTargetWithActionForControlEvents(onClick,
                                                        engine::Control::kEventTouchUpInside);
            addAt(this, button, tab.x, tab.y);
        }
        if (engine::Sprite* selected = engine::Sprite::create("PayAndTask/RightBlue.png")) {
            selected->setAnchorPoint({0, 0.5f});
            selected->setTag(kTabSelectedTag);
            addAt(this, selected, tab.x, tab.y);
        }
        if (engine::Sprite* text = engine::Sprite::create("PayAndTask/TaskText.png")) {
            text->setAnchorPoint({0, 0.5f});
            text->setPosition(tab.x + normal->getContentSize().width / 6, tab.y);
            // The high z-order keeps the caption above both tab pictures.
            addChild(text, 1000);
        }
    }
    if (auto* button = UiTools::createFrameButton("BackBg1.png", "BackBg2.png")) {
        button->setTag(kBackBtnTag);
        button->addTargetWithActionForControlEvents(onClick, engine::Control::kEventTouchUpInside);
        // The same fractions on a 960 by 640 screen give 864 and 640 * 15 / 16 = 600.
        addAt(this, button, w * 9 / 10, h * 15 * 0.0625);
    }
    // The rows must exist before the tab is selected: MoveTask copies the vector when created, and
    // later additions would not reach it.
    getSrvTaskInfo();
    selectTaskTab();
    MyLog("in PayAndTask::showSomething end");
}

// Both looks start visible, so this call is also what hides the normal one at first. If the tab
// pictures are missing the lookups find nothing and the list is still created.
void PayAndTask::selectTaskTab() {
    if (engine::Node* normal = getChildByTag(kTabNormalTag)) normal->setVisible(false);
    if (engine::Node* selected = getChildByTag(kTabSelectedTag)) selected->setVisible(true);
    createMoveTask();
}

void PayAndTask::createMoveTask() {
    if (m_moveTask) return;
    m_moveTask = MoveTask::create(m_taskDataList);
    // When create fails, m_moveTask stays null, addAt skips it, and the next click on the tab
    // tries again.
    addAt(this, m_moveTask, m_winSize.width * 0.5f, m_winSize.height * 0.94 * 0.5);
}

void PayAndTask::getSrvTaskInfo() {
    handleTaskInfo(true);
}

void PayAndTask::handleTaskInfo(bool fill) {
    const std::string info = engine::UserDefault::getInstance().getStringForKey(kSrvTaskInfoKey);
    if (!fill || !info.empty()) return;
    // Rows are appended, so m_taskDataList should be empty beforehand. The bound is inclusive:
    // days 1 to 10 give ten rows, with the other fields at TaskData's defaults.
    for (int day = 1; day <= kTaskDays; ++day) {
        TaskData task;
        task.day = day;
        m_taskDataList.push_back(task);
    }
}

void PayAndTask::keyBackClicked() {
    MyLog("in PayAndTask::keyBackClicked");
    engine::Director::getInstance().popScene();
}

void PayAndTask::onBtnClick(engine::Node* button) {
    MyLog("in PayAndTask::onBtnClick");
    playClick();
    if (button->getTag() == kTaskTabBtnTag)
        selectTaskTab();
    else if (button->getTag() == kBackBtnTag)
        engine::Director::getInstance().popScene();
}

void PayAndTask::replaceWithChapterMap() {
    // The new map is built before the stack is touched, so a failure leaves the player where they
    // were.
    engine::Scene* map = ChooseLayer::scene("0", false);
    if (!map) return;
    engine::Director& director = engine::Director::getInstance();
    // With the stack [map, this screen], the pop leaves [map] and the replacement gives [new map].
    // If this is the sole scene, the pop is skipped and the scene itself is replaced.
    if (director.getSceneCount() > 1) director.popScene();
    director.replaceScene(map);
}
