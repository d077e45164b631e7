/*
 * Lists the player's props with their prices and carries an upgrade from the row's button through
 * to a rebuilt list. The list works on a copy of GameGlobal's props cache, so a change is written
 * to the cache first and then becomes visible when updateHouseLv builds a new list. For a guest,
 * paying, saving and refreshing happen within one call. For an account, the click stores the cost,
 * starts a repeating refresh and sends a request; the reply handler then updates the cache and
 * raises m_isReceiveInfo, which lets the next refresh end the repetition.
 */
#include "menus/PropsHouse.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "engine/AudioEngine.h"
#include "engine/CompositeActions.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "frame/UiTools.h"
#include "net/Http.h"
#include "net/ServerApi.h"
#include "persistence/LocalData.h"

namespace {

bool effectsOn() {
    return engine::UserDefault::getInstance().getBoolForKey("IsTurnOnEffect");
}

// Bones and levels as the records hold them; empty or non-numeric text counts as 0.
// Beyond the range of an int they stop at its largest value.
int toInt(const std::string& text) {
    if (!MyTools::isPureDigital(text)) return 0;
    // strtoll itself stops at the largest long long for longer text, so the comparison below still
    // catches it: "3000000000" becomes 2147483647.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

engine::Node* addAt(engine::Node* parent, engine::Node* child, float x, float y) {
    if (!child) return nullptr;
    child->setPosition(x, y);
    parent->addChild(child);
    return child;
}

// The upgrade button of a row: the upgrade pictures from level 1, the unlock pictures
// below it; sized like the frame "UpLevel1.png" either way.
engine::ControlButton* upgradeButton(bool unlocked, const engine::Size& size) {
    engine::Scale9Sprite* normal =
        unlocked ? engine::Scale9Sprite::createWithSpriteFrameName("UpLevel1.png")
                 : engine::Scale9Sprite::create("PropsHouse/UnLock1.png");
    engine::Scale9Sprite* pressed =
        unlocked ? engine::Scale9Sprite::createWithSpriteFrameName("UpLevel2.png")
                 : engine::Scale9Sprite::create("PropsHouse/UnLock2.png");
    engine::ControlButton* button = engine::ControlButton::create(normal);
    if (!button) return nullptr;
    button->setBackgroundSpriteForState(pressed, engine::Control::State::Highlighted);
    // The unlock pictures come from separate files, so the size is forced to keep both kinds of
    // button alike in the column.
    button->setPreferredSize(size);
    button->setZoomOnTouchDown(false);
    return button;
}

}  // namespace

// ---- MoveProps ---------------------------------------------------------------------

MoveProps* MoveProps::create(const std::vector<PropsInfo>& props) {
    return engine::createAutoreleased<MoveProps>(props);
}

// Count and row size must be in place before createTableView, which loads the table at once.
// m_taskList of the base stays empty here; the overrides of this class read m_props instead.
bool MoveProps::init(const std::vector<PropsInfo>& props) {
    MyLog("in MoveProps::init");
    if (!Node::init()) return false;
    m_props = props;
    m_cellCount = static_cast<int>(props.size());
    engine::Sprite* row = engine::Sprite::createWithSpriteFrameName("CellBg.png");
    if (!row) return false;
    m_cellSize = row->getContentSize();
    // kVisibleRows is this class's own 5, which hides the base's 8: rows 80 high give a view 400
    // high.
    createTableView({m_cellSize.width, m_cellSize.height * kVisibleRows});
    return true;
}

void MoveProps::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    // This deliberately calls MoveRanking's version and not MoveTask's, which would also schedule
    // MoveTask's response, and that one takes its text from the empty m_taskList.
    MoveRanking::tableCellTouched(table, cell);
    m_isBtnClick = false;
    scheduleOnce(&MoveProps::cellTouchResponse, kCellResponseDelay);
}

void MoveProps::cellTouchResponse(float) {
    // Silent when the row's button took the touch, or when no valid row is recorded.
    if (m_isBtnClick || !isRowIndex(m_curClick)) return;
    GameGlobal::getInstance()->showMsg(m_props[static_cast<std::size_t>(m_curClick)].content);
}

engine::TableViewCell* MoveProps::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = freshCell(table);
    if (idx >= m_props.size()) return cell;
    const PropsInfo& prop = m_props[idx];
    const float w = m_cellSize.width;
    const float h = m_cellSize.height;
    addAt(cell, engine::Sprite::createWithSpriteFrameName("CellBg.png"), w * 0.5f, h * 0.5f);
    addAt(cell, engine::Sprite::createWithSpriteFrameName("PropsBox.png"), w / 9, h * 0.5f);
    // The icon file is named after the prop's id. The level badge and digits are children of the
    // icon and measured from its corner, so they are left out when the icon is missing.
    if (engine::Node* icon = addAt(cell, engine::Sprite::create("PropsHouse/" + prop.id + ".png"),
                                   w / 9, h * 0.5f)) {
        const engine::Size iconSize = icon->getContentSize();
        const float badgeY = iconSize.height / 5;
        addAt(icon, engine::Sprite::create("PropsHouse/LV.png"), iconSize.width / 3, badgeY);
        // The digits are cut from a strip of 12 by 14 cells that begins with '0', so the level has
        // to be text made of digits.
        if (engine::Node* digits =
                engine::LabelAtlas::create(prop.level, "PropsHouse/LvNums.png", 12, 14, '0')) {
            digits->setAnchorPoint({0.5f, 0.5f});
            addAt(icon, digits, iconSize.width * 2 / 3, badgeY);
        }
    }
    addAt(cell, engine::Sprite::create("PropsHouse/GoldPic.png"), w / 3, h * 0.5f);
    // The price is shown as stored. At the top level it is empty, and the row then shows no
    // number.
    if (engine::Label* price = UiTools::createLabel(prop.gold, {0, 0})) {
        price->setFontSize(20);
        price->setColor({7, 101, 162});
        addAt(cell, price, w * 0.5f, h * 0.5f);
    }
    // Made just to be measured: its size goes to both kinds of button and sets the button's
    // distance from the edge.
    engine::Sprite* upFrame = engine::Sprite::createWithSpriteFrameName("UpLevel1.png");
    if (!upFrame) return cell;
    const engine::Size buttonSize = upFrame->getContentSize();
    // A level of "0" or an empty one counts as locked and gets the unlock pictures; "1" and above
    // get the upgrade pictures.
    if (engine::ControlButton* button = upgradeButton(toInt(prop.level) >= 1, buttonSize)) {
        button->addTargetWithActionForControlEvents(this, &MoveProps::onUpBtnClick,
                                                    engine::Control::kEventTouchUpInside);
        // The button's right edge meets the row's: in a row 400 wide with a button 80 wide the
        // centre is at 360, covering 320 to 400.
        addAt(cell, button, w - buttonSize.width * 0.5f, h * 0.5f);
        if (engine::Sprite* arrow = engine::Sprite::createWithSpriteFrameName("Arrow.png")) {
            addAt(button, arrow, buttonSize.width * 5.05 / 6, buttonSize.height * 2.95 * 0.25);
            arrow->runAction(engine::RepeatForever::create(Actions::UpAndDown(0.15f, 10)));
        }
    }
    return cell;
}

void MoveProps::onUpBtnClick(engine::Node*) {
    MyLog("in MoveProps::onUpBtnClick");
    if (m_isMoving || !isRowIndex(m_curClick)) return;
    if (effectsOn()) engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    // Set before the price checks, so a click that buys nothing still keeps the row's description
    // from appearing.
    m_isBtnClick = true;
    const PropsInfo& row = m_props[static_cast<std::size_t>(m_curClick)];
    GameGlobal* global = GameGlobal::getInstance();
    const int bones = toInt(global->m_playerInfo.gold);
    // An empty price counts as 0 and passes this test whatever the bones, which is how a prop at
    // the top level reaches the message below.
    if (bones < toInt(row.gold)) return;
    if (row.gold.empty()) {
        global->showMsg(kTopLevelMsg);
        return;
    }
    // A copy taken from the cache, not a reference into m_props, because the guest path removes
    // this list before it returns.
    const PropsInfo prop = global->getPropsById(row.id);
    engine::RefPtr<MoveProps> keep(this);  // the refresh replaces this list
    if (global->m_isOnline == 0)
        upgradeAsGuest(prop, bones);
    else
        upgradeOnServer(prop);
}

// Works on its own copy of the prop and writes it back whole. With 500 bones, a price of 200 and
// level 2, the player ends with "300" bones and level "3".
void MoveProps::upgradeAsGuest(PropsInfo prop, int bones) {
    GameGlobal* global = GameGlobal::getInstance();
    // The payment has to come before prop.gold is overwritten with the next price two lines down.
    global->m_playerInfo.gold = std::to_string(bones - toInt(prop.gold));
    prop.level = std::to_string(toInt(prop.level) + 1);
    // getPropsGold receives the prop with its new level already set; asked earlier, it would be
    // given the old one. The cache is then updated before the save, which takes the whole list
    // from it.
    prop.gold = LocalData::getPropsGold(prop);
    global->setPropsById(prop, prop.id);
    // The bones paid are saved with the level they bought, as one set: a restart, even
    // after a crash in the middle, never gives the level without taking the bones.
    LocalData::saveLocalProgress(global->m_playerInfo, global->m_propsList);
    if (effectsOn()) engine::AudioEngine::getInstance().playEffect("Music/upsuccess.wav");
    // The list hangs on the panel and the panel on the house, so the house is two steps up. The
    // refresh removes this list from the panel; nothing after it may use the list's members.
    engine::Node* panel = getParent();
    if (auto* house = dynamic_cast<PropsHouse*>(panel ? panel->getParent() : nullptr))
        house->updateHouseLv(0);
}

void MoveProps::upgradeOnServer(const PropsInfo& prop) {
    engine::Node* panel = getParent();
    // Refreshing starts before the request goes out and keeps running until a reply has been
    // noted. The bones are not touched here; they are charged when the server confirms.
    if (auto* house = dynamic_cast<PropsHouse*>(panel ? panel->getParent() : nullptr))
        house->schedule(&PropsHouse::updateHouseLv, PropsHouse::kRefreshInterval);
    GameGlobal* global = GameGlobal::getInstance();
    // The reply handler subtracts this amount, so it must be stored before the request is sent.
    global->m_upgradeCost = toInt(prop.gold);
    ServerApi::send(
        ServerApi::propupgrade(global->m_playerInfo.id, prop.id, RequestTag::kPropsUpgrade));
}

// ---- PropsHouse --------------------------------------------------------------------

PropsHouse* PropsHouse::create() {
    return createScreen<PropsHouse>();
}

engine::Scene* PropsHouse::scene() {
    return sceneOf<PropsHouse>(kSceneTag, "PropsHouse");
}

void PropsHouse::showSomething() {
    MyLog("in PropsHouse::showSomething");
    m_moveProps = nullptr;
    m_isReceiveInfo = false;
    // The reply route is set up before the list exists, so it is in place by the time a button can
    // send a request.
    Http::getInstance()->setReceiver<PropsHouse>(RequestTag::kPropsUpgrade, kSceneTag,
                                                 &PropsHouse::reciveHttpInfo);
    const float w = m_winSize.width;
    const float h = m_winSize.height;
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(
        "PropsHouse/PropsHouseRes.plist");
    if (auto* batch = engine::SpriteBatchNode::create("PropsHouse/PropsHouseRes.png", 29))
        addChild(batch);
    engine::Sprite* title = engine::Sprite::create("PropsHouse/Title.png");
    m_panel = engine::Sprite::create("UiBg3.png");
    // Both pictures are needed, as the panel is lowered by the title's height and the title sits
    // on the panel's top edge.
    if (!title || !m_panel) return;
    addAt(this, m_panel, w * 0.5f, h * 0.5f - title->getContentSize().height);
    addAt(this, title, m_panel->getPositionX(),
          m_panel->getPositionY() + m_panel->getContentSize().height * 0.5f + 5);

    if (auto* button = UiTools::createFrameButton("BackBtn1.png", "BackBtn2.png")) {
        // kBackBtnTag is this class's own 0, not the 2 inherited from PayAndTask, and onBtnClick
        // below compares with the same constant.
        button->setTag(kBackBtnTag);
        button->addTargetWithActionForControlEvents(this, &PropsHouse::onBtnClick,
                                                    engine::Control::kEventTouchUpInside);
        addAt(this, button, w * 9 / 10, h * 15 * 0.0625);
    }
    const float barY = h * 15 * 0.0625;
    if (engine::Node* bones =
            addAt(this, engine::Sprite::create("PropsHouse/GoldPic.png"), w / 3, barY)) {
        m_goldLabel = UiTools::createLabel("", {0, 0});
        if (m_goldLabel) {
            m_goldLabel->setAnchorPoint({0, 0.5f});
            // The text starts one full icon width right of the icon's centre: for an icon 40 wide
            // at 320, which ends at 340, it starts at 360. It is empty until updateHouseLv fills
            // it.
            addAt(this, m_goldLabel, bones->getPositionX() + bones->getContentSize().width, barY);
        }
    }
    // The first list is made by the same routine as later ones. m_isReceiveInfo was cleared above,
    // so this call does not touch the schedule.
    updateHouseLv(0);
    MyLog("in PropsHouse::showSomething end");
}

void PropsHouse::updateHouseLv(float) {
    MyLog("in PropsHouse::updateHouseLv");
    // The flag is used up here, but the refresh carries on below, so the last run shows what the
    // reply changed.
    if (m_isReceiveInfo) {
        m_isReceiveInfo = false;
        unschedule(&PropsHouse::updateHouseLv);
    }
    GameGlobal* global = GameGlobal::getInstance();
    if (m_goldLabel) m_goldLabel->setString(global->m_playerInfo.gold);
    if (m_moveProps) {
        // The panel's hold on the list ends here, so the pointer is cleared at once and cannot be
        // used if the panel test below returns.
        m_moveProps->removeFromParent();
        m_moveProps = nullptr;
    }
    if (!m_panel) return;
    // The new list copies the cache as it stands now. If creation fails, the pointer is null and
    // the next refresh simply tries again.
    m_moveProps = MoveProps::create(global->m_propsList);
    const engine::Size panelSize = m_panel->getContentSize();
    addAt(m_panel, m_moveProps, panelSize.width * 0.5f, panelSize.height * 2 / 3);
}

void PropsHouse::onBtnClick(engine::Node* button) {
    MyLog("in PropsHouse::onBtnClick");
    if (effectsOn()) engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    if (button->getTag() == kBackBtnTag) replaceWithChapterMap();
}

void PropsHouse::reciveHttpInfo(const std::string& text, const std::string& tag) {
    MyLog("in PropsHouse::reciveHttpInfo");
    if (tag != RequestTag::kPropsUpgrade) return;
    // Raised before the text is parsed, so an unreadable or refused reply also ends the repeating
    // refresh.
    m_isReceiveInfo = true;
    std::optional<engine::Json> json = engine::Json::parse(text);
    if (!json) return;
    GameGlobal* global = GameGlobal::getInstance();
    const engine::Json results = json->get("results");
    // The code is compared as text. Anything but "1" counts as a refusal: the server's message is
    // shown, and bones and props stay unchanged.
    if (json->getString("code") != "1") {
        global->showMsg(results.getString("message"));
        return;
    }
    if (effectsOn()) engine::AudioEngine::getInstance().playEffect("Music/upsuccess.wav");
    global->showMsg(kUpgradedMsg);
    // Charges the cost noted when the request was sent, not the price now in the cache: 500 bones
    // and a cost of 200 leave "300".
    global->m_playerInfo.gold =
        std::to_string(toInt(global->m_playerInfo.gold) - global->m_upgradeCost);
    const std::string number = results.getString("number");
    const std::string grade = results.getString("curr_grade");
    // Without this test a level that is not a number would be stored, count as 0 and turn the row
    // back into a locked one.
    if (!MyTools::isPureDigital(grade)) {
        engine::log(
            "PropsHouse: an upgrade reply without a level in digits left the props as they were");
        return;
    }
    // The entry is copied, changed and written back through setPropsById, and the loop ends right
    // after, so it does not go on walking a list that was just written to. An unknown id changes
    // nothing. The screen follows with the next scheduled refresh.
    for (const PropsInfo& cached : global->m_propsList) {
        if (cached.id != number) continue;
        PropsInfo prop = cached;
        prop.level = grade;
        prop.gold = LocalData::getPropsGold(prop);
        global->setPropsById(prop, prop.id);
        break;
    }
}
