// The screens' handlers of server replies on any reply text, reached the way a reply
// reaches them: through the HTTP channel's routing table, with the screen that asked
// running. Input: one control byte (its value modulo the case count picks the screen and
// the request tag), then the reply. Whatever the text, the game stays up on a screen,
// and the props keep levels in digits.

#include <iterator>

#include "FuzzSupport.h"
#include "GameApplication.h"
#include "accounts/FirstPage.h"
#include "accounts/GameRegist.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MyTools.h"
#include "frame/Tags.h"
#include "menus/GameLogin.h"
#include "menus/PropsHouse.h"
#include "net/Http.h"
#include "persistence/LocalData.h"
#include "run/GameScene.h"

namespace {

struct Case {
    engine::Scene* (*scene)();
    const char* tag;
};

engine::Scene* firstRun() {
    return GameScene::scene(1);
}

const Case kCases[] = {
    {FirstPage::scene, RequestTag::kLogin},     {GameLogin::scene, RequestTag::kLogin},
    {GameRegist::scene, RequestTag::kRegist},   {PropsHouse::scene, RequestTag::kPropsUpgrade},
    {firstRun, RequestTag::kPutScore},          {firstRun, RequestTag::kPutScoreForUpblood},
    {firstRun, RequestTag::kChestUpgradeBlood},
};

void frames(int count) {
    engine::Director& director = engine::Director::getInstance();
    for (int i = 0; i < count; ++i)
        director.mainLoop(static_cast<float>(director.getAnimationInterval()));
}

bool setUp() {
    fuzzsupport::silenceLog();
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(fuzzsupport::assetsDir());
    files.setWritablePath(fuzzsupport::scratchDir() + "/screens/");
    engine::UserDefault::getInstance().reload();
    std::string error;
    GameConfig::getInstance().set("serverBaseUrl", "http://127.0.0.1:9", &error);
    GameApplication::registerScenes();
    engine::Director::getInstance().setDesignResolutionSize(480, 900);
    return true;
}

// A player holding an account, as after a login.
void onlinePlayer() {
    GameGlobal* global = GameGlobal::getInstance();
    global->m_isOnline = 1;
    global->m_playerInfo = PlayerInfo{};
    global->m_playerInfo.id = "12";
    global->m_playerInfo.gold = "900";
    global->m_propsList = LocalData::getLocalPropsInfoList();
    global->m_propsListLoaded = global->m_scoreListLoaded = true;
    global->m_upgradeCost = 200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = setUp();
    (void)ready;
    if (size == 0) return 0;
    const Case& pick = kCases[data[0] % std::size(kCases)];
    engine::Director& director = engine::Director::getInstance();
    onlinePlayer();
    engine::Scene* scene = pick.scene();
    FUZZ_CHECK(scene != nullptr);
    if (director.getRunningScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
    frames(2);

    engine::HttpResponse reply;
    reply.tag = pick.tag;
    reply.succeed = true;
    reply.responseCode = 200;
    reply.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    Http::getInstance()->recive(nullptr, &reply);
    frames(3);

    FUZZ_CHECK(!director.isEnded());
    FUZZ_CHECK(director.getRunningScene() != nullptr);
    for (const PropsInfo& prop : GameGlobal::getInstance()->m_propsList)
        FUZZ_CHECK(MyTools::isPureDigital(prop.level));
    engine::HttpClient::getInstance().shutdown();
    return 0;
}
