// The guest's save files on any bytes. Input: the bytes of the player id, curpoints, gold,
// score and the three prop level files, separated by 0x1E, written as the files of the
// save folder. What the game reads back is each number's default or pure digits and each
// prop's price for its level; saved again and read again it is the same; the player id,
// stored plain, reads back byte for byte.

#include <fstream>
#include <memory>

#include "FuzzSupport.h"
#include "desktop/DesktopJavaSide.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "frame/MyTools.h"
#include "persistence/LocalData.h"
#include "persistence/WRFileUtils.h"
#include "platform/TheThirdParty.h"

namespace {

constexpr const char* kPropIds[] = {"1001", "1002", "1003"};

const std::string& dataDir() {
    static const std::string dir = [] {
        std::string path = fuzzsupport::scratchDir() + "/save/";
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath(path);
        files.setResourceRoot(fuzzsupport::assetsDir());
        engine::UserDefault::getInstance().reload();
        TheThirdParty::setJavaSide(std::make_shared<DesktopJavaSide>());
        return path;
    }();
    return dir;
}

std::vector<std::string> itemKeys() {
    std::vector<std::string> keys = {LocalData::kPlayerIdKey, LocalData::kCurpointsKey,
                                     LocalData::kGoldKey, LocalData::kScoreKey};
    for (const char* id : kPropIds) {
        PropsInfo prop;
        prop.id = id;
        keys.push_back(LocalData::propLevelKey(prop));
    }
    return keys;
}

void writeItem(const std::string& key, const std::string& bytes) {
    WRFileUtils* files = WRFileUtils::getInstance();
    const std::string path = files->getSdPath() + key + files->getImei() + "2154.jar";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool numberOrDefault(const std::string& value, const std::string& fallback) {
    return value == fallback || MyTools::isPureDigital(value);
}

void checkPlayer() {
    const PlayerInfo defaults;
    const PlayerInfo info = LocalData::getLocalPlayerInfo();
    FUZZ_CHECK(numberOrDefault(info.curpoints, defaults.curpoints));
    FUZZ_CHECK(numberOrDefault(info.gold, defaults.gold));
    FUZZ_CHECK(numberOrDefault(info.score, defaults.score));
    LocalData::saveLocalPlayerInfo(info);
    FUZZ_CHECK(LocalData::getLocalPlayerInfo() == info);
}

void checkProps() {
    const std::vector<PropsInfo> props = LocalData::getLocalPropsInfoList();
    FUZZ_CHECK(props.size() == std::size(kPropIds));
    for (const PropsInfo& prop : props) {
        FUZZ_CHECK(numberOrDefault(prop.level, prop.initLevel));
        FUZZ_CHECK(prop.gold == LocalData::getPropsGold(prop));
        const std::string points = LocalData::getPropsPoints(prop);
        FUZZ_CHECK(points.empty() || points == MyTools::LLIntToStr(std::stoll(points)));
        LocalData::getHouseProbByLevel(prop.level);
        LocalData::getRocketResult(prop.level, 0);
        LocalData::getRocketResult(prop.level, 1);
    }
    LocalData::saveLocalPropsInfoList(props);
    FUZZ_CHECK(LocalData::getLocalPropsInfoList() == props);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), !dataDir().empty());
    (void)ready;
    static const std::vector<std::string> keys = itemKeys();
    const std::vector<std::string> items =
        fuzzsupport::pieces(fuzzsupport::asText(data, size), keys.size());
    // Items moved aside by earlier inputs would pile up (and slow every later move).
    fuzzsupport::clearDirectory(WRFileUtils::getInstance()->getSdPath());
    for (std::size_t i = 0; i < keys.size(); ++i)
        writeItem(keys[i], items[i]);

    FUZZ_CHECK(LocalData::getPlayerId() == items[0]);
    checkPlayer();
    checkProps();
    return 0;
}
