/*
 * Shows the settings board and turns each press on a switch into a change of a stored key.
 * showSomething() lays out the board and calls addSwitch() once per row, which sets the knobs from
 * the key's stored value. After that onBtnClick() is the one place that changes a key: flip()
 * stores the opposite value and returns it, and showKnob() displays that result. The member
 * pointers to the knobs link the two phases, filled while building and used on each press.
 */
#include "menus/GameSet.h"

#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "frame/MyLog.h"
#include "frame/UiTools.h"

namespace {

constexpr const char* kMusicKey = "IsTurnOnMusic";
constexpr const char* kEffectKey = "IsTurnOnEffect";
constexpr const char* kShockKey = "IsTurnOnShock";

// Stores the negation of the key and returns the value read back.
bool flip(const char* key) {
    // The value is read back after the write, so callers show what the store holds and not what
    // they expected it to hold.
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    settings.setBoolForKey(key, !settings.getBoolForKey(key));
    return settings.getBoolForKey(key);
}

}  // namespace

GameSet* GameSet::create() {
    return createScreen<GameSet>();
}

engine::Scene* GameSet::scene() {
    return sceneOf<GameSet>(engine::kInvalidTag, "GameSet");
}

void GameSet::showSomething() {
    MyLog("in GameSet::showSomething");
    const float w = m_winSize.width;
    const float h = m_winSize.height;
    if (auto* button =
            UiTools::createPictureButton("GameSet/PicBack1.png", "GameSet/PicBack2.png")) {
        button->setTag(kBackBtnTag);
        button->addTargetWithActionForControlEvents(this, &GameSet::onBtnClick,
                                                    engine::Control::kEventTouchUpInside);
        // 15 * 0.0625 is 15/16 of the height: in a window 960 by 640 the button sits at (864,
        // 600), near the top right corner.
        button->setPosition(w * 9 / 10, h * 15 * 0.0625);
        addChild(button);
    }
    engine::Sprite* board = engine::Sprite::create("GameSet/SetBg.png");
    // The back button is already in place at this point, so a screen without its board can still
    // be left.
    if (!board) return;
    board->setPosition(w * 0.5f, h * 0.5f);
    addChild(board);
    const engine::Size size = board->getContentSize();
    // The rows lie at three quarters, half and one quarter of the board, top to bottom: 300, 200
    // and 100 on a board 400 high. The captions and the switches share these heights, so index i
    // must mean the same setting in both.
    const float rows[] = {size.height * 3 * 0.25f, size.height * 2 * 0.25f, size.height * 0.25f};
    const char* captions[] = {"GameSet/YinYue.png", "GameSet/YinXiao.png", "GameSet/TiGan.png"};
    for (int i = 0; i < 3; ++i) {
        if (engine::Sprite* caption = engine::Sprite::create(captions[i])) {
            caption->setPosition(size.width * 0.25f, rows[i]);
            board->addChild(caption);
        }
    }
    // Both pictures are put in the cache first, since addSwitch() asks for them again for every
    // row.
    engine::TextureCache::getInstance().addImage("GameSet/Switch.png");
    engine::TextureCache::getInstance().addImage("GameSet/SwitchBtn1.png");
    addSwitch(board, rows[0], kMusicBtnTag, kMusicKey, &m_musicOn, &m_musicOff);
    addSwitch(board, rows[1], kEffectBtnTag, kEffectKey, &m_effectOn, &m_effectOff);
    addSwitch(board, rows[2], kShockBtnTag, kShockKey, &m_shockOn, &m_shockOff);
    MyLog("in GameSet::showSomething end");
}

void GameSet::addSwitch(engine::Node* board, float y, int tag, const char* key, engine::Sprite** on,
                        engine::Sprite** off) {
    engine::Sprite* bar = engine::Sprite::create("GameSet/Switch.png");
    if (!bar) return;
    // 1.8 / 3 is 0.6 of the board's width, to the right of the captions at 0.25.
    const float x = board->getContentSize().width * 1.8 / 3;
    bar->setPosition(x, y);
    board->addChild(bar);
    const engine::Size barSize = bar->getContentSize();
    // The button has no picture of its own. It is a child of the board like the bar, so the same
    // x, y and size make it cover the whole bar.
    if (auto* button = engine::ControlButton::create()) {
        button->setPreferredSize(barSize);
        button->setTag(tag);
        button->addTargetWithActionForControlEvents(this, &GameSet::onBtnClick,
                                                    engine::Control::kEventTouchUpInside);
        button->setPosition(x, y);
        board->addChild(button);
    }
    *on = engine::Sprite::create("GameSet/SwitchBtn1.png");
    *off = engine::Sprite::create("GameSet/SwitchBtn1.png");
    if (!*on || !*off) return;
    // The knobs are placed in the bar's own space, 5 units from its ends. With a bar 120 wide and
    // a knob 40 wide, "on" is centred at 120 - 20 - 5 = 95 and "off" at 20 + 5 = 25.
    const float knobHalf = (*on)->getContentSize().width * 0.5f;
    const float knobY = barSize.height * 0.93 * 0.5;
    (*on)->setPosition(barSize.width - knobHalf - 5, knobY);
    (*off)->setPosition(knobHalf + 5, knobY);
    bar->addChild(*on);
    bar->addChild(*off);
    showKnob(engine::UserDefault::getInstance().getBoolForKey(key), *on, *off);
}

void GameSet::showKnob(bool on, engine::Sprite* onKnob, engine::Sprite* offKnob) {
    if (onKnob) onKnob->setVisible(on);
    if (offKnob) offKnob->setVisible(!on);
}

void GameSet::onBtnClick(engine::Node* button) {
    MyLog("in GameSet::onBtnClick");
    // The click sounds by the effects key as it was before this click changed anything.
    if (engine::UserDefault::getInstance().getBoolForKey(kEffectKey))
        engine::AudioEngine::getInstance().playEffect("Music/btn.wav");
    switch (button->getTag()) {
        case kBackBtnTag:
            replaceWithChapterMap();
            break;
        case kMusicBtnTag: {
            // The music follows the new value: switching on starts the looping menu track at once,
            // switching off stops it.
            const bool on = flip(kMusicKey);
            if (on)
                engine::AudioEngine::getInstance().playBackgroundMusic("Music/ui.mp3", true);
            else
                engine::AudioEngine::getInstance().stopBackgroundMusic();
            showKnob(on, m_musicOn, m_musicOff);
            break;
        }
        case kEffectBtnTag:
            // Turning the effects off is therefore still heard as a click, while turning them on
            // is silent.
            showKnob(flip(kEffectKey), m_effectOn, m_effectOff);
            break;
        case kShockBtnTag:
            showKnob(flip(kShockKey), m_shockOn, m_shockOff);
            break;
        default:
            break;
    }
}

void GameSet::onExit() {
    PayAndTask::onExit();
    engine::TextureCache::getInstance().removeAllTextures();
}
