/*
 * Shows the leaderboard as a panel with a scrolling list in it, and shares a picture of the
 * running scene. The screen fills the frame cache, places panel, title and buttons, then hands the
 * global rankings to the list, which keeps its own copy. The list measures one row, creates the
 * table and from then on answers the table's calls for row count, row size and cells. Scrolling,
 * row touches and chest clicks meet in two shared fields, m_isMoving and m_curClick, so the order
 * of those callbacks matters. Sharing changes the live list for a moment and puts it back
 * afterwards.
 */
#include "menus/Ranking.h"

#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "platform/TheThirdParty.h"

namespace {

// A label of the game's look with a font size and, when given, a colour.
engine::Label* rowLabel(const std::string& text, float fontSize, const engine::Color3B* colour) {
    // Null when the label cannot be made; callers pass the result straight to addAt, which skips
    // null.
    engine::Label* label = UiTools::createLabel(text, {0, 0});
    if (!label) return nullptr;
    label->setFontSize(fontSize);
    if (colour) label->setColor(*colour);
    return label;
}

// A frame of a loaded sheet at a point of `parent`; null when the frame is missing.
engine::Sprite* addFrame(engine::Node* parent, const char* frame, float x, float y) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(x, y);
    parent->addChild(sprite);
    return sprite;
}

// Accepts a null child, so a picture, label or list that could not be created is left out without
// a check at each call.
void addAt(engine::Node* parent, engine::Node* child, float x, float y) {
    if (!child) return;
    child->setPosition(x, y);
    parent->addChild(child);
}

// Indexed by row number, so both tables need an entry for each index that tableCellAtIndex treats
// as top (0 to 2).
const char* const kCups[] = {"GoldenCup.png", "SilverCup.png", "CopperCup.png"};
const char* const kChests[] = {"GoldenChest.png", "SilverChest.png", "CopperChest.png"};
constexpr engine::Color3B kRankColour{16, 150, 143};
constexpr engine::Color3B kAwardColour{205, 68, 71};
// The score stands on the light row picture, where the labels' default white is lost.
constexpr engine::Color3B kScoreColour{110, 60, 20};

}  // namespace

// ---- MoveRanking -------------------------------------------------------------------

MoveRanking* MoveRanking::create(const std::vector<RankingInfo>& rows) {
    MoveRanking* list = engine::createAutoreleased<MoveRanking>(rows);
    if (!list) engine::log("in MoveRanking::create: obj is NULL");
    return list;
}

MoveRanking::~MoveRanking() {
    // The table may outlive this node for a moment (autorelease); it must not call back.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

// The row count and cell size must be set before createTableView, because its closing reload asks
// this object for both. Without the frame "CellBg1.png" in the cache there is no row size, so init
// fails and no table is made.
bool MoveRanking::init(const std::vector<RankingInfo>& rows) {
    MyLog("in MoveRanking::init");
    if (!Node::init()) return false;
    m_rankList = rows;
    m_cellCount = static_cast<int>(rows.size());
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName("CellBg1.png");
    if (!frame) return false;
    // A temporary sprite serves only to measure the frame. A row 80 units high gives a view of 6 *
    // 80 = 480 units.
    m_cellSize = engine::Sprite::createWithSpriteFrame(frame)->getContentSize();
    createTableView({m_cellSize.width, m_cellSize.height * kVisibleRows});
    return true;
}

void MoveRanking::createTableView(const engine::Size& viewSize) {
    // Made without its data source, which joins once the view is set up: the cells are
    // built once, by the reload below, not a first time by the view's own start as well.
    m_tableView = engine::TableView::create(nullptr, viewSize);
    // The node stays valid without a table: init still succeeds, and share() checks the pointer
    // before using it.
    if (!m_tableView) return;
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setDirection(engine::ScrollView::Direction::Vertical);
    m_tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
    // Centring takes both calls: the anchor point has no effect on the position while it is
    // ignored.
    m_tableView->ignoreAnchorPointForPosition(false);
    m_tableView->setAnchorPoint({0.5f, 0.5f});
    addChild(m_tableView);
    m_tableView->reloadData();
}

// The flag stays set until a row is touched, so a chest click that arrives with no row touch after
// the scroll is dropped in onAwardBtnClick.
void MoveRanking::scrollViewDidScroll(engine::ScrollView*) {
    m_isMoving = true;
}

void MoveRanking::scrollViewDidZoom(engine::ScrollView*) {}

// Has to run before the chest button's handler, which reads both fields set here to learn which
// row was meant.
void MoveRanking::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    m_isMoving = false;
    m_curClick = static_cast<int>(cell->getIdx());
    engine::logDebug("in touched  idx = %d", m_curClick);
}

engine::Size MoveRanking::cellSizeForTable(engine::TableView*) {
    return m_cellSize;
}

unsigned MoveRanking::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<unsigned>(m_cellCount);
}

// A reused cell still carries the pictures of the row it showed before. Without the clearing, old
// and new rows would lie on top of each other.
engine::TableViewCell* MoveRanking::freshCell(engine::TableView* table) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    cell->removeAllChildren();
    return cell;
}

// Everything but the background hangs on bg, so the positions are fractions of the row size
// measured in init. With a row 600 wide the rank stands at about 54, the name box at 210, the
// score at 380 and the award at 525.
engine::TableViewCell* MoveRanking::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = freshCell(table);
    // An index past the rows gets an empty cell instead of reading beyond m_rankList.
    if (idx >= m_rankList.size()) return cell;
    const RankingInfo& row = m_rankList[idx];
    const bool top = idx < 3;
    const float w = m_cellSize.width;
    const float h = m_cellSize.height;
    engine::Sprite* bg = addFrame(cell, top ? "CellBg1.png" : "CellBg2.png", w * 0.5f, h * 0.5f);
    if (!bg) return cell;

    // Cups go by the position in the list, while lower rows print the rank stored in the row.
    if (top)
        addFrame(bg, kCups[idx], w / 11, h * 0.5f);
    else
        addAt(bg, rowLabel(std::to_string(row.rank), 40, &kRankColour), w / 11, h * 0.5f);
    if (engine::Sprite* box =
            addFrame(bg, top ? "NameBox1.png" : "NameBox2.png", w * 1.4 * 0.25, h * 0.5f)) {
        const engine::Size boxSize = box->getContentSize();
        addAt(box, rowLabel(row.name, 15, nullptr), boxSize.width * 0.5f, boxSize.height * 0.5f);
    }
    addAt(bg, rowLabel(row.score, 20, &kScoreColour), w * 1.9 / 3, h * 0.5f);

    const float awardX = w * 7 * 0.125;
    // Only award 0 gives a chest with a button; every other value shows the gold picture with a
    // fixed text that does not come from the row.
    if (row.award == 0) {
        engine::Sprite* chest =
            addFrame(bg, top ? kChests[idx] : "CommonChest.png", awardX, h * 0.5f);
        engine::ControlButton* button = engine::ControlButton::create();
        // The button gets no picture here, just the chest's size, so it acts as a touch area over
        // the chest. That is why it is added only when the chest exists.
        if (chest && button) {
            button->setPreferredSize(chest->getContentSize());
            button->addTargetWithActionForControlEvents(this, &MoveRanking::onAwardBtnClick,
                                                        engine::Control::kEventTouchUpInside);
            addAt(bg, button, awardX, h * 0.5f);
        }
    } else {
        addFrame(bg, "GoldPic.png", awardX, h * 3 * 0.25);
        addAt(bg, rowLabel("8888", 17, &kAwardColour), awardX, h * 0.25f);
    }
    return cell;
}

// Relies on tableCellTouched having run for the same tap: it clears m_isMoving and names the row.
// The range check also rejects the initial index -1.
void MoveRanking::onAwardBtnClick(engine::Node*) {
    engine::logDebug("in MoveRanking::onAwardBtnClick le ");
    if (m_isMoving) {
        engine::logDebug("move le");
        return;
    }
    if (isRowIndex(m_curClick)) engine::logDebug("curclick = %d", m_curClick);
}

// ---- Ranking -----------------------------------------------------------------------

Ranking* Ranking::create() {
    return createScreen<Ranking>();
}

engine::Scene* Ranking::scene() {
    return sceneOf<Ranking>(engine::kInvalidTag, "Ranking");
}

void Ranking::showBg() {
    MyLog("in Ranking::showBg");
    if (engine::Sprite* bg = engine::Sprite::create("UiBg2.png")) {
        bg->setPosition(m_winSize.width * 0.5f, m_winSize.height * 0.5f);
        addChild(bg);
    }
}

void Ranking::showSomething() {
    MyLog("in Ranking::showSomething");
    const float w = m_winSize.width;
    const float h = m_winSize.height;
    // Must come before the list is created below, since MoveRanking::init looks its cell frame up
    // in this cache.
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("Ranking/RankingRes.plist");
    if (auto* batch = engine::SpriteBatchNode::create("Ranking/RankingRes.png", 29))
        addChild(batch);

    engine::Sprite* title = engine::Sprite::create("Ranking/Title.png");
    engine::Sprite* panel = engine::Sprite::create("UiBg3.png");
    // Panel and title are placed by each other's size, so both are required. When one is missing
    // the screen has no buttons or list, m_moveRanking stays null, and the back key is the way
    // out.
    if (!title || !panel) return;
    const engine::Size panelSize = panel->getContentSize();
    addAt(this, panel, w * 0.5f, h * 0.5f - title->getContentSize().height);
    // Reads the panel's position, so the panel has to be placed first. In a window 480 high with a
    // title of 60 and a panel of 300, the panel's centre is at 240 - 60 = 180 and the title's at
    // 180 + 150 + 5 = 335.
    addAt(this, title, panel->getPositionX(), panel->getPositionY() + panelSize.height * 0.5f + 5);

    auto onClick = [this](engine::Node* button) { onBtnClick(button); };
    if (auto* button = UiTools::createFrameButton("Back1.png", "Back2.png")) {
        button->setTag(kBackBtnTag);
        button->addTargetWithActionForControlEvents(onClick, engine::Control::kEventTouchUpInside);
        addAt(this, button, w * 9 / 10, h * 15 * 0.0625);
    }
    if (auto* button =
            UiTools::createPictureButton("Ranking/ShareBtnBg1.png", "Ranking/ShareBtnBg2.png")) {
        button->setTag(kShareBtnTag);
        button->addTargetWithActionForControlEvents(onClick, engine::Control::kEventTouchUpInside);
        addAt(this, button, w * 0.5f, h * 0.125f);
    }
    // The rows are copied into the list, so a leaderboard reply that arrives later does not change
    // the open screen.
    m_moveRanking = MoveRanking::create(GameGlobal::getInstance()->m_rankingList);
    // The factor works out at 0.6 of the panel's height: in a panel 300 high the list is centred
    // at 180, 30 above the middle.
    addAt(panel, m_moveRanking, panelSize.width * 0.5f, panelSize.height * 1.2 * 0.5);
    MyLog("in Ranking::showSomething end");
}

void Ranking::keyBackClicked() {
    MyLog("in Ranking::keyBackClicked");
    engine::Director::getInstance().popScene();
}

// Serves both buttons and tells them apart by tag; the click sound depends on the player's effects
// setting.
void Ranking::onBtnClick(engine::Node* button) {
    MyLog("in Ranking::onBtnClick");
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect"))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    if (button->getTag() == kBackBtnTag)
        engine::Director::getInstance().popScene();
    else if (button->getTag() == kShareBtnTag)
        share();
}

// The order is grow, save, restore, share: the picture needs the enlarged list, and the player
// gets the normal one back. A view of 500 x 480 becomes 600 x 576 for the picture. Without a table
// the scene is still saved and shared as it stands.
void Ranking::share() {
    MyLog("in Ranking::share");
    engine::TableView* table = m_moveRanking ? m_moveRanking->m_tableView : nullptr;
    // Read before the view is resized, because the old size is restored from this copy and not
    // worked out backwards.
    const engine::Size normal = table ? table->getViewSize() : engine::Size();
    const engine::Vec2 shift(kShareShiftX, kShareShiftY);
    if (table) {
        table->setViewSize({normal.width * kShareGrowth, normal.height * kShareGrowth});
        m_moveRanking->setPosition(m_moveRanking->getPosition() + shift);
    }
    engine::RenderTexture::saveRunningScene(GameConfig::getInstance().screenshotFileName);
    engine::logDebug("path = %s", engine::FileUtils::getInstance().getWritablePath().c_str());
    if (table) {
        table->setViewSize(normal);
        m_moveRanking->setPosition(m_moveRanking->getPosition() - shift);
    }
    TheThirdParty::wxShare();
}
