/*
 * Closes a run with a rating and a score, and carries the result into the player record. Work is
 * split in two: opening the panel computes the score and stars and already stores the best rating,
 * while the record changes only through confirm. There recordAfterRun builds a new record from the
 * current one, which is either sent to the server or, for a guest, taken over at once before
 * leaving for the chapter map. The rating, score and record rules are static functions without
 * panel state.
 */
#include "levelend/GameOver.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/IntervalActions.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/NodeState.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MakeBlack.h"
#include "frame/MyLog.h"
#include "frame/MyTools.h"
#include "frame/SceneFlow.h"
#include "frame/Tags.h"
#include "levelend/PanelParts.h"
#include "net/ServerApi.h"
#include "persistence/LocalData.h"
#include "platform/TheThirdParty.h"
#include "run/GameInterface.h"
#include "run/PigFactory.h"
#include "run/SpeedControl.h"

namespace {

constexpr const char* kBackground = "GameOver/Bg.png";

// The chapter (1-5) of a level (1-25).
int chapterOf(int level) {
    // Integer division groups the levels by five: level 5 gives 4 / 5 + 1 = 1, level 6 gives 2 and
    // level 25 gives 5.
    return (level - 1) / 5 + 1;
}

}  // namespace

GameOver* GameOver::create(bool won) {
    return engine::createAutoreleased<GameOver>(won);
}

int GameOver::starsFor(int rows, int bones) {
    // The casts cut off the fraction, which lowers the limits slightly. With 48 rows they are 28
    // (from 28.8) and 38 (from 38.4): 27 bones earn 1 star, 28 to 37 earn 2, and 38 or more earn
    // 3. With 0 rows both limits are 0.
    const int two = static_cast<int>(0.6 * rows);
    const int three = static_cast<int>(0.8 * rows);
    if (bones < two) return 1;
    if (bones < three) return 2;
    return 3;
}

int GameOver::scoreFor(int bones, int level, bool won) {
    // 42 bones on level 7 (chapter 2) make 420 + 200 = 620 when won, 420 otherwise.
    return bones * 10 + (won ? chapterOf(level) * 100 : 0);
}

bool GameOver::storeBestStars(int level, int stars) {
    auto& settings = engine::UserDefault::getInstance();
    const std::string key = GameGlobal::starKey(level);
    const std::string stored = settings.getStringForKey(key);
    // A value that is no number (damaged, edited) counts 0 and is overwritten.
    const int best =
        MyTools::isPureDigital(stored) && stored.size() <= 3 ? std::atoi(stored.c_str()) : 0;
    // An equal rating is not written again, so replaying a level can raise its stars but never
    // lower them.
    if (best >= stars) return false;
    settings.setStringForKey(key, MyTools::IntToStr(stars));
    return true;
}

PlayerInfo GameOver::recordAfterRun(const PlayerInfo& player, int level, int score, bool won) {
    // Works on a copy; the caller decides when, or whether, it replaces the global record. The
    // bones owned (gold) are left as they were.
    PlayerInfo record = player;
    // The total is summed as a 64-bit number, since it grows over many runs and is kept as text.
    record.score = MyTools::LLIntToStr(std::atoll(player.score.c_str()) + score);
    // Only the furthest level moves progress on: with curpoints "7", winning level 7 gives "8",
    // while winning level 3 again changes nothing. At level 25 the min keeps it at 25.
    if (won && level == std::atoi(player.curpoints.c_str()))
        record.curpoints = MyTools::IntToStr(std::min(level + 1, kLastLevel));
    return record;
}

bool GameOver::shareScreenshot() {
    const std::string& name = GameConfig::getInstance().screenshotFileName;
    // The file must be written before wxShare is called. That call gets no path, so the picture
    // has to lie under the configured name.
    const std::string path = engine::RenderTexture::saveRunningScene(name);
    if (path.empty()) {
        engine::log("GameOver: the screenshot %s could not be saved; nothing is shared",
                    name.c_str());
        return false;
    }
    TheThirdParty::wxShare();
    return true;
}

bool GameOver::init(bool won) {
    MyLog("in GameOver::init");
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    if (!running || !engine::FileUtils::getInstance().isFileExist(kBackground)) {
        engine::log("GameOver: no %s; the panel is not shown",
                    running ? kBackground : "running scene");
        return false;
    }
    if (!ModalLayer::init()) return false;
    m_won = won;
    GameGlobal* global = GameGlobal::getInstance();
    // Sets the speed to 1 and pauses through the HUD; either object may be absent, and the panel
    // opens all the same.
    if (SpeedControl* speed = global->getSpeedControl()) speed->changeSpeed(1);
    if (GameInterface* hud = global->getGameInterface()) hud->pauseGame();
    // Score and gold must be set before initUI, which prints them into labels once.
    m_score = scoreFor(global->m_runBones, global->m_runLevel, won);
    m_gold = std::atoi(global->m_playerInfo.gold.c_str());

    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    // Starts at nothing so that the ScaleTo below makes the panel grow to full size.
    setScale(0);
    initUI();
    runAction(engine::ScaleTo::create(kPopUpSeconds, 1));

    m_makeBlack = MakeBlack::create();
    if (m_makeBlack) {
        m_makeBlack->setPosition(0, 0);
        running->addChild(m_makeBlack.get());
    }
    const engine::Size win = engine::Director::getInstance().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    running->addChild(this, kZOrder);
    GameGlobal::playEffect("Music/success.mp3");
    MyLog("in GameOver::init end");
    return true;
}

void GameOver::initUI() {
    const engine::Size size = PanelParts::addBackground(this, kBackground);
    const float w = size.width;
    const float h = size.height;

    if (auto* caption = engine::Sprite::create("GameOver/PointsText.png")) {
        caption->setPosition(w / 2, 0.625f * h);
        addChild(caption);
        const engine::Size captionSize = caption->getContentSize();
        auto* level = PanelParts::digits(MyTools::IntToStr(GameGlobal::getInstance()->m_runLevel),
                                         "GameOver/PointsNums.png", 18, 23);
        level->setAnchorPoint({0.5f, 0.5f});
        // The number is a child of the caption, so its position is measured within the caption
        // picture and not the panel. If that picture cannot be loaded, the number is left out too.
        level->setPosition(captionSize.width / 2, captionSize.height / 2);
        caption->addChild(level);
    }
    const engine::Vec2 starAt[3] = {{w / 3, 0.7f * h}, {w / 2, 0.76f * h}, {2 * w / 3, 0.7f * h}};
    for (const engine::Vec2& at : starAt) {
        if (auto* grey = engine::Sprite::create("GameOver/B_Star.png")) {
            grey->setPosition(at);
            addChild(grey);
        }
    }
    // The yellow stars sit exactly on the grey ones and are added after them, so hiding a yellow
    // star uncovers the grey one beneath.
    for (int i = 0; i < 3; ++i) {
        if (auto* yellow = engine::Sprite::create("GameOver/Y_Star.png")) {
            yellow->setPosition(starAt[i]);
            yellow->setTag(kYellowStarTag + i);
            addChild(yellow);
        }
    }
    // Finds the yellow stars by tag, so it has to follow the loop that adds them.
    showStars();

    m_scoreLabel = PanelParts::addNumber(this, MyTools::IntToStr(m_score), {0.4f * w, 0.45f * h});
    m_goldLabel = PanelParts::addNumber(this, MyTools::IntToStr(m_gold), {0.4f * w, 0.3f * h});

    const auto onClick = [this](engine::Node* button) { onBtnClick(button); };
    m_confirmBtn = PanelParts::addButton(this, "MsgBox/Sure1.png", "MsgBox/Sure2.png",
                                         {w / 3, 0.125f * h}, kConfirmBtnTag, onClick);
    m_shareBtn = PanelParts::addButton(this, "GameOver/ShareBtnBg1.png", "GameOver/ShareBtnBg2.png",
                                       {2 * w / 3, 0.125f * h}, kShareBtnTag, onClick);
}

void GameOver::showStars() {
    GameGlobal* global = GameGlobal::getInstance();
    PigFactory* factory = global->getPigFactory();
    m_stars = starsFor(factory ? factory->m_rowCount : 0, global->m_runBones);
    // The first star is never touched because the rating is at least 1. The null checks cover a
    // star whose picture did not load.
    if (engine::Node* second = getChildByTag(kYellowStarTag + 1)) second->setVisible(m_stars >= 2);
    if (engine::Node* third = getChildByTag(kYellowStarTag + 2)) third->setVisible(m_stars >= 3);
    // Stored as soon as the panel is built, so the rating is kept even if confirm is never
    // pressed.
    storeBestStars(global->m_runLevel, m_stars);
}

void GameOver::onBtnClick(engine::Node* button) {
    MyLog("in GameOver::onBtnClick");
    GameGlobal::playEffect("Music/btn.wav");
    if (button->getTag() == kConfirmBtnTag) {
        confirm();
    } else if (button->getTag() == kShareBtnTag) {
        shareScreenshot();
    }
}

void GameOver::confirm() {
    // The score is added to the current record, so without this latch a second press by a guest
    // would count the run twice.
    if (m_confirmPressed) return;
    m_confirmPressed = true;
    GameGlobal* global = GameGlobal::getInstance();
    const PlayerInfo record =
        recordAfterRun(global->m_playerInfo, global->m_runLevel, m_score, m_won);
    // The global record stays unchanged on this path; only the upload carries the new values.
    if (global->m_isOnline == 1) {
        uploadScore(record);
        return;
    }
    global->m_playerInfo = record;
    // Only a game started from the guest's save writes it back over it.
    if (global->m_guestSaveLoaded) LocalData::saveLocalPlayerInfo(record);
    SceneFlow::replaceScene(SceneFlow::chapterMap("0", true));
}

void GameOver::uploadScore(const PlayerInfo& record) {
    // The panel stays until the run layer has the server's answer (GameScene::reciveHttpInfo).
    if (!ServerApi::send(ServerApi::score(record, RequestTag::kPutScore))) m_confirmPressed = false;
}

void GameOver::onExit() {
    ModalLayer::onExit();
    engine::TextureCache::getInstance().removeAllTextures();
    // The dimming layer hangs on the scene beside the panel and would stay there, darkening it, if
    // it were not removed here.
    if (m_makeBlack) m_makeBlack->removeFromParent();
    m_makeBlack = nullptr;
}

void GameOver::describeState(engine::NodeState& state) const {
    state.set("won", m_won);
    state.set("stars", m_stars);
    state.set("score", m_score);
    state.set("gold", m_gold);
    // Read back from the settings, so it can differ from "stars": a 1-star replay of a level once
    // rated 3 shows 1 and 3.
    state.set("bestStars", engine::UserDefault::getInstance().getStringForKey(
                               GameGlobal::starKey(GameGlobal::getInstance()->m_runLevel)));
}
