/*
 * Builds the run of one level and steers it while it is on screen. scene() goes through create()
 * to init(), which checks the level, registers the reply receivers and then sets up the run's
 * objects, publishing them in GameGlobal so that later handlers can find them. A touch is offered
 * to the HUD first and otherwise judged as a swipe; swipes and the left and right keys meet in
 * swipeLane(), which moves the runner. Message box answers and the score upload's reply lead back
 * to the chapter map, while chest replies are handed on to the chest panel.
 */
#include "run/GameScene.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ModalLayer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "frame/SceneFlow.h"
#include "frame/UiTools.h"
#include "levelend/ChestUI.h"
#include "net/Http.h"
#include "road/Volcano.h"
#include "run/ClassPerson.h"
#include "run/GameInterface.h"
#include "run/NewerGuide.h"
#include "run/PigFactory.h"
#include "run/RoadRun.h"
#include "run/SpeedControl.h"

namespace {

constexpr int kLevelCount = 25;

// The chest panel's requests, which both reply handlers pass on to ChestUI. The same four tags are
// listed in registerRoutes(); a tag missing here would arrive and be dropped.
bool isChestTag(const std::string& tag) {
    return tag == RequestTag::kPutScoreForUpblood || tag == RequestTag::kChestUpgradeBlood ||
           tag == RequestTag::kPutScoreForUpRun || tag == RequestTag::kChestUpgradeRun;
}

void toChapterMap() {
    SceneFlow::replaceScene(SceneFlow::chapterMap("0", true));
}

// A panel that claims every touch: every one is built on the engine's modal layer (the
// message box, the loading overlay, the level end panels). The first-run guide page
// counts too: the run has not started beneath it, and only a touch, which also starts the
// run, takes it away.
bool isModal(const engine::Node* node) {
    return dynamic_cast<const engine::ModalLayer*>(node) || dynamic_cast<const NewerGuide*>(node);
}

// Searches the whole tree below the node, depth first, because a panel may be a child of the run
// layer or of any other node. The node itself is not tested. isRunning() keeps a panel that is not
// live in the scene from blocking the keys.
bool hasModal(const engine::Node* node) {
    for (const engine::Node* child : node->getChildren()) {
        if (child->isRunning() && isModal(child)) return true;
        if (hasModal(child)) return true;
    }
    return false;
}

}  // namespace

// The layer is made first, so a refused level returns null before any scene exists.
engine::Scene* GameScene::scene(int level) {
    MyLog("in GameScene::scene");
    GameScene* layer = create(level);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->setTag(kTag);
    scene->addChild(layer, 0, kTag);
    return scene;
}

GameScene* GameScene::create(int level) {
    return engine::createAutoreleased<GameScene>(level);
}

bool GameScene::init(int level) {
    MyLog("in GameScene::init");
    if (!Layer::init()) return false;
    GameGlobal* global = GameGlobal::getInstance();
    // The level table is loaded on first need; the size check below depends on it.
    if (global->m_pointsInfo.empty()) global->getPointsData();
    // Levels count from 1, so the last valid one equals the table's size: with 10 entries, 10
    // passes and 11 is refused. The check stands before the routes and the GameGlobal
    // registrations, so a refused level changes neither.
    if (level < 1 || level > kLevelCount || level > static_cast<int>(global->m_pointsInfo.size())) {
        engine::log("GameScene: level %d is not in the level table", level);
        return false;
    }
    m_level = level;
    setTag(kTag);
    setKeypadEnabled(true);
    registerRoutes();
    initScene();
    MyLog("in GameScene::init end");
    return true;
}

void GameScene::registerRoutes() {
    Http* http = Http::getInstance();
    // The score upload is bound to kTag, the tag that scene and layer share, whereas the chest
    // requests below are registered for any scene.
    http->setReceiver<GameScene>(RequestTag::kPutScore, kTag, &GameScene::reciveHttpInfo);
    http->setFailureReceiver<GameScene>(RequestTag::kPutScore, kTag,
                                        &GameScene::reciveHttpInfoFailed);
    for (const char* tag : {RequestTag::kPutScoreForUpblood, RequestTag::kChestUpgradeBlood,
                            RequestTag::kPutScoreForUpRun, RequestTag::kChestUpgradeRun}) {
        http->setReceiver<GameScene>(tag, Http::kAnyScene, &GameScene::reciveHttpInfo);
        http->setFailureReceiver<GameScene>(tag, Http::kAnyScene, &GameScene::reciveHttpInfoFailed);
    }
}

void GameScene::initScene() {
    MyLog("in GameScene::initScene");
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnMusic"))
        engine::AudioEngine::getInstance().playBackgroundMusic("Music/game.mp3", true);
    GameGlobal* global = GameGlobal::getInstance();
    // Has to come before buildRunner(): the guide page adds itself to the registered run layer and
    // is not made without one.
    global->setGameLayer(this);
    // Set ahead of PigFactory::create(), whose init() looks up the row total of m_runLevel.
    global->m_runLevel = m_level;
    global->initData();

    engine::Size win = engine::Director::getInstance().getWinSize();
    int chapter = chapterOf(m_level);
    auto* background =
        engine::Sprite::create(UiTools::StringFormat("GameScene/%d/Bg.jpg", chapter));
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background, 0);

    RoadRun* road = RoadRun::create();
    road->setAnchorPoint({0.5f, 0});
    road->setPosition(win.width * 0.5f, 0);
    addChild(road, 0);
    global->setRoadRun(road);

    GameInterface* hud = GameInterface::create();
    addChild(hud, kInterfaceZ);
    global->setGameInterface(hud);

    SpeedControl* control = SpeedControl::create();
    addChild(control, 0);
    global->setSpeedControl(control);

    PigFactory* factory = PigFactory::create();
    addChild(factory, 0);
    global->setPigFactory(factory);

    // Levels 16 to 20: (16 - 1) / 5 + 1 = 4 and (20 - 1) / 5 + 1 = 4.
    if (chapter == 4) Volcano::create();
    buildRunner();
    MyLog("in GameScene::initScene end");
}

// Each guide page is shown once per set of stored settings: its flag is written as soon as the
// page is chosen, not when the player dismisses it. The runner is told at creation whether a guide
// stands, and is registered before the page is made, since the page's touch starts the runner.
void GameScene::buildRunner() {
    auto& settings = engine::UserDefault::getInstance();
    int guidePage = 0;
    if (!settings.getBoolForKey("IsGuide1") && m_level == 1) {
        settings.setBoolForKey("IsGuide1", true);
        guidePage = 1;
    } else if (!settings.getBoolForKey("IsGuide2") && m_level == 5) {
        settings.setBoolForKey("IsGuide2", true);
        guidePage = 2;
    }
    ClassPerson* person = ClassPerson::create(1, guidePage != 0);
    addChild(person, kPersonZ);
    GameGlobal::getInstance()->setPerson(person);
    if (guidePage != 0) NewerGuide::create(guidePage);
}

void GameScene::onEnter() {
    Layer::onEnter();
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    // Adding 0 leaves the bones as they are and only makes the HUD show the current number.
    if (GameInterface* hud = GameGlobal::getInstance()->getGameInterface()) hud->addMoney(0);
}

void GameScene::onExit() {
    Layer::onExit();
    setTouchEnabled(false);
}

// Claims every touch, even one the HUD has used, and remembers in m_isTouchOnUI who took it.
// onTouchEnded() relies on that flag, so a press on a button never also counts as a swipe.
bool GameScene::onTouchBegan(engine::Touch* touch) {
    engine::Vec2 point = touch->getLocation();
    GameInterface* hud = GameGlobal::getInstance()->getGameInterface();
    m_isTouchOnUI = hud && hud->isTouchDetection(point);
    if (!m_isTouchOnUI) m_touchBeganPos = point;
    return true;
}

void GameScene::onTouchMoved(engine::Touch*) {}

void GameScene::onTouchCancelled(engine::Touch*) {}

void GameScene::onTouchEnded(engine::Touch* touch) {
    if (m_isTouchOnUI) return;
    swipeLane(touch->getLocation().x - m_touchBeganPos.x);
}

// Only the horizontal distance counts, and the limit is strict: from x = 100 to 106 moves right,
// to 105 does nothing. However long the swipe, it makes one move call.
void GameScene::swipeLane(float dx) {
    GameInterface* hud = GameGlobal::getInstance()->getGameInterface();
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (!person || (hud && hud->m_isPause)) return;
    if (dx > kSwipeDistance)
        person->rightMove();
    else if (dx < -kSwipeDistance)
        person->lefeMove();
}

bool GameScene::isCoveredByModal() const {
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    return running && hasModal(running);
}

void GameScene::keyGameClicked(engine::GameKey key) {
    GameInterface* hud = GameGlobal::getInstance()->getGameInterface();
    // The pause key that opened the pause box also closes it (go on): it toggles.
    if (key == engine::GameKey::Pause && hud && hud->isPauseBoxShown()) {
        hud->goOnFromPauseBox();
        return;
    }
    // Must follow the pause-box case above: that box is itself modal, so checking earlier would
    // discard the key meant to close it.
    if (isCoveredByModal()) return;
    switch (key) {
        case engine::GameKey::Left:
            // One unit past the limit, since swipeLane() ignores a distance of exactly
            // kSwipeDistance.
            swipeLane(-(kSwipeDistance + 1));
            break;
        case engine::GameKey::Right:
            swipeLane(kSwipeDistance + 1);
            break;
        case engine::GameKey::Action:
            if (hud) hud->pressImpactBtn();
            break;
        case engine::GameKey::Pause:
            if (hud) hud->pressPauseBtn();
            break;
    }
}

void GameScene::keyBackClicked() {
    MyLog("in GameScene::keyBackClicked");
    // Keeps a repeated back key from stacking a second question on a standing box.
    if (MsgBox::isShown()) return;
    MsgBox::ask(MsgBox::withText("确定退出游戏吗？", 2), this, &GameScene::whetherQuiteGame);
}

// Leaves only on the confirming button; any other answer lets the run stand.
void GameScene::whetherQuiteGame(engine::Node* node) {
    auto* box = dynamic_cast<MsgBox*>(node);
    if (box && box->m_result == MsgBox::kSureBtnTag) toChapterMap();
}

// Answer to the one-button notice of a failed upload, whose single button leads to the map.
void GameScene::quiteGame(engine::Node* node) {
    auto* box = dynamic_cast<MsgBox*>(node);
    if (box && box->m_result == MsgBox::kOneBtnTag) toChapterMap();
}

void GameScene::reciveHttpInfo(const std::string& reply, const std::string& tag) {
    MyLog("in GameScene::reciveHttpInfo");
    if (tag == RequestTag::kPutScore) {
        std::optional<engine::Json> json = engine::Json::parse(reply);
        if (json && json->isObject() && json->getString("code") == "1") {
            GameGlobal* global = GameGlobal::getInstance();
            engine::Json results = json->get("results");
            // Works on a copy and writes it back whole, so the fields not named here keep their
            // values.
            PlayerInfo player = global->m_playerInfo;
            player.gold = results.getString("gold");
            player.score = results.getString("score");
            player.curpoints = results.getString("curpoints");
            global->m_playerInfo = player;
        }
        // Reached whether or not the reply could be read or carried code "1"; a bad reply merely
        // leaves the player's figures unchanged.
        toChapterMap();
        return;
    }
    if (isChestTag(tag)) {
        // The panel may have gone by the time the reply comes; the cast then gives null and the
        // reply is dropped.
        if (auto* chest = dynamic_cast<ChestUI*>(getChildByTag(NodeTag::kChestUI)))
            chest->reciveHttpInfo(reply, tag);
    }
}

void GameScene::reciveHttpInfoFailed(const std::string& tag) {
    MyLog("in GameScene::reciveHttpInfoFailed");
    // A failed request of the chest panel is its own to handle: it closes and the run
    // goes on, rather than staying open with its award in the air.
    if (isChestTag(tag)) {
        if (auto* chest = dynamic_cast<ChestUI*>(getChildByTag(NodeTag::kChestUI)))
            chest->reciveHttpInfoFailed(tag);
        return;
    }
    if (tag != RequestTag::kPutScore) return;
    // The map is not opened here but in quiteGame(), once the player has answered the notice.
    MsgBox::ask(MsgBox::withText("提交数据失败", 1), this, &GameScene::quiteGame);
}
