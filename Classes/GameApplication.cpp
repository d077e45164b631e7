/*
 * Brings the game from a frame size to a running first scene. Launching first derives the design
 * resolution, hands it to the Director, then writes the first-run settings and registers the scene
 * factories, and only then builds a scene, because the title page is fetched through SceneFlow and
 * reads those settings. Starting as a guest is a separate way to a chapter map that skips the
 * title page. The two visibility hooks mirror each other, pausing and resuming the Director and
 * the background music.
 */
#include "GameApplication.h"

#include <cmath>

#include "accounts/FirstPage.h"
#include "editor/UIedit.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/SceneFlow.h"
#include "menus/ChooseLayer.h"
#include "persistence/LocalData.h"

GameApplication::GameApplication(float frameWidth, float frameHeight)
    : m_frameSize(frameWidth, frameHeight) {}

engine::Size GameApplication::designResolutionFor(const engine::Size& frame) {
    // The negated test also rejects NaN, since a comparison with NaN is false; infinity passes it
    // and is caught by isfinite. The zero size returned here is what launching tests for.
    if (!(frame.width > 0 && frame.height > 0) || !std::isfinite(frame.width) ||
        !std::isfinite(frame.height))
        return {};
    // sx = fw / 480 and sy = fh / 900; sx < sy means the screen is relatively taller. The
    // products keep the division to one step, so 720 x 1280 gives exactly 506.25 x 900.
    double fw = frame.width;
    double fh = frame.height;
    // Cross-multiplied form of sx < sy. For 720 x 1600, 648000 < 768000, so the width is fixed at
    // 480 and the height becomes about 1066.67; a frame of exactly 480:900 falls through and gives
    // 480 x 900.
    if (fw * kDesignHeight < fh * kDesignWidth)
        return {kDesignWidth, static_cast<float>(fh * kDesignWidth / fw)};
    return {static_cast<float>(fw * kDesignHeight / fh), kDesignHeight};
}

void GameApplication::applyFirstRunSettings() {
    auto& settings = engine::UserDefault::getInstance();
    // The flag guards all the writes below, so choices the player makes later are not overwritten
    // at the next launch.
    if (settings.getBoolForKey("IsFirstSoundsSet")) return;
    settings.setBoolForKey("IsFirstSoundsSet", true);
    settings.setBoolForKey("IsTurnOnMusic", true);
    settings.setBoolForKey("IsTurnOnEffect", true);
    settings.setBoolForKey("IsTurnOnShock", false);
}

void GameApplication::registerScenes() {
    SceneFlow::setChapterMap([](const std::string& giveGold, bool toLevelPicker) {
        return ChooseLayer::scene(giveGold, toLevelPicker);
    });
    SceneFlow::setTitlePage([] { return FirstPage::scene(); });
}

engine::Scene* GameApplication::startAsGuest() {
    MyLog("in GameApplication::startAsGuest");
    // Guest mode and the save come before the chapter map is built, so the map starts from the
    // guest's values.
    GameGlobal::getInstance()->m_isOnline = 0;
    LocalData::initLocalData();
    // The title page would have started the menus' music.
    if (engine::UserDefault::getInstance().getBoolForKey("IsTurnOnMusic"))
        engine::AudioEngine::getInstance().playBackgroundMusic("Music/ui.mp3", true);
    return ChooseLayer::scene("0", false);
}

bool GameApplication::applicationDidFinishLaunching() {
    MyLog("in GameApplication::applicationDidFinishLaunching");
    engine::Size design = designResolutionFor(m_frameSize);
    if (design.width <= 0) {
        engine::logError("GameApplication: frame size %gx%g is not a usable screen",
                         m_frameSize.width, m_frameSize.height);
        return false;
    }
    engine::Director& director = engine::Director::getInstance();
    director.setFrameSize(m_frameSize.width, m_frameSize.height);
    director.setDesignResolutionSize(design.width, design.height);
    director.setAnimationInterval(1.0 / 60);

    applyFirstRunSettings();
    registerScenes();

    // The editor is built directly, while the title page comes from the factory that
    // registerScenes has just set.
    engine::Scene* first = m_startInEditor ? UIedit::scene() : SceneFlow::titlePage();
    if (!first) {
        engine::logError("GameApplication: the first screen could not be built");
        return false;
    }
    director.runWithScene(first);
    MyLog("in GameApplication::applicationDidFinishLaunching end");
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    MyLog("in GameApplication::applicationDidEnterBackground");
    engine::Director::getInstance().pause();
    engine::AudioEngine::getInstance().pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    MyLog("in GameApplication::applicationWillEnterForeground");
    engine::Director::getInstance().resume();
    engine::AudioEngine::getInstance().resumeBackgroundMusic();
}
