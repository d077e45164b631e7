// The screens' handlers of server replies on any reply text, reached the way a reply
// reaches them: through the HTTP channel's routing table, with the screen that asked
// running (for the chest's two steps, with the chest's panel open and its request in
// flight). Input: one control byte (its value modulo the case count picks the screen and
// the request tag; the next digit of it in that base, odd, makes the reply a failed one:
// no answer, or an HTTP error status with that body), then the reply. Whatever the text,
// the game stays up on a screen, and the props keep levels in digits.
//
// Speed: every input builds its screen afresh and takes it down again before it ends, so
// that each input starts on the same empty scene, replays alone as it ran, and frees what
// it allocated (an input that leaves more allocations than it frees is run a second time
// by libFuzzer, to look for a leak). What made that slow is kept out of the inputs
// instead: the props table is read once; the server is a socket that takes connections
// and never answers, so the requests the handlers send stay in flight (none is answered
// during an input, whatever the machine's speed) and are dropped at its end, the HTTP
// client's worker staying for the next input (HttpClient::cancelAll); the pictures
// are decoded once (PictureCache below); and their textures stay in the texture cache,
// which the chapter map empties whenever it leaves (keepTexturesLoaded).

#include <SDL.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <unordered_map>

#include "FuzzSupport.h"
#include "GameApplication.h"
#include "accounts/FirstPage.h"
#include "accounts/GameRegist.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MyTools.h"
#include "frame/Tags.h"
#include "levelend/ChestUI.h"
#include "menus/GameLogin.h"
#include "menus/PropsHouse.h"
#include "net/Http.h"
#include "persistence/LocalData.h"
#include "run/GameScene.h"

namespace {

// The decoded pixels of every picture file, in the engine's pixel format; the engine's
// loader gets them again instead of decoding the file again. The game's own paths through
// the texture cache and the image checks run as before: only the PNG and JPEG decoding of
// files that never change during a run is done once. A loaded picture's pixels are only
// read (drawn, scanned), so every load shares them: SDL counts the surface's references
// and frees it with the last.
class PictureCache {
public:
    using Loader = SDL_Surface* (*)(const char*);

    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;
    // The cache's own reference to each picture (images still alive keep theirs).
    ~PictureCache() {
        for (auto& [file, picture] : m_pictures)
            if (picture) SDL_FreeSurface(picture);
    }

    // Every file asked for so far.
    template <typename Visit>
    void forEachFile(Visit visit) const {
        for (const auto& entry : m_pictures)
            visit(entry.first);
    }

    SDL_Surface* load(const char* file) {
        auto found = m_pictures.find(file);
        if (found == m_pictures.end()) found = m_pictures.emplace(file, decode(file)).first;
        SDL_Surface* picture = found->second;
        if (picture) ++picture->refcount;
        return picture;
    }

private:
    static SDL_Surface* decode(const char* file) {
        static const auto real = reinterpret_cast<Loader>(dlsym(RTLD_NEXT, "IMG_Load"));
        SDL_Surface* decoded = real ? real(file) : nullptr;
        if (!decoded) return nullptr;
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(decoded);
        return converted;
    }

    // By full path (a hash: the paths share the long prefix of the assets folder).
    std::unordered_map<std::string, SDL_Surface*> m_pictures;  // null: the file cannot be decoded
};

PictureCache& pictures() {
    static PictureCache cache;
    return cache;
}

}  // namespace

// The engine loads every picture through SDL_image's IMG_Load; this definition in the
// target's own executable takes those calls (the real one is found behind it).
extern "C" SDL_Surface* IMG_Load(const char* file) {
    return pictures().load(file);
}

namespace {

struct Case {
    engine::Scene* (*scene)();
    const char* tag;
    // What the screen does before the reply comes (null: nothing).
    void (*prepare)();
};

engine::Scene* firstRun() {
    return GameScene::scene(1);
}

void frames(int count) {
    engine::Director& director = engine::Director::getInstance();
    for (int i = 0; i < count; ++i)
        director.mainLoop(static_cast<float>(director.getAnimationInterval()));
}

// A reply to the request tagged `tag`: answered with `body`, or failed (no answer at
// all when the body is empty, else an error status with that body).
void deliver(const char* tag, std::string body, bool failed = false) {
    engine::HttpResponse reply;
    reply.tag = tag;
    reply.succeed = !failed;
    reply.responseCode = failed ? (body.empty() ? 0 : 500) : 200;
    reply.errorBuffer = failed ? "the request failed" : "";
    reply.body = std::move(body);
    Http::getInstance()->recive(nullptr, &reply);
}

// A chest with a level of prop "1001" opened on the run and its get button pressed: the
// first step of the award (the score request) is in flight.
void chestAwarding() {
    GameGlobal::getInstance()->m_plannedChestAward = 1;
    ChestUI* chest = ChestUI::create();
    FUZZ_CHECK(chest != nullptr && chest->getAwardType() == 1);
    chest->onGetBtn(chest->getGetBtn());
}

// The same, its score request answered: the upgrade request is in flight.
void chestUpgrading() {
    chestAwarding();
    deliver(RequestTag::kPutScoreForUpblood, "{\"code\":\"1\",\"results\":{}}");
}

const Case kCases[] = {
    {FirstPage::scene, RequestTag::kLogin, nullptr},
    {GameLogin::scene, RequestTag::kLogin, nullptr},
    {GameRegist::scene, RequestTag::kRegist, nullptr},
    {PropsHouse::scene, RequestTag::kPropsUpgrade, nullptr},
    {firstRun, RequestTag::kPutScore, nullptr},
    {firstRun, RequestTag::kPutScoreForUpblood, chestAwarding},
    {firstRun, RequestTag::kChestUpgradeBlood, chestUpgrading},
};

// A server that takes connections and never answers: a socket that listens and accepts
// only connections whose client has gone (the kernel completes the others into its
// backlog, where they wait).
int g_silentServer = -1;

int silentServerPort() {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    FUZZ_CHECK(listener >= 0);
    g_silentServer = listener;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    FUZZ_CHECK(bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
    FUZZ_CHECK(listen(listener, SOMAXCONN) == 0);
    FUZZ_CHECK(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    return ntohs(address.sin_port);
}

// Closes the connections waiting in the silent server's backlog, once the HTTP client has
// dropped its own ends (so that the backlog never fills).
void drainSilentServer() {
    for (int connection; (connection = accept(g_silentServer, nullptr, nullptr)) >= 0;)
        close(connection);
}

const std::vector<PropsInfo>& propsTable() {
    static const std::vector<PropsInfo> props = LocalData::getLocalPropsInfoList();
    return props;
}

// A player holding an account, as after a login.
void onlinePlayer() {
    GameGlobal* global = GameGlobal::getInstance();
    global->m_isOnline = 1;
    global->m_playerInfo = PlayerInfo{};
    global->m_playerInfo.id = "12";
    global->m_playerInfo.gold = "900";
    global->m_propsList = propsTable();
    global->m_propsListLoaded = global->m_scoreListLoaded = true;
    global->m_upgradeCost = 200;
    global->m_runChests = 0;
    global->m_plannedChestAward = -1;
}

// Every picture loaded so far back in the texture cache when the screen that went emptied
// it (the chapter map does whenever it leaves): the next input finds the textures of its
// screen at hand, as after any other screen, instead of loading them and keeping them.
void keepTexturesLoaded() {
    static std::size_t loaded = 0;
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    if (textures.getTextureCount() < loaded) {
        pictures().forEachFile([&textures](const std::string& file) { textures.addImage(file); });
        frames(1);  // the autorelease pool lets go of the new textures: the cache holds them
    }
    loaded = textures.getTextureCount();
}

// The screen goes within its own input: each input starts on the same empty scene with the
// textures of every picture loaded before, and frees what it allocated (an input that
// leaves more allocations than it frees is run a second time, to look for a leak).
void leaveScreen() {
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    frames(1);
    keepTexturesLoaded();
}

// One input: the case's screen afresh, the reply, the checks.
void play(const Case& pick, std::string reply, bool failed) {
    engine::Director& director = engine::Director::getInstance();
    onlinePlayer();
    engine::Scene* scene = pick.scene();
    FUZZ_CHECK(scene != nullptr);
    director.replaceScene(scene);
    frames(2);
    if (pick.prepare) pick.prepare();

    deliver(pick.tag, std::move(reply), failed);
    frames(3);

    FUZZ_CHECK(!director.isEnded());
    FUZZ_CHECK(director.getRunningScene() != nullptr);
    for (const PropsInfo& prop : GameGlobal::getInstance()->m_propsList)
        FUZZ_CHECK(MyTools::isPureDigital(prop.level));
    // The requests still in flight are dropped with their callbacks; the client's worker
    // stays for the next input (the silent server sets no cookie, so it keeps none).
    engine::HttpClient::getInstance().cancelAll();
    drainSilentServer();
    leaveScreen();
}

// fontconfig's configuration, loaded as the first font look-up would load it. It lives until
// the process ends (FcFini at exit), but one of its patterns holds its element array by an
// offset from the pattern, not by a pointer, so the leak checker cannot reach that array
// (256 bytes, and its 32-byte value) and reports it at every check it runs: libFuzzer's
// leak check of an input that allocated more than it freed then stops the run with it.
// The checker ignores this one load only.
void loadFontConfiguration() {
    fuzzsupport::unseenByLeakChecker([] { FcInit(); });
}

bool setUp() {
    fuzzsupport::silenceLog();
    loadFontConfiguration();
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(fuzzsupport::assetsDir());
    files.setWritablePath(fuzzsupport::scratchDir() + "/screens/");
    engine::UserDefault::getInstance().reload();
    std::string error;
    const std::string server = "http://127.0.0.1:" + std::to_string(silentServerPort());
    FUZZ_CHECK(GameConfig::getInstance().set("serverBaseUrl", server, &error));
    GameApplication::registerScenes();
    engine::Director& director = engine::Director::getInstance();
    director.setDesignResolutionSize(480, 900);
    director.runWithScene(engine::Scene::create());
    frames(1);
    // Every screen once, and the chapter map a score reply opens: what the libraries set up
    // on first use (fonts, the font matcher's tables) is set up before the first input, so
    // that no input is charged with it (the leak check would take it for a leak).
    for (const Case& pick : kCases) {
        play(pick, "", false);
        play(pick, "", true);
    }
    play(kCases[4], "{\"code\":\"1\",\"results\":{}}", false);
    return true;
}

}  // namespace

// libFuzzer sets up before the first input (so that the leak check of that input does not
// see the libraries' first-use allocations); the corpus replay sets up on its first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const bool ready = setUp();
    return ready ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    if (size == 0) return 0;
    const std::size_t cases = std::size(kCases);
    play(kCases[data[0] % cases], std::string(reinterpret_cast<const char*>(data + 1), size - 1),
         (data[0] / cases) % 2 == 1);
    return 0;
}
