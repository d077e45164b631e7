/*
 * Builds the chapter map and answers its buttons, the back key and the closing of the window.
 * create() runs the base's init(), which calls showSomething() to put down the strip or the
 * picker, then the frame, the bars and the buttons. The labels made there are kept in members and
 * refilled by updateData() on each entry. Clicks meet in onBtnClick(), which pushes another scene
 * or starts the level selected in the picker. Both ways of quitting go through keepGuestProgress()
 * first.
 */
#include "menus/ChooseLayer.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/AudioEngine.h"
#include "engine/CompositeActions.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NodeState.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "frame/Actions.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"
#include "menus/ChoiceSmallPoints.h"
#include "menus/GameSet.h"
#include "menus/MoveLayer.h"
#include "menus/PayAndTask.h"
#include "menus/PropsHouse.h"
#include "menus/Ranking.h"
#include "net/DataHandlers.h"
#include "persistence/LocalData.h"

namespace {

constexpr const char* kBarPicture = "ChooseLayer/LabelBg.png";
constexpr int kBatchCapacity = 29;
constexpr float kBarLabelX = 12;  // design units from the bar's left end

bool settingOn(const char* key) {
    // Read from the store at each call, so a switch flipped on the settings screen counts from the
    // next click on.
    return engine::UserDefault::getInstance().getBoolForKey(key);
}

}  // namespace

ChooseLayer::ChooseLayer(std::string loginGift, bool showLevels)
    : m_loginGift(std::move(loginGift)), m_showLevels(showLevels) {}

ChooseLayer::~ChooseLayer() = default;

ChooseLayer* ChooseLayer::create(const std::string& loginGift, bool showLevels) {
    // The two values are needed by the set-up itself, so they go in before init().
    auto* screen = new (std::nothrow) ChooseLayer(loginGift, showLevels);
    // The base's init() calls showBg() and showSomething() as virtual functions. The object is
    // complete by now, so this class's versions run and can read m_showLevels.
    if (screen && screen->init()) {
        screen->autorelease();
        return screen;
    }
    // Also reached with a null screen when the allocation failed; deleting null does nothing.
    delete screen;
    return nullptr;
}

engine::Scene* ChooseLayer::scene(const std::string& loginGift, bool showLevels) {
    engine::Scene* holder = engine::Scene::create();
    // Without a holder no screen is built, so the one test below covers both failures.
    ChooseLayer* screen = holder ? create(loginGift, showLevels) : nullptr;
    if (!screen) return refuseScene("ChooseLayer");
    holder->setTag(kSceneTag);
    screen->setTag(kSceneTag);
    holder->addChild(screen);
    return holder;
}

// Left empty on purpose of the set-up: the base's version would put "UiBg1.jpg" under the map.
void ChooseLayer::showBg() {}

void ChooseLayer::checkPlayer() {
    const PlayerInfo player = GameGlobal::getInstance()->m_playerInfo;
    // The new id is stored along with the reset, so the same player's next visit finds a match and
    // keeps the stars.
    if (player.id != LocalData::getPlayerId()) {
        LocalData::setPlayerId(player.id);
        GameGlobal::cleanPointsStarNum();
    }
}

void ChooseLayer::showSomething() {
    MyLog("in ChooseLayer::showSomething");
    checkPlayer();
    // Loaded before the bars and buttons are built, because they ask for pictures by frame name.
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kSheet);
    if (auto* batch =
            engine::SpriteBatchNode::create("ChooseLayer/ChooseLayerRes.png", kBatchCapacity))
        addChild(batch);

    if (m_showLevels) {
        if (settingOn("IsTurnOnMusic"))
            engine::AudioEngine::getInstance().playBackgroundMusic("Music/ui.mp3", true);
        const int level = GameGlobal::getInstance()->m_runLevel;
        // Five levels make a chapter: levels 1 to 5 give 1, level 6 gives (6 - 1) / 5 + 1 = 2 and
        // level 25 gives 5. The clamp keeps a level outside 1-25 on a real chapter: 0 gives 1, and
        // 26 would give 6 but ends at 5.
        createCloudLayer(std::clamp((level - 1) / 5 + 1, 1, 5));
    } else {
        createMoveLayer();
    }

    // The frame pictures are added after the strip or picker, so they are drawn over it. The
    // anchors pin them to the window's edges: this one hangs from the top, the next one stands on
    // the bottom, whatever their heights.
    if (auto* up = engine::Sprite::create("ChooseLayer/BgUp.png")) {
        up->setAnchorPoint({0.5f, 1});
        up->setPosition(m_winSize.width * 0.5f, m_winSize.height);
        addChild(up);
    }
    if (auto* down = engine::Sprite::create("ChooseLayer/BgDown.png")) {
        down->setAnchorPoint({0.5f, 0});
        down->setPosition(m_winSize.width * 0.5f, 0);
        addChild(down);
    }
    showBars();
    showButtons();
    MyLog("in ChooseLayer::showSomething end");
}

engine::Node* ChooseLayer::addBar(const engine::Vec2& position) {
    engine::Texture* texture = engine::TextureCache::getInstance().addImage(kBarPicture);
    engine::Sprite* bar = engine::Sprite::createWithTexture(texture);
    // A null return makes showBars() leave out that whole bar, with its label and button.
    if (!bar) return nullptr;
    bar->setPosition(position);
    addChild(bar);
    return bar;
}

// The value label of a bar: left-aligned (anchor (0, 0)), clear of the icon that stands
// over the bar's left end, and centred in the bar's height.
static engine::Label* barLabel(engine::Node* bar, const std::string& text) {
    engine::Label* label = UiTools::createLabel(text, {0, 0});
    if (!label) return nullptr;
    label->setAnchorPoint({0, 0});
    const float height = bar->getContentSize().height;
    // With the anchor at the lower left corner, half of the height left over centres the text: a
    // bar 60 high and a label 24 high give y = 18.
    label->setPosition(kBarLabelX, (height - label->getContentSize().height) * 0.5f);
    bar->addChild(label);
    return label;
}

void ChooseLayer::addBarButton(engine::Node* bar, int tag) {
    // An empty button a little larger than the bar makes the whole bar a button.
    engine::ControlButton* button = engine::ControlButton::create();
    if (!button) return;
    const engine::Size size = bar->getContentSize();
    // Adds 25 units on each side, since the button is centred on the bar: a bar of 200 x 40 gets a
    // touch area of 250 x 90.
    button->setPreferredSize({size.width + 50, size.height + 50});
    // The button is the bar's sibling, not its child, so it takes the bar's position in the
    // screen's coordinates unchanged.
    button->setPosition(bar->getPosition());
    button->setTag(tag);
    button->addTargetWithActionForControlEvents(this, &ChooseLayer::onBtnClick,
                                                engine::Control::kEventTouchUpInside);
    addChild(button);
}

void ChooseLayer::showBars() {
    const PlayerInfo& player = GameGlobal::getInstance()->m_playerInfo;
    // The bars' centre line lies one seventeenth of the window's height below the top: at a height
    // of 850 it is at 800.
    const float barY = static_cast<float>(m_winSize.height * 16.0 / 17);
    if (engine::Node* bar = addBar({static_cast<float>(m_winSize.width * 1.3 / 5), barY})) {
        const engine::Size size = bar->getContentSize();
        if (auto* cup = engine::Sprite::createWithSpriteFrameName("CupPic.png")) {
            // Children of the bar count from its lower left corner, so -20 sets the icon's centre
            // to the left of the bar's end.
            cup->setPosition(-20, size.height * 0.5f);
            bar->addChild(cup);
        }
        // Stays null when the bar or the label could not be made; updateData() tests for that.
        m_scoreLabel = barLabel(bar, player.score);
        if (auto* arrow = engine::Sprite::create("ChooseLayer/RankBtnBg1.png")) {
            arrow->setPosition(size.width, size.height * 0.5f);
            bar->addChild(arrow);
        }
        addBarButton(bar, kScoreBarTag);
    }
    if (engine::Node* bar = addBar({static_cast<float>(m_winSize.width * 3.8 / 5), barY})) {
        const engine::Size size = bar->getContentSize();
        if (auto* bone = engine::Sprite::create("ChooseLayer/GoldPic.png")) {
            bone->setPosition(-20, size.height * 0.5f);
            bar->addChild(bone);
        }
        m_goldLabel = barLabel(bar, player.gold);
        const engine::Vec2 lightAt(size.width, size.height * 0.5f);
        if (auto* light = engine::Sprite::createWithSpriteFrameName("TurnLight.png")) {
            light->setPosition(lightAt);
            // Spawn runs the turn and the pulse side by side and ends with the longer one; only
            // then does the repeat begin the next round.
            light->runAction(engine::RepeatForever::create(engine::Spawn::create(
                Actions::RotationAndRemoveself(1, 90, false), Actions::BigAndSmall(0.5f, 0.8f))));
            bar->addChild(light);
        }
        // Placed on the same point as the light and added after it, so the light shines from
        // behind this picture.
        if (auto* tasks = engine::Sprite::create("ChooseLayer/GoldBtnBg1.png")) {
            tasks->setPosition(lightAt);
            bar->addChild(tasks);
        }
        addBarButton(bar, kGoldBarTag);
    }
}

void ChooseLayer::showButtons() {
    const float rowY = static_cast<float>(m_winSize.height / 15);
    // The buttons that differ only in pictures, place and tag are made from this table; another
    // one needs a row here, a tag of its own and a case in onBtnClick().
    const struct {
        const char* normal;
        const char* pressed;
        float x;
        int tag;
    } framed[] = {
        {"SetBtnBg1.png", "SetBtnBg2.png", static_cast<float>(m_winSize.width / 6), kSetBtnTag},
        {"PropsHouseBtn1.png", "PropsHouseBtn2.png", static_cast<float>(m_winSize.width * 1.3 / 3),
         kPropsHouseBtnTag},
    };
    for (const auto& b : framed) {
        // A button that cannot be made is skipped, and the rest of the row is still built.
        if (engine::ControlButton* button = UiTools::createFrameButton(b.normal, b.pressed)) {
            button->setPosition(b.x, rowY);
            button->setTag(b.tag);
            button->addTargetWithActionForControlEvents(this, &ChooseLayer::onBtnClick,
                                                        engine::Control::kEventTouchUpInside);
            addChild(button);
        }
    }
    engine::ControlButton* start = UiTools::createPictureButton("ChooseLayer/StartGameBtn1.png",
                                                                "ChooseLayer/StartGameBtn2.png");
    // The glow is placed by the start button and has no meaning without it, so both are left out
    // together.
    if (!start) return;
    const float x = static_cast<float>(m_winSize.width * 4 / 5);
    const float y = static_cast<float>(m_winSize.height / 15);
    start->setPosition(x, y);
    start->setTag(kStartBtnTag);
    start->addTargetWithActionForControlEvents(this, &ChooseLayer::onBtnClick,
                                               engine::Control::kEventTouchUpInside);
    addChild(start);
    // The glow is a separate child of the screen, not of the button, so its offset is counted from
    // the button's position. Moving the button means moving both.
    if (auto* glow = engine::Sprite::create("FirstPage/BtnEffect/1.png")) {
        glow->setScale(0.75f);
        glow->setPosition(x - 5, y + 18);
        glow->runAction(engine::RepeatForever::create(
            Actions::FrameAnimation("FirstPage/BtnEffect/%d.png", 22, 0.1f, false)));
        addChild(glow);
    }
}

void ChooseLayer::onEnter() {
    GameLogin::onEnter();
    MyLog("in ChooseLayer::onEnter");
    // The labels were filled when the screen was built; gold or score may have changed while
    // another screen stood over the map.
    updateData();
    MyLog("in ChooseLayer::onEnter end");
}

// The gift box and the leaderboard's loading overlay go onto the scene itself, so they
// wait until the scene has entered: a node added to a scene while it is still entering
// would never enter, standing unanimated, dimming the map for good.
void ChooseLayer::onEnterTransitionDidFinish() {
    GameLogin::onEnterTransitionDidFinish();
    if (m_loginGift != "0") {
        GameGlobal::getInstance()->showMsg(
            UiTools::StringFormat("今天第一次登陆，奖励你%s金币", m_loginGift.c_str()));
    }
    // Asked for on each finished entry, after the gift message, so the list is requested again
    // when the map comes back.
    dataLoadScoreList();
}

void ChooseLayer::onExit() {
    GameLogin::onExit();
    // This also runs when another screen is pushed over the map, so a picture asked for through
    // the cache afterwards has to be loaded anew.
    engine::TextureCache::getInstance().removeAllTextures();
}

void ChooseLayer::keyBackClicked() {
    MyLog("in ChooseLayer::keyBackClicked");
    // A message box that already stands makes this request open nothing, so pressing the back key
    // again does not stack questions.
    MsgBox::ask(MsgBox::withText(kQuitQuestion, 2), this, &ChooseLayer::whetherQuiteGame);
}

void ChooseLayer::whetherQuiteGame(engine::Node* node) {
    MyLog("in ChooseLayer::whetherQuiteGame");
    auto* box = dynamic_cast<MsgBox*>(node);
    // Cancelling, or a node that is no message box, leaves the game running and nothing saved.
    if (!box || box->m_result != MsgBox::kSureBtnTag) return;
    // Saved before the Director is told to end, while the player's record is still in place.
    keepGuestProgress();
    engine::Director::getInstance().end();
}

bool ChooseLayer::quitWithoutAsking() {
    MyLog("in ChooseLayer::quitWithoutAsking");
    keepGuestProgress();
    return true;
}

void ChooseLayer::keepGuestProgress() {
    GameGlobal* global = GameGlobal::getInstance();
    // Only a game started from the guest's save writes it back (a chapter map reached
    // without reading it would replace the player's progress with a new guest's).
    if (global->m_isOnline == 0 && global->m_guestSaveLoaded) {
        engine::logDebug("游客模式保存数据");
        // The player record and the prop levels are separate saves; both are written so that gold
        // spent and props gained stay in step.
        LocalData::saveLocalPlayerInfo(global->m_playerInfo);
        LocalData::saveLocalPropsInfoList(global->m_propsList);
    }
}

void ChooseLayer::updateData() {
    const PlayerInfo& player = GameGlobal::getInstance()->m_playerInfo;
    // Either label may be missing when its bar could not be built, and each is tested on its own.
    if (m_goldLabel) m_goldLabel->setString(player.gold);
    if (m_scoreLabel) m_scoreLabel->setString(player.score);
}

void ChooseLayer::createMoveLayer() {
    // The picker goes before the strip is made, which keeps the two from standing together. If the
    // strip then cannot be made, neither is shown and getMoveLayer() returns null.
    if (getChildByTag(kPickerTag)) removeChildByTag(kPickerTag);
    MoveLayer* strip = MoveLayer::create();
    if (!strip) return;
    // Slightly right of and above the centre: in a window of 480 x 800 it is about (240.7, 419.6).
    strip->setPosition(static_cast<float>(m_winSize.width * 1.003 * 0.5),
                       static_cast<float>(m_winSize.height * 1.049 * 0.5));
    // Shares one set of tags with the screen's buttons (0 to 4), which are children of the same
    // node. A new button must not take 5 or 6, or the lookups by tag could find it instead.
    strip->setTag(kMoveLayerTag);
    addChild(strip);
}

void ChooseLayer::createCloudLayer(int chapter) {
    // Takes away only the strip, so it expects no picker to be standing.
    if (getChildByTag(kMoveLayerTag)) removeChildByTag(kMoveLayerTag);
    ChoiceSmallPoints* picker = ChoiceSmallPoints::create(chapter);
    if (!picker) return;
    // The same height as the strip's, but counted from the window's left edge.
    picker->setPosition(0, static_cast<float>(m_winSize.height * 1.049 * 0.5));
    picker->setTag(kPickerTag);
    addChild(picker);
}

MoveLayer* ChooseLayer::getMoveLayer() const {
    // With no such child the cast gets null and passes it on, so callers must test the result.
    return dynamic_cast<MoveLayer*>(getChildByTag(kMoveLayerTag));
}

ChoiceSmallPoints* ChooseLayer::getPicker() const {
    return dynamic_cast<ChoiceSmallPoints*>(getChildByTag(kPickerTag));
}

void ChooseLayer::onBtnClick(engine::Node* button) {
    MyLog("in ChooseLayer::onBtnClick");
    if (settingOn("IsTurnOnEffect")) engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    // Filled by the cases that open a screen. It stays null for the start button, an unknown tag
    // or a screen that could not be built, and then the map simply remains.
    engine::Scene* pushed = nullptr;
    switch (button->getTag()) {
        case kScoreBarTag:
            pushed = Ranking::scene();
            break;
        case kGoldBarTag:
            pushed = PayAndTask::scene();
            break;
        case kSetBtnTag:
            pushed = GameSet::scene();
            break;
        case kPropsHouseBtnTag:
            pushed = PropsHouse::scene();
            break;
        case kStartBtnTag:
            startSelectedLevel();
            break;
        default:
            break;
    }
    // Pushed rather than replaced: the map stays beneath with its picker and selection, and
    // onEnter() refreshes it on the way back.
    if (pushed) engine::Director::getInstance().pushScene(pushed);
}

void ChooseLayer::startSelectedLevel() {
    ChoiceSmallPoints* picker = getPicker();
    // Two cases end at the hint below: the strip is showing, so there is no picker, or the picker
    // has no level selected yet (-1).
    if (picker && picker->m_selectedPoints != -1) {
        ChoiceSmallPoints::startLevel(picker->m_selectedPoints);
        return;
    }
    GameGlobal::getInstance()->showMsg("请先选择关卡");
}

void ChooseLayer::describeState(engine::NodeState& state) const {
    state.set("loginGift", m_loginGift);
    state.set("showLevels", m_showLevels);
}
