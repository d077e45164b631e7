/*
 * Builds the heads-up display of a run and turns presses on it into pausing, charging and
 * struggling free. Touches arrive through isTouchDetection, and other run objects push blood,
 * progress and the struggle button's visibility into it. pauseGame and resumeGame are the shared
 * switch for the whole run, used by the pause button and by the runner's death and revival. init
 * must have built the child nodes before any other method is called, since they are used without
 * null checks.
 */
#include "run/GameInterface.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/LabelAtlas.h"
#include "engine/NodeState.h"
#include "engine/Random.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "frame/GameGlobal.h"
#include "frame/MsgBox.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "frame/SceneFlow.h"
#include "road/ClassPig.h"
#include "run/BloodStar.h"
#include "run/ClassPerson.h"
#include "run/GameScene.h"
#include "run/PigFactory.h"
#include "run/RoadRun.h"
#include "run/SomeIcon.h"
#include "run/SpeedControl.h"

namespace {

constexpr const char* kPausePicture = "GameInterface/Pause.png";
constexpr const char* kPlayPicture = "GameInterface/Play.png";

// Texture and picture name are changed together, so the name recorded on the sprite keeps matching
// what it shows.
void showPicture(engine::Sprite* sprite, const char* path) {
    sprite->setTexture(engine::TextureCache::getInstance().addImage(path));
    sprite->setPictureName(path);
}

}  // namespace

GameInterface* GameInterface::create() {
    return engine::createAutoreleased<GameInterface>();
}

bool GameInterface::init() {
    MyLog("in GameInterface::init");
    if (!Node::init()) return false;
    // Both layout methods place their children by this content size, so it has to be set before
    // they run.
    setContentSize(engine::Director::getInstance().getWinSize());
    setPosition(0, 0);
    layoutTop();
    layoutControls();
    // On a level with a big boss the progress bar is hidden rather than left out, so updateBar can
    // still be called there.
    if (GameGlobal::getInstance()
            ->getPointsInfo(GameGlobal::getInstance()->m_runLevel)
            .hasBigBoss) {
        m_processBg->setVisible(false);
        m_barBox->setVisible(false);
    }
    MyLog("in GameInterface::init end");
    return true;
}

void GameInterface::layoutTop() {
    engine::Size win = getContentSize();
    m_pauseBtn = engine::Sprite::create(kPausePicture);
    m_pauseBtn->setPosition(win.width * 7 / 8, win.height * 14 / 15);
    addChild(m_pauseBtn);

    m_bloodStar = BloodStar::create();
    m_bloodStar->setPosition(win.width / 16, win.height * 24 / 25);
    addChild(m_bloodStar);

    auto* goldPic = engine::Sprite::create("GameInterface/GoldPic.png");
    goldPic->setPosition(win.width / 16, win.height * 10 / 11);
    addChild(goldPic);
    m_goldLabel = engine::LabelAtlas::create(GameGlobal::getInstance()->m_playerInfo.gold,
                                             "GameInterface/Nums.png", 20, 27, 47);
    m_goldLabel->setAnchorPoint({0, 0.5f});
    m_goldLabel->setPosition(goldPic->getPositionX() + goldPic->getContentSize().width,
                             goldPic->getPositionY());
    addChild(m_goldLabel);

    m_processBg = engine::Sprite::create("GameInterface/ProcessBg.png");
    m_processBg->setPosition(win.width * 0.5f, m_pauseBtn->getPositionY());
    addChild(m_processBg);
    m_barBox = engine::Sprite::create("GameInterface/BarBox.png");
    m_barBox->setPosition(m_processBg->getPosition());
    addChild(m_barBox);
    m_head = engine::Sprite::create("GameInterface/Head.png");
    // Z-order 10 keeps the head above the bar, which updateBar removes and adds again on each
    // update.
    m_barBox->addChild(m_head, 10);
    // Creates the first bar, with zero width. It has to come last because updateBar uses both
    // m_barBox and m_head.
    updateBar(0, 1);
}

void GameInterface::layoutControls() {
    engine::Size win = getContentSize();
    m_impactIcon = SomeIcon::create();
    m_impactIcon->setPosition(win.width - m_impactIcon->getContentSize().width * 0.5f, 300);
    addChild(m_impactIcon);

    auto* normal = engine::Scale9Sprite::create("GameInterface/Struggle1.png");
    engine::Size size = normal->getContentSize();
    m_struggleBtn = engine::ControlButton::create(normal);
    m_struggleBtn->setBackgroundSpriteForState(
        engine::Scale9Sprite::create("GameInterface/Struggle2.png"),
        engine::ControlButton::State::Highlighted);
    m_struggleBtn->setPreferredSize(size);
    m_struggleBtn->setZoomOnTouchDown(false);
    m_struggleBtn->addTargetWithActionForControlEvents(this, &GameInterface::struggleCallBack,
                                                       engine::Control::kEventTouchUpInside);
    // The button gets no position here; isShowStruggleBtn places it by the runner each time it is
    // called.
    m_struggleBtn->setVisible(false);
    addChild(m_struggleBtn);
}

bool GameInterface::isTouchDetection(const engine::Vec2& point) {
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (!person || !person->m_isAlive) return false;
    // The point comes in the parent's space. It is taken to world space and then into this node's
    // space, where the pause button's bounding box and the charge icon are measured.
    engine::Vec2 local = convertToNodeSpace(getParent()->convertToWorldSpace(point));
    if (m_pauseBtn->boundingBox().containsPoint(local)) return pressPauseBtn();
    return m_impactIcon->isTouch(local);
}

bool GameInterface::pressPauseBtn() {
    MyLog("in GameInterface::pressPauseBtn");
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    // Die also pauses the run and sets m_isPause. Without this test a press during the revival
    // offer would take the resume branch and set the road moving under a dead runner.
    if (!person || !person->m_isAlive) return false;
    GameGlobal::playEffect("Music/btn.wav");
    if (m_isPause) {
        showPicture(m_pauseBtn, kPausePicture);
        resumeGame();
    } else {
        showPicture(m_pauseBtn, kPlayPicture);
        pauseGame();
        openPauseBox();
    }
    return true;
}

bool GameInterface::pressImpactBtn() {
    ClassPerson* person = GameGlobal::getInstance()->getPerson();
    if (!person || !person->m_isAlive) return false;
    m_impactIcon->click();
    return true;
}

void GameInterface::openPauseBox() {
    MsgBoxObj obj = MsgBox::withText("继续游戏或退出游戏？", 2);
    obj.sureBtnNormalPath = "MsgBox/GoOn1.png";
    obj.sureBtnPressPath = "MsgBox/GoOn2.png";
    obj.cancelBtnNormalPath = "MsgBox/Quite1.png";
    obj.cancelBtnPressPath = "MsgBox/Quite2.png";
    // ask returns null when another box is open; isPauseBoxShown then reports false, although the
    // run is paused.
    m_pauseBox = MsgBox::ask(obj, this, &GameInterface::QuiteOrGoOn);
}

bool GameInterface::isPauseBoxShown() const {
    // The box counts as shown while it exists, still has a parent and has no answer yet, which a
    // negative m_result marks.
    return m_pauseBox && m_pauseBox->getParent() && m_pauseBox->m_result < 0;
}

void GameInterface::goOnFromPauseBox() {
    if (!isPauseBoxShown()) return;
    // The click leads to QuiteOrGoOn, which drops m_pauseBox. This local reference keeps the box
    // alive until onBtnClick has returned.
    engine::RefPtr<MsgBox> box = m_pauseBox;
    box->onBtnClick(box->getSureBtn());
}

void GameInterface::QuiteOrGoOn(engine::Node* node) {
    MyLog("in GameInterface::QuiteOrGoOn");
    m_pauseBox.reset();
    auto* box = dynamic_cast<MsgBox*>(node);
    // Only the confirm button continues the run. Any other result, or a node that is not a MsgBox,
    // leaves for the chapter map.
    if (box && box->m_result == MsgBox::kSureBtnTag) {
        showPicture(m_pauseBtn, kPausePicture);
        resumeGame();
        return;
    }
    SceneFlow::replaceScene(SceneFlow::chapterMap("0", true));
}

void GameInterface::pauseRoadObjects(bool pause) {
    GameScene* layer = GameGlobal::getInstance()->getGameLayer();
    if (!layer) return;
    // Iterates over a copy, so a change to the layer's child list during the loop does not
    // invalidate the iteration.
    std::vector<engine::Node*> children = layer->getChildren();
    for (engine::Node* child : children) {
        // The marker test is what makes the static_cast below valid; the layer also holds children
        // that are not road objects, such as the runner and the death figure.
        if (!ClassPig::isRoadObject(child)) continue;
        auto* object = static_cast<ClassPig*>(child);
        if (pause)
            object->pauseMove(0);
        else
            object->resumeMove(0);
    }
}

// Stops the parts of the run one by one, so message boxes and the runner's own timers go on.
// m_isPause is a flag and not a counter: one resumeGame ends the pause however often this was
// called. The pause button's picture is left to the callers.
void GameInterface::pauseGame() {
    MyLog("in GameInterface::pauseGame");
    m_isPause = true;
    GameGlobal* global = GameGlobal::getInstance();
    m_impactIcon->pauseSchedulerAndActions();
    if (SpeedControl* control = global->getSpeedControl()) control->pauseSchedulerAndActions();
    if (PigFactory* factory = global->getPigFactory()) factory->pauseSchedulerAndActions();
    if (RoadRun* road = global->getRoadRun()) road->pauseMove();
    if (ClassPerson* person = global->getPerson()) person->pause();
    pauseRoadObjects(true);
}

// Mirrors pauseGame part for part; anything newly stopped there has to be restarted here, or it
// stays still after the first pause.
void GameInterface::resumeGame() {
    MyLog("in GameInterface::resumeGame");
    GameGlobal* global = GameGlobal::getInstance();
    m_impactIcon->resumeSchedulerAndActions();
    if (SpeedControl* control = global->getSpeedControl()) control->resumeSchedulerAndActions();
    if (PigFactory* factory = global->getPigFactory()) factory->resumeSchedulerAndActions();
    if (RoadRun* road = global->getRoadRun()) road->resumeMove();
    if (ClassPerson* person = global->getPerson()) person->resume();
    pauseRoadObjects(false);
    m_isPause = false;
}

// The amount is kept as text, so it is parsed, changed and written back: "250" with n = -100
// becomes "150". No lower limit is applied, so a caller taking bones checks the balance first, as
// tipsGoldFuHuo does.
void GameInterface::addMoney(int n) {
    GameGlobal* global = GameGlobal::getInstance();
    PlayerInfo player = global->m_playerInfo;
    player.gold = MyTools::IntToStr(std::atoi(player.gold.c_str()) + n);
    global->m_playerInfo = player;
    m_goldLabel->setString(player.gold);
}

void GameInterface::updateBar(int rows, int total) {
    // Keeps the two divisions below from dividing by zero.
    if (total <= 0) total = 1;
    if (m_bar) m_bar->removeFromParent();
    m_bar = engine::Sprite::create("GameInterface/Bar.png");
    // Read from the new sprite before it is cropped, so it is the full width. With rows 30, total
    // 120 and a 400-unit bar, 100 units remain visible, and the head moves to a quarter of the
    // box. rows is expected to lie within 0 and total.
    engine::Size size = m_bar->getContentSize();
    m_bar->setTextureRect(
        {0, 0, static_cast<float>(rows) * size.width / static_cast<float>(total), size.height});
    m_bar->setAnchorPoint({0, 0});
    m_bar->setPosition(0, 0);
    m_barBox->addChild(m_bar);
    engine::Size frame = m_barBox->getContentSize();
    m_head->setPosition(static_cast<float>(rows) * frame.width / static_cast<float>(total),
                        frame.height * 0.5f);
}

void GameInterface::updatePersonBlood(int n) {
    m_bloodStar->updateStar(n);
}

void GameInterface::isShowStruggleBtn(bool show) {
    if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) {
        // Above the runner, but whole on the screen: over the edge lanes the runner's x
        // would put part of the button and its text outside the window.
        float half = m_struggleBtn->getContentSize().width / 2;
        float width = engine::Director::getInstance().getWinSize().width;
        // In a 640-unit window with a button 240 wide, lane 0 at x 110 is moved to 120 and lane 4
        // at 530 to 520. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp requires.
        float x = std::clamp(person->getPositionX(), half, std::max(half, width - half));
        m_struggleBtn->setPosition(x, person->getPositionY() + 100);
    }
    m_struggleBtn->setVisible(show);
}

void GameInterface::struggleCallBack(engine::Node*) {
    MyLog("in GameInterface::struggleCallBack");
    GameGlobal::playEffect("Music/btn.wav");
    // The target is drawn on the first press of a series, from 5 to 10, and stays fixed until it
    // is reached. With a target of 7, the seventh press frees the runner, and releaseAttack hides
    // this button again.
    if (m_struggleCount == 0) m_struggleNeed = engine::Random::nextMod(6) + 5;
    if (++m_struggleCount >= m_struggleNeed) {
        m_struggleCount = 0;
        if (ClassPerson* person = GameGlobal::getInstance()->getPerson()) person->releaseAttack();
    }
}

void GameInterface::describeState(engine::NodeState& state) const {
    state.set("pause", m_isPause);
    state.set("bones", GameGlobal::getInstance()->m_playerInfo.gold);
    state.set("bloodStars", m_bloodStar->m_starNum);
    state.set("impactReady", !m_impactIcon->m_isRestoring);
    state.set("impactRefill", m_impactIcon->m_restoreElapsed);
    state.set("impactRefillTime", m_impactIcon->m_restoreTime);
    state.set("struggleShown", m_struggleBtn->isVisible());
    state.set("struggleCount", m_struggleCount);
    // Between struggles this is still the last target drawn; the next first press replaces it.
    state.set("struggleNeed", m_struggleNeed);
}
