#include "frontend/FrontEnd.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "GameApplication.h"
#include "desktop/DesktopJavaSide.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frontend/DataDirLock.h"
#include "frontend/DesktopLoop.h"
#include "frontend/Dump.h"
#include "frontend/Monkey.h"
#include "frontend/QuitSignals.h"
#include "frontend/Screenshot.h"
#include "frontend/ScriptRunner.h"
#include "frontend/SettleReplies.h"
#include "menus/ChooseLayer.h"
#include "persistence/LocalData.h"
#include "platform/TheThirdParty.h"
#include "run/GameScene.h"

namespace frontend {
namespace {

// Exit statuses of a start that is refused: bad options, settings or script; another game
// running on the data directory.
constexpr int kStatusRefused = 2;
constexpr int kStatusDataDirBusy = 3;

bool fail(const std::string& reason) {
    engine::logError("%s", reason.c_str());
    return false;
}

// An installed game keeps its assets in <prefix>/share/hoofcharge/assets beside its
// <prefix>/bin; found from the executable's own path, so it runs from any directory.
// Empty when there is no such folder (a build tree, which uses its source's assets).
std::string installedAssetsDir() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path assets = exe.parent_path().parent_path() / "share/hoofcharge/assets";
    if (!std::filesystem::is_regular_file(assets / "Data/PointsInfo.json", error)) return {};
    return assets.string();
}

// Where the assets are: --assets, else $HOOF_ASSETS, else an installed game's own, else
// the source tree's the binary was built from.
void chooseAssets(const Options& options) {
    auto& files = engine::FileUtils::getInstance();
    if (!options.assetsDir.empty()) {
        files.setResourceRoot(options.assetsDir);
    } else if (std::getenv("HOOF_ASSETS") == nullptr) {
        if (std::string installed = installedAssetsDir(); !installed.empty())
            files.setResourceRoot(installed);
    }
}

// Settings (config file, then the command line), the assets and the data directory.
bool configure(const Options& options) {
    GameConfig& config = GameConfig::getInstance();
    std::string error;
    if (!options.configFile.empty() && !config.loadFile(options.configFile, &error))
        return fail("settings: " + error);
    if (!options.serverUrl.empty() && !config.set("serverBaseUrl", options.serverUrl, &error))
        return fail("--server: " + error);

    auto& files = engine::FileUtils::getInstance();
    chooseAssets(options);
    engine::logDebug("assets from %s", files.getResourceRoot().c_str());
    if (!files.isFileExist("Data/PointsInfo.json"))
        return fail("assets: no game data under " + files.getResourceRoot() +
                    " (give the assets folder with --assets)");
    if (!options.dataDir.empty()) {
        // Everything the game writes goes there; a place that cannot be a directory would
        // lose every setting and save of the run, so it is refused before anything runs.
        files.setWritablePath(options.dataDir);
        if (!engine::FileUtils::createDirectories(files.getWritablePath()))
            return fail("--data-dir: " + options.dataDir + " is not a directory we can create");
    }
    return true;
}

// The data directory for this game alone, before anything reads or writes in it.
bool lockDataDir(DataDirLock* lock, bool window) {
    std::string dir = engine::FileUtils::getInstance().getWritablePath();
    engine::FileUtils::createDirectories(dir);
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();  // as the player wrote it
    std::string message;
    switch (lock->acquire(dir, &message)) {
        case DataDirLock::Outcome::Taken:
            return true;
        case DataDirLock::Outcome::Unlocked:
            engine::log("%s", message.c_str());
            return true;
        case DataDirLock::Outcome::Held:
            break;
    }
    fail(message);
    // A game started from the desktop's menu has no console to read: a box says it too,
    // until the player closes it (at once where no box can be shown).
    if (window)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Hoof Charge", message.c_str(), nullptr);
    return false;
}

// The engine's services, once the data directory is this game's.
void startServices(const Options& options, const std::shared_ptr<DesktopJavaSide>& javaSide) {
    const GameConfig& config = GameConfig::getInstance();
    engine::UserDefault::getInstance().reload();

    if (std::optional<unsigned> seed = options.monkeySeed ? options.monkeySeed : options.seed)
        engine::Random::seed(*seed, true);
    engine::AudioEngine::getInstance().setBackend(options.headless
                                                      ? engine::AudioEngine::Backend::Recording
                                                      : engine::AudioEngine::Backend::Sdl);
    engine::HttpClient::getInstance().setTimeouts(config.httpConnectTimeout,
                                                  config.httpTotalTimeout);
    TheThirdParty::setJavaSide(javaSide);
}

// --monkey: the game server and the TCP link the settings name must be on 127.0.0.1.
bool localServersOnly() {
    const GameConfig& config = GameConfig::getInstance();
    std::string host;
    int port = 0;
    if (!DesktopJavaSide::hostAndPort(config.serverBaseUrl, &host, &port) || host != "127.0.0.1")
        return fail("--monkey talks to no server but 127.0.0.1: the game server is " +
                    config.serverBaseUrl + " (give --server http://127.0.0.1:PORT)");
    if (config.tcpServerAddress != "127.0.0.1")
        return fail("--monkey talks to no server but 127.0.0.1: tcpServerAddress is " +
                    config.tcpServerAddress);
    return true;
}

// The game's own launch, then, with --level, a guest game straight in that level's run.
bool launch(GameApplication& application, const Options& options) {
    if (!application.applicationDidFinishLaunching()) return false;
    if (!options.level) return true;
    GameGlobal::getInstance()->m_isOnline = 0;
    LocalData::initLocalData();
    ChooseLayer::checkPlayer();
    engine::Scene* run = GameScene::scene(*options.level);
    if (!run) return fail("--level: level " + std::to_string(*options.level) + " cannot be built");
    engine::Director::getInstance().replaceScene(run);
    return true;
}

// The end of a --frames run (or of a script): the pictures and state asked for.
bool writeOutputs(const Options& options) {
    std::string error;
    if (!options.screenshotFile.empty() && !saveScreenshot(options.screenshotFile, &error))
        return fail(error);
    if (!options.dumpFile.empty() && !writeDump(options.dumpFile, &error)) return fail(error);
    return true;
}

void shutdownServices() {
    engine::HttpClient::getInstance().shutdown();
    engine::Director::getInstance().reset();
    engine::AudioEngine::getInstance().shutdown();
}

// One headless frame, after the replies to every request sent so far (SettleReplies.h);
// SIGTERM / SIGINT become a quit request delivered in it.
void headlessFrame(float dt) {
    settleReplies();
    auto& director = engine::Director::getInstance();
    // A signal before the first screen has entered waits for it, so its quit path runs.
    if (director.getRunningScene() && takeQuitSignal() != 0) director.queueQuitRequest();
    director.mainLoop(dt);
}

// Exactly 1/60 s a frame: the script, then --frames frames, then the outputs (none when a
// signal ended the run early).
int runHeadless(const Options& options, ScriptRunner* script) {
    auto& director = engine::Director::getInstance();
    const float dt = static_cast<float>(director.getAnimationInterval());
    while (script && !script->finished() && !director.isEnded()) {
        if (script->beforeFrame()) headlessFrame(dt);
    }
    if (script && !script->error().empty()) return 1;
    if (options.frames) {
        for (long i = 0; i < *options.frames && !director.isEnded(); ++i)
            headlessFrame(dt);
    } else if (!script) {
        while (!director.isEnded())
            headlessFrame(dt);
    }
    if (quitSignalSeen() != 0) return 0;
    return writeOutputs(options) ? 0 : 1;
}

}  // namespace

int runFrontEnd(const Options& options) {
    engine::setLogLevel(options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Warning);
    std::optional<ScriptRunner> script;
    if (!options.scriptFile.empty()) {
        std::string error;
        auto parsed = loadScript(options.scriptFile, &error);
        if (!parsed) {
            engine::logError("%s", error.c_str());
            return kStatusRefused;
        }
        ScriptHost host{saveScreenshot, writeDump, nullptr};
        // Headless, closing the window is the request the desktop loop makes of it.
        if (options.headless)
            host.close = [] { engine::Director::getInstance().queueQuitRequest(); };
        else
            host.close = pushWindowClose;
        script.emplace(std::move(*parsed), host);
    }
    installQuitSignals();

    // A recording names its seed, so that the replay draws the same numbers.
    Options run = options;
    if (!run.recordFile.empty() && !run.seed) run.seed = static_cast<unsigned>(std::time(nullptr));
    auto javaSide = std::make_shared<DesktopJavaSide>();
    if (!configure(run)) return kStatusRefused;
    DataDirLock dataDirLock;
    if (!lockDataDir(&dataDirLock, !run.headless)) return kStatusDataDirBusy;
    startServices(run, javaSide);

    GameApplication application(static_cast<float>(options.frameWidth),
                                static_cast<float>(options.frameHeight));
    application.setStartInEditor(options.editor);
    int status = 1;
    if (options.monkeySeed) {
        if (!localServersOnly()) return kStatusRefused;
        status = runMonkey(
            *options.monkeySeed, options.monkeyEvents.value_or(kMonkeyEvents),
            [&] { return launch(application, options); }, [&] { return writeOutputs(options); });
    } else if (options.headless) {
        if (launch(application, options))
            status = runHeadless(options, script ? &*script : nullptr);
    } else {
        status = runDesktop(
            run, application, [&] { return launch(application, options); },
            script ? &*script : nullptr, javaSide.get());
        if (status == 0 && !writeOutputs(options)) status = 1;
    }
    shutdownServices();
    // Ended by a signal: the quit path ran; the status says which signal it was.
    if (int signal = quitSignalSeen(); signal != 0) return 128 + signal;
    return status;
}

}  // namespace frontend
