/*
 * Runs the chest award panel over a paused run: it picks one award, counts down, and hands the
 * award over on a press or closes when the time is up. Bones, and a prop level while offline, are
 * given at once. Online, a prop level takes two requests in turn: the player's record with the
 * price added to the gold, then the upgrade that spends it. The flags m_isAwarding, m_hasOutcome
 * and m_isClosed keep a second press, a late reply or a repeated closing from acting again. The
 * timeout and the message box both end in showZero, which resumes the run.
 */
#include "levelend/ChestUI.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/CompositeActions.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Json.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/NodeState.h"
#include "engine/Random.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "frame/Tags.h"
#include "frame/UiTools.h"
#include "net/ServerApi.h"
#include "persistence/LocalData.h"
#include "run/GameInterface.h"
#include "run/GameScene.h"

namespace {

constexpr float kCountdownInterval = 1.0f;  // seconds

int toInt(const std::string& text) {
    return std::atoi(text.c_str());
}

// Levels are decimal text and must be compared as numbers: as text, "10" would sort before "9". A
// record whose level and maxLevel are both empty counts as 0 against 0, so it is not open.
bool belowTop(const PropsInfo& prop) {
    return toInt(prop.level) < toInt(prop.maxLevel);
}

// An award the panel may give at these prop levels: bones always, a prop's level below its
// top.
bool awardOpen(int award, const PropsInfo& blood, const PropsInfo& run) {
    // Any other number, such as the -1 that means no plan, is not open.
    return award == 0 || (award == 1 && belowTop(blood)) || (award == 2 && belowTop(run));
}

// Looked up at each use and possibly null, so callers test the result before using it.
GameInterface* hud() {
    return GameGlobal::getInstance()->getGameInterface();
}

}  // namespace

ChestUI* ChestUI::create() {
    return engine::createAutoreleased<ChestUI>();
}

// Besides building the panel, this pauses the run and adds the panel to the run layer, so the
// caller has no adding to do. It fails when there is no run layer or no background picture.
bool ChestUI::init() {
    MyLog("in ChestUI::init");
    GameScene* layer = GameGlobal::getInstance()->getGameLayer();
    if (!ModalLayer::init() || !layer) return false;
    engine::Sprite* background = engine::Sprite::create("Chest/bg.png");
    if (!background) return false;
    setContentSize(background->getContentSize());
    background->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(background);

    // The pause comes after the checks that can fail, so a refused panel does not leave the run
    // paused with nothing to resume it.
    if (GameInterface* interface = hud()) interface->pauseGame();
    // With the anchor in the middle and used for positioning, the window's centre becomes the
    // panel's centre, and the pop-up grows from there.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    engine::Size win = engine::Director::getInstance().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    setTag(NodeTag::kChestUI);
    layer->addChild(this, kZOrder);

    // The order matters: showUI picks its pictures by the award type, and the countdown started by
    // myAction writes to the label and button that showUI makes.
    initAwardType();
    showUI();
    myAction();
    MyLog("in ChestUI::init end");
    return true;
}

// With both props open, each of the three awards has about one chance in three; with one open,
// bones and that prop share the chances evenly; with none, bones are certain.
int ChestUI::drawAwardType(const PropsInfo& blood, const PropsInfo& run) {
    bool bloodOpen = belowTop(blood);
    bool runOpen = belowTop(run);
    if (bloodOpen && runOpen) return engine::Random::nextMod(3);
    if (bloodOpen) return engine::Random::nextMod(2);
    // A draw mod 2 would give 0 or 1, and 1 is the prop already at its top. So 0 to 49 become
    // bones and 50 to 99 become award 2.
    if (runOpen) return engine::Random::nextMod(100) >= 50 ? 2 : 0;
    return 0;
}

void ChestUI::initAwardType() {
    GameGlobal* global = GameGlobal::getInstance();
    const PropsInfo blood = global->getPropsById("1001");
    const PropsInfo run = global->getPropsById("1002");
    // Reading the plan also clears it to -1, so it serves one chest and the next is drawn again,
    // even when the planned award turns out not to be open.
    const int planned = std::exchange(global->m_plannedChestAward, -1);
    if (awardOpen(planned, blood, run)) {
        m_awardType = planned;
        return;
    }
    if (planned >= 0)
        engine::log("ChestUI: the planned award %d is not open at these prop levels; drawn instead",
                    planned);
    m_awardType = drawAwardType(blood, run);
}

void ChestUI::showUI() {
    float w = getContentSize().width;
    float h = getContentSize().height;
    // Positions are fractions of the panel's size: a panel 300 wide has its countdown at x = 250.
    // A picture that cannot be had is skipped and the rest still appears.
    auto place = [this](engine::Node* node, float x, float y) {
        if (!node) return;
        node->setPosition(x, y);
        addChild(node);
    };
    place(engine::Sprite::create("Chest/chest.png"), w / 2, 0.55f * h);
    // The strip holds cells of 20 by 33 starting at '0', so the digit 7 is taken from the eighth
    // cell.
    m_countLabel =
        engine::LabelAtlas::create(MyTools::IntToStr(m_countdown), "Chest/nums1.png", 20, 33, '0');
    m_countLabel->setAnchorPoint({0.5f, 0.5f});
    place(m_countLabel, 5 * w / 6, h / 2);
    place(engine::Sprite::create(UiTools::StringFormat("Chest/type%d.png", m_awardType)),
          1.9f * w / 3, 0.725f * h);
    if (m_awardType == 0) {
        auto* bones =
            engine::LabelAtlas::create(MyTools::IntToStr(GameConfig::getInstance().chestBoneAward),
                                       "Chest/nums2.png", 20, 23, '0');
        bones->setAnchorPoint({0.5f, 0.5f});
        place(bones, 0.45f * w, 0.7375f * h);
    } else {
        place(engine::Sprite::create("Chest/upgrade.png"), 0.45f * w, 0.7375f * h);
    }

    engine::Scale9Sprite* normal = engine::Scale9Sprite::create("Chest/get1.png");
    m_getBtn = engine::ControlButton::create(normal);
    m_getBtn->setBackgroundSpriteForState(engine::Scale9Sprite::create("Chest/get2.png"),
                                          engine::Control::State::Highlighted);
    m_getBtn->setPreferredSize(normal->getContentSize());
    m_getBtn->setZoomOnTouchDown(false);
    m_getBtn->addTargetWithActionForControlEvents(this, &ChestUI::onGetBtn,
                                                  engine::Control::kEventTouchUpInside);
    place(m_getBtn, w / 2, 0.175f * h);
    // The modal layer claims the touches itself, so the button must be registered as one of its
    // parts to receive them.
    addModalPart(m_getBtn);
}

void ChestUI::myAction() {
    setScale(0);
    // The ticking starts only when the panel is at full size, so the pop-up takes nothing from the
    // player's time.
    runAction(engine::Sequence::create(
        engine::ScaleTo::create(kPopUpSeconds, 1),
        engine::CallFunc::create([this] { schedule(&ChestUI::myTimer, kCountdownInterval); })));
}

void ChestUI::myTimer(float) {
    --m_countdown;
    m_countLabel->setString(MyTools::IntToStr(m_countdown));
    if (m_countdown > 0) return;
    unschedule(&ChestUI::myTimer);
    // The award has run out with the countdown: a late press gives nothing.
    m_getBtn->setEnabled(false);
    // The delay leaves the final count on screen for a moment before the panel goes.
    scheduleOnce(&ChestUI::showZero, kCloseDelay);
}

// Closes the panel and resumes the run. It is reached from the timeout, from a click in the
// message box, and directly when no box could be shown; the flag lets only the first call through.
void ChestUI::showZero(float) {
    if (m_isClosed) return;
    m_isClosed = true;
    engine::logDebug("移除自己了开始游戏");
    // Removal may drop the last reference to the panel, so this one keeps it alive until the
    // function returns.
    engine::RefPtr<ChestUI> self(this);
    removeFromParentAndCleanup(true);
    if (GameInterface* interface = hud()) interface->resumeGame();
}

void ChestUI::msgForMe(const std::string& text) {
    engine::logDebug("穿件同一msg接口");
    // Set before the box opens, so that a reply or failure arriving while the player reads the
    // message is dropped.
    m_hasOutcome = true;
    // The callback holds this reference too, so the panel outlives the box whose click closes it.
    engine::RefPtr<ChestUI> self(this);
    // Another box is open: the outcome cannot be shown, but the run must go on.
    if (!MsgBox::ask(MsgBox::withText(text, 1), [self](engine::Node*) { self->showZero(0); }))
        showZero(0);
}

void ChestUI::onGetBtn(engine::Node*) {
    MyLog("in ChestUI::onGetBtn");
    // The count is tested as well because the panel stays up for kCloseDelay after reaching zero.
    if (m_isAwarding || m_isClosed || m_countdown <= 0) return;
    m_isAwarding = true;
    m_getBtn->setEnabled(false);
    // Stops a running countdown, which would otherwise reach zero and close the panel while a
    // reply is awaited.
    unschedule(&ChestUI::myTimer);
    // The chest is counted at the press, whatever becomes of the award afterwards.
    GameGlobal::getInstance()->m_runChests += 1;
    if (m_awardType == 0)
        giveBones();
    else if (GameGlobal::getInstance()->m_isOnline == 0)
        givePropLocally();
    else
        buyPropOnServer();
}

std::string ChestUI::awardPropId() const {
    return m_awardType == 1 ? "1001" : "1002";
}

void ChestUI::giveBones() {
    GameGlobal* global = GameGlobal::getInstance();
    PlayerInfo player = global->m_playerInfo;
    player.gold = MyTools::IntToStr(toInt(player.gold) + GameConfig::getInstance().chestBoneAward);
    global->m_playerInfo = player;
    // The bones are already in m_playerInfo at this point, hence the amount of 0.
    if (GameInterface* interface = hud()) interface->addMoney(0);
    msgForMe(kAwardText);
}

void ChestUI::givePropLocally() {
    GameGlobal* global = GameGlobal::getInstance();
    PropsInfo prop = global->getPropsById(awardPropId());
    prop.level = MyTools::IntToStr(toInt(prop.level) + 1);
    // The price is worked out after the level is raised, because it is the price of the next
    // upgrade.
    prop.gold = LocalData::getPropsGold(prop);
    global->setPropsById(prop, prop.id);
    LocalData::saveLocalPropsInfoList(global->m_propsList);
    msgForMe(kAwardText);
}

// The server's upgrade is paid for in gold, so the price is first lent to the player. With 300
// gold and a price of 50, 350 is sent; the upgrade's reply brings it back to 300. m_lentPrice
// remembers the loan, so that a failure on the way can undo it.
void ChestUI::buyPropOnServer() {
    GameGlobal* global = GameGlobal::getInstance();
    m_lentPrice = toInt(global->getPropsById(awardPropId()).gold);
    PlayerInfo player = global->m_playerInfo;
    player.gold = MyTools::IntToStr(toInt(player.gold) + m_lentPrice);
    global->m_playerInfo = player;
    const char* tag =
        m_awardType == 1 ? RequestTag::kPutScoreForUpblood : RequestTag::kPutScoreForUpRun;
    // A request that cannot be sent gets no reply, so the failure is handled here and the panel
    // does not wait.
    if (!ServerApi::send(ServerApi::score(player, tag))) reciveHttpInfoFailed(tag);
}

void ChestUI::reciveHttpInfo(const std::string& reply, const std::string& tag) {
    MyLog("in ChestUI::reciveHttpInfo");
    // Only the step in flight is answered: after the outcome (or a failure) a late reply
    // must not spend the price a second time.
    if (!m_isAwarding || m_isClosed || m_hasOutcome) return;
    std::optional<engine::Json> json = engine::Json::parse(reply);
    if (!json || !json->isObject()) {
        // A reply that is no JSON tells nothing: like a failed request, the award is
        // called off and the run goes on (the button is spent, so waiting would hang it).
        reciveHttpInfoFailed(tag);
        return;
    }
    if (tag == RequestTag::kPutScoreForUpblood || tag == RequestTag::kPutScoreForUpRun)
        onScoreReply();
    else if (tag == RequestTag::kChestUpgradeBlood || tag == RequestTag::kChestUpgradeRun)
        onUpgradeReply(reply);
}

// The reply's content is not read: any JSON object lets the second request go out. The price is
// noted in m_upgradeCost for onUpgradeReply to deduct.
void ChestUI::onScoreReply() {
    GameGlobal* global = GameGlobal::getInstance();
    global->m_upgradeCost = toInt(global->getPropsById(awardPropId()).gold);
    const char* tag =
        m_awardType == 1 ? RequestTag::kChestUpgradeBlood : RequestTag::kChestUpgradeRun;
    ServerRequest request = ServerApi::propupgrade(global->m_playerInfo.id, awardPropId(), tag);
    if (!ServerApi::send(request)) reciveHttpInfoFailed(tag);
}

void ChestUI::onUpgradeReply(const std::string& reply) {
    GameGlobal* global = GameGlobal::getInstance();
    PlayerInfo player = global->m_playerInfo;
    // The price goes off whether or not the upgrade was granted, since it was only lent. Clearing
    // m_lentPrice marks the loan as settled, so takeBackPrice cannot deduct it again.
    player.gold = MyTools::IntToStr(toInt(player.gold) - global->m_upgradeCost);
    global->m_playerInfo = player;
    m_lentPrice = 0;
    // Dereferenced without a test because reciveHttpInfo has already parsed this text as an
    // object; another caller would have to check that first.
    engine::Json json = *engine::Json::parse(reply);
    engine::Json results = json.get("results");
    std::string number = results.getString("number");
    std::string grade = results.getString("curr_grade");
    bool upgraded = false;
    // A level that is not in digits would become the prop's level (and the runner's blood):
    // such a reply is taken as a refusal, as the props house takes it.
    if (json.getString("code") == "1" && MyTools::isPureDigital(grade)) {
        // Works on a copy of the record and leaves the loop once it is stored. A number that
        // matches no prop leaves upgraded false.
        for (PropsInfo prop : global->m_propsList) {
            if (prop.id != number) continue;
            prop.level = grade;
            prop.gold = LocalData::getPropsGold(prop);
            global->setPropsById(prop, prop.id);
            upgraded = true;
            break;
        }
    }
    if (GameInterface* interface = hud()) interface->addMoney(0);
    if (upgraded) {
        msgForMe(kAwardText);
        return;
    }
    // The server refused the upgrade: the price is back with the player and no prop
    // changed, so the player is told so rather than of an award.
    std::string message = results.getString("message");
    msgForMe(message.empty() ? kRefusedText : message);
}

// Undoes the loan of buyPropOnServer, 350 back to 300 in the example there. Zero means nothing is
// lent, so a repeated call changes nothing.
void ChestUI::takeBackPrice() {
    if (m_lentPrice == 0) return;
    GameGlobal* global = GameGlobal::getInstance();
    PlayerInfo player = global->m_playerInfo;
    player.gold = MyTools::IntToStr(toInt(player.gold) - m_lentPrice);
    global->m_playerInfo = player;
    m_lentPrice = 0;
    if (GameInterface* interface = hud()) interface->addMoney(0);
}

// Serves failed sends and unreadable replies of both steps. The loan is taken back before the
// message is shown, so the gold is right by the time the run resumes.
void ChestUI::reciveHttpInfoFailed(const std::string& tag) {
    MyLog("in ChestUI::reciveHttpInfoFailed");
    engine::log("ChestUI: the chest award's request %s failed", tag.c_str());
    if (m_isClosed || m_hasOutcome) return;
    takeBackPrice();
    msgForMe(kNetworkText);
}

void ChestUI::describeState(engine::NodeState& state) const {
    state.set("class", getTypeName());
    state.set("awardType", m_awardType);
    state.set("countdown", m_countdown);
    const char* phase = "counting";
    // An unpressed panel at zero already counts as closing during kCloseDelay. After a press the
    // phase stays "delivering" until the panel closes, since m_isAwarding is not cleared.
    if (m_isClosed || (!m_isAwarding && m_countdown <= 0))
        phase = "closing";
    else if (m_isAwarding)
        phase = "delivering";
    state.set("state", phase);
}
