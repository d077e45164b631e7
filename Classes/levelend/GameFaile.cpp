/*
 * Puts a panel with level, score and two buttons over a lost run, and starts the same level afresh
 * when asked to. init checks its needs, hangs the dimming layer and then itself on the run layer,
 * copies the run's bones and builds the widgets from that copy. The score is display only: this
 * code writes nothing to the player record or to the settings. The dimming layer is a sibling of
 * the panel, not a child, so onExit has to take it away.
 */
#include "levelend/GameFaile.h"

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/NodeState.h"
#include "frame/GameGlobal.h"
#include "frame/MakeBlack.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "frame/SceneFlow.h"
#include "levelend/GameOver.h"
#include "levelend/PanelParts.h"
#include "run/GameScene.h"

namespace {

constexpr const char* kBackground = "GameFaile/Bg.png";

}  // namespace

GameFaile* GameFaile::create() {
    return engine::createAutoreleased<GameFaile>();
}

bool GameFaile::init() {
    MyLog("in GameFaile::init");
    GameScene* layer = GameGlobal::getInstance()->getGameLayer();
    // Both needs are tested before anything is attached, and the failing returns all come before
    // the first addChild, so a null result leaves the run layer as it was.
    if (!layer || !engine::FileUtils::getInstance().isFileExist(kBackground)) {
        engine::log("GameFaile: no %s; the panel is not shown", layer ? kBackground : "run layer");
        return false;
    }
    if (!ModalLayer::init()) return false;
    const engine::Size win = engine::Director::getInstance().getWinSize();
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    setPosition(win.width / 2, win.height / 2);
    // Just under the panel, so that the whole paused run is dimmed, its HUD included.
    m_makeBlack = MakeBlack::create();
    if (m_makeBlack) {
        m_makeBlack->setPosition(0, 0);
        layer->addChild(m_makeBlack.get(), kZOrder - 1);
    }
    layer->addChild(this, kZOrder);
    // Has to come before showUI, which turns m_score into label text once and does not refresh it.
    initData();
    showUI();
    MyLog("in GameFaile::init end");
    return true;
}

void GameFaile::initData() {
    m_bones = GameGlobal::getInstance()->m_runBones;
    // 37 bones give 370, whatever the level.
    m_score = m_bones * 10;
}

void GameFaile::showUI() {
    const engine::Size size = PanelParts::addBackground(this, kBackground);
    const float w = size.width;
    const float h = size.height;

    GameGlobal* global = GameGlobal::getInstance();
    auto* level = PanelParts::digits(MyTools::IntToStr(global->m_runLevel),
                                     "GameOver/PointsNums.png", 18, 23);
    level->setAnchorPoint({0.5f, 0.5f});
    level->setPosition(0.525f * w, 0.75f * h);
    addChild(level);
    m_scoreLabel = PanelParts::addNumber(this, MyTools::IntToStr(m_score), {0.4f * w, 0.625f * h});
    // The bones owned, as the record holds them.
    m_goldLabel = PanelParts::addNumber(this, global->m_playerInfo.gold, {0.4f * w, 0.535f * h});

    struct Button {
        const char* normal;
        const char* pressed;
        float x;
        int tag;
        engine::ControlButton** slot;
    };
    // Each row names the member that receives its button. The two share one callback, so the tag
    // is what tells them apart in onBtnClick.
    const Button buttons[] = {
        {"GameFaile/Repeat1.png", "GameFaile/Repeat2.png", w / 3, kReplayBtnTag, &m_replayBtn},
        {"GameOver/ShareBtnBg1.png", "GameOver/ShareBtnBg2.png", 2 * w / 3, kShareBtnTag,
         &m_shareBtn},
    };
    for (const Button& spec : buttons) {
        *spec.slot =
            PanelParts::addButton(this, spec.normal, spec.pressed, {spec.x, 0.45f * h}, spec.tag,
                                  [this](engine::Node* button) { onBtnClick(button); });
    }
}

void GameFaile::onBtnClick(engine::Node* button) {
    MyLog("in GameFaile::onBtnClick");
    GameGlobal::playEffect("Music/btn.wav");
    if (button->getTag() == kReplayBtnTag) {
        // Keeps a second press from building another run scene while the first replacement is
        // under way. Sharing has no such latch and can be repeated.
        if (m_replayPressed) return;
        m_replayPressed = true;
        SceneFlow::replaceScene(GameScene::scene(GameGlobal::getInstance()->m_runLevel));
    } else if (button->getTag() == kShareBtnTag) {
        GameOver::shareScreenshot();
    }
}

void GameFaile::onExit() {
    ModalLayer::onExit();
    // The reference held here keeps the layer valid for this call even if its parent has already
    // let go of it; clearing the member then drops that reference.
    if (m_makeBlack) m_makeBlack->removeFromParent();
    m_makeBlack = nullptr;
}

void GameFaile::describeState(engine::NodeState& state) const {
    state.set("bones", m_bones);
    state.set("score", m_score);
}
