/*
 * Drives the save store through LocalData and WRFileUtils and checks what lands in the settings
 * store or in the files under m_sd. The device chosen with useDevice decides both: an empty SD
 * path sends items to the settings, a set one gives each item a file whose name holds the IMEI.
 * Player values and prop levels are kept as cipher text, the player id as plain text. Because
 * useDevice drops the WRFileUtils instance, a pointer to it has to be fetched after that call, not
 * before.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "SaveFolderFixture.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "persistence/DataHide.h"
#include "persistence/LocalData.h"
#include "persistence/WRFileUtils.h"
#include "platform/JavaSide.h"
#include "platform/TheThirdParty.h"

namespace {

namespace fs = std::filesystem;

class SaveStoreTest : public savetest::SaveFolderFixture {
protected:
    // The IMEI goes in as it appears in the file name, so an unsafe one must be passed in its
    // escaped form. With IMEI "1" the name is the key followed by "12154.jar".
    std::string fileOf(const std::string& key, const std::string& imei) const {
        return m_sd + "/" + key + imei + "2154.jar";
    }
    // Comparing stored text with this result works because equal plain text gives equal cipher
    // text as long as the keys stay the same.
    static std::string enc(const std::string& plain) {
        return DataHide::getInstance()->setDataAsCiphertext(plain);
    }
    // Only three fields are set; any others keep their PlayerInfo defaults and still take part in
    // the equality checks.
    static PlayerInfo player(const char* curpoints, const char* gold, const char* score) {
        PlayerInfo info;
        info.curpoints = curpoints;
        info.gold = gold;
        info.score = score;
        return info;
    }
};

TEST_F(SaveStoreTest, WithoutSdPathItemsGoToTheSettingsStore) {
    useDevice("", "356938035643809");
    LocalData::saveLocalPlayerInfo(player("4", "450", "1200"));
    const std::string stored =
        engine::UserDefault::getInstance().getStringForKey(LocalData::kGoldKey);
    EXPECT_EQ(stored, enc("450"));
    // The three characters of "450" become 32 upper-case hex digits, that is 16 bytes.
    EXPECT_TRUE(std::regex_match(stored, std::regex("[0-9A-F]{32}")));
    EXPECT_EQ(LocalData::getLocalPlayerInfo(), player("4", "450", "1200"));
    // The card folder exists, since SetUp made it, yet nothing may be written there when the
    // device reports no path.
    EXPECT_TRUE(fs::is_empty(m_sd));

    // The id is stored as it is, without encryption, so it is compared with "17" itself.
    LocalData::setPlayerId("17");
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey(LocalData::kPlayerIdKey), "17");
    EXPECT_EQ(LocalData::getPlayerId(), "17");
}

TEST_F(SaveStoreTest, WithSdPathEveryItemIsAFileOfItsOwn) {
    const std::string imei = "356938035643809";
    useDevice(m_sd, imei);
    // An id that was never stored reads as an empty string, which keeps it apart from the id "0"
    // saved below.
    EXPECT_EQ(LocalData::getPlayerId(), "");
    LocalData::saveLocalPlayerInfo(player("6", "450", "900"));
    LocalData::setPlayerId("0");
    struct Item {
        const char* key;
        std::string content;
    };
    const Item items[] = {{LocalData::kCurpointsKey, enc("6")},
                          {LocalData::kGoldKey, enc("450")},
                          {LocalData::kScoreKey, enc("900")},
                          {LocalData::kPlayerIdKey, "0"}};
    // Each item is looked for in both places: it must be in its file and must not also have been
    // left in the settings.
    for (const auto& item : items) {
        EXPECT_EQ(engine::FileUtils::readFile(fileOf(item.key, imei)), item.content) << item.key;
        EXPECT_FALSE(engine::UserDefault::getInstance().hasKey(item.key));
    }
    EXPECT_EQ(LocalData::getLocalPlayerInfo(), player("6", "450", "900"));

    // Another phone with the same card sees none of it.
    useDevice(m_sd, "490154203237518");
    // The other IMEI leads to other file names, so no level item is found and the whole record
    // falls back.
    EXPECT_EQ(LocalData::getLocalPlayerInfo(), PlayerInfo());
    EXPECT_EQ(LocalData::getPlayerId(), "");
}

TEST_F(SaveStoreTest, StoredValuesThatAreNotDigitsFallBackToDefaults) {
    const std::string imei = "356938035643809";
    useDevice(m_sd, imei);
    WRFileUtils* files = WRFileUtils::getInstance();
    // No level item: all defaults, even with gold and score stored.
    files->saveFile(LocalData::kGoldKey, enc("999"), "w+");
    files->saveFile(LocalData::kScoreKey, enc("999"), "w+");
    EXPECT_EQ(LocalData::getLocalPlayerInfo(), PlayerInfo());

    // With a readable level the record is taken field by field: a bad gold value becomes 300 while
    // the score of 999 stored above is kept.
    files->saveFile(LocalData::kCurpointsKey, enc("3"), "w+");
    // In order: a sign, nothing at all, hex that is too short (8 digits), a letter after digits,
    // and the right length of 32 but no hex digits.
    const std::string badGolds[] = {enc("-20"), "", "DEADBEEF", enc("12a"), std::string(32, 'Z')};
    for (const auto& gold : badGolds) {
        files->saveFile(LocalData::kGoldKey, gold, "w+");
        EXPECT_EQ(LocalData::getLocalPlayerInfo(), player("3", "300", "999")) << gold;
    }
    // Written under another key: not digits under ours.
    GameConfig::getInstance().cipherKey = "0123456789ABCDEF";
    // Changing the configured key has no effect on DataHide until the keys are reloaded, so a
    // reload follows both the change and the reset. The foreign text must be made between the two.
    DataHide::getInstance()->reloadKeys();
    const std::string foreign = enc("777");
    GameConfig::getInstance().reset();
    DataHide::getInstance()->reloadKeys();
    files->saveFile(LocalData::kGoldKey, foreign, "w+");
    EXPECT_EQ(LocalData::getLocalPlayerInfo().gold, "300");
}

// A save item that cannot be read gets the defaults, and is first moved aside (one log
// line) rather than destroyed by the next save.
TEST_F(SaveStoreTest, AnUnreadableItemIsMovedAsideBeforeItCouldBeOverwritten) {
    const std::string imei = "356938035643809";
    // "wrong length" is valid cipher text with two more digits, 34 in all. "huge" is 8 << 20 =
    // 8388608 hex digits, a multiple of 32, so neither its alphabet nor its block length gives it
    // away.
    struct Case {
        const char* name;
        const char* key;
        std::string content;  // written to the item's file; "<dir>" makes it a folder
    } cases[] = {
        {"not hex", LocalData::kGoldKey, "hello, this is no cipher text!!!"},
        {"wrong length", LocalData::kGoldKey, enc("450") + "00"},
        {"empty", LocalData::kGoldKey, ""},
        {"huge", LocalData::kGoldKey, std::string(8 << 20, 'A')},
        {"a folder", LocalData::kGoldKey, "<dir>"},
        {"not digits", LocalData::kGoldKey, enc("-20")},
        {"empty level", LocalData::kCurpointsKey, ""},
        {"level a folder", LocalData::kCurpointsKey, "<dir>"},
    };
    // Every case starts from an emptied card, otherwise a ".bad" left by the case before could
    // satisfy the checks.
    for (const Case& c : cases) {
        fs::remove_all(m_sd);
        fs::create_directories(m_sd);
        useDevice(m_sd, imei);
        // A complete valid record comes first, so that exactly one item is unreadable when the
        // record is read.
        LocalData::saveLocalPlayerInfo(player("6", "450", "900"));
        const std::string file = fileOf(c.key, imei);
        fs::remove(file);
        if (c.content == "<dir>") {
            // The inner folder makes the item a non-empty directory, so the move has to carry its
            // contents along.
            fs::create_directories(file + "/inside");
        } else {
            // The temporary stream closes at the end of this statement, so the content is in the
            // file before the store reads it.
            std::ofstream(file, std::ios::binary) << c.content;
        }
        std::vector<std::string> lines;
        // The sink holds a reference to lines and must be replaced before that vector goes out of
        // scope. It keeps only the lines about moving, so other logging does not disturb the
        // count.
        engine::LogSink old = engine::setLogSink([&lines](const std::string& line) {
            if (line.find("moved aside") != std::string::npos) lines.push_back(line);
        });
        const PlayerInfo read = LocalData::getLocalPlayerInfo();
        engine::setLogSink(old);

        // The defaults: the whole record without a level, else just the field.
        const bool level = std::string(c.key) == LocalData::kCurpointsKey;
        // An unreadable level costs the whole record; unreadable gold costs only itself, giving 6,
        // 300 and 900.
        EXPECT_EQ(read, level ? PlayerInfo() : player("6", "300", "900")) << c.name;
        EXPECT_EQ(lines.size(), 1u) << c.name;
        EXPECT_FALSE(fs::exists(file)) << c.name;
        ASSERT_TRUE(fs::exists(file + ".bad")) << c.name;
        if (c.content == "<dir>") {
            EXPECT_TRUE(fs::is_directory(file + ".bad/inside")) << c.name;
        } else {
            EXPECT_EQ(engine::FileUtils::readFile(file + ".bad"), c.content) << c.name;
        }
        // The next save writes the item again; what lay there stays beside it.
        LocalData::saveLocalPlayerInfo(player("7", "500", "950"));
        EXPECT_EQ(LocalData::getLocalPlayerInfo(), player("7", "500", "950")) << c.name;
        EXPECT_TRUE(fs::exists(file + ".bad")) << c.name;
    }
}

TEST_F(SaveStoreTest, AnUnreadableValueWithoutSdPathIsKeptAside) {
    useDevice("", "1");
    auto& settings = engine::UserDefault::getInstance();
    LocalData::saveLocalPlayerInfo(player("6", "450", "900"));
    // Damages the value after a valid save, so the level and score around it stay readable.
    settings.setStringForKey(LocalData::kGoldKey, "damaged");
    EXPECT_EQ(LocalData::getLocalPlayerInfo(), player("6", "300", "900"));
    // The settings store has no file to rename, so the old text is kept under the same key with
    // ".bad" added.
    EXPECT_EQ(settings.getStringForKey(std::string(LocalData::kGoldKey) + ".bad"), "damaged");
    // A prop level the same way, falling back to its initial level.
    PropsInfo blood;
    // An initial level of "2" makes it visible that the fallback comes from the prop. The stored
    // "x1" decrypts properly but is not a number.
    blood.id = "1001";
    blood.initLevel = "2";
    settings.setStringForKey(LocalData::propLevelKey(blood), enc("x1"));
    EXPECT_EQ(LocalData::getPropsLevel(blood), "2");
    EXPECT_EQ(settings.getStringForKey(LocalData::propLevelKey(blood) + ".bad"), enc("x1"));
}

// The process dying at each step of a save leaves the previous value readable.
TEST_F(SaveStoreTest, ASaveInterruptedAtEveryStepKeepsTheOldValue) {
    const std::string imei = "356938035643809";
    useDevice(m_sd, imei);
    LocalData::saveLocalPlayerInfo(player("5", "450", "100"));
    using Stage = engine::FileUtils::WriteStage;
    // Static, because the hook is a lambda without captures and can reach only variables of static
    // storage.
    static Stage s_stopAt;
    for (Stage stage :
         {Stage::TempOpened, Stage::HalfWritten, Stage::Synced, Stage::BeforeRename}) {
        s_stopAt = stage;
        engine::FileUtils::setWriteInterruptHookForTesting(
            [](Stage current) { return current == s_stopAt; });
        // The hook stays installed for the whole save, so the write of any item is cut at this
        // stage and no new value may get through.
        LocalData::saveLocalPlayerInfo(player("9", "12345", "777"));
        // Removed before reading, so that the store recovers without interference.
        engine::FileUtils::setWriteInterruptHookForTesting(nullptr);
        WRFileUtils::destroyInstance();  // as after a restart
        EXPECT_EQ(LocalData::getLocalPlayerInfo(), player("5", "450", "100"))
            << "stage " << static_cast<int>(stage);
        // Checks the item's own file as well, so the old value is known to lie there and not
        // merely to be found by the reader.
        EXPECT_EQ(engine::FileUtils::readFile(fileOf(LocalData::kGoldKey, imei)), enc("450"));
    }
    // Whatever the interrupted attempts left behind must not block a later, complete save.
    LocalData::saveLocalPlayerInfo(player("9", "12345", "777"));
    EXPECT_EQ(LocalData::getLocalPlayerInfo(), player("9", "12345", "777"));
}

TEST_F(SaveStoreTest, FileNamesStayInTheSaveDirectory) {
    struct Case {
        std::string imei;
        std::string nameImei;
    };
    // Letters, digits, "-" and "_" pass unchanged, and an empty IMEI adds nothing. Otherwise the
    // name gets "~" and two hex digits for each byte: "a/b" is 61, 2F, 62 and becomes "~612F62".
    const Case cases[] = {
        {"356938035643809", "356938035643809"}, {"", ""},           {"dev-01_A", "dev-01_A"},
        {"../../x", "~2E2E2F2E2E2F78"},         {"a/b", "~612F62"}, {"..", "~2E2E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WRFileUtils::fileSafeImei(c.imei), c.nameImei) << c.imei;
        useDevice(m_sd, c.imei);
        LocalData::setPlayerId("42");
        EXPECT_TRUE(fs::exists(fileOf(LocalData::kPlayerIdKey, c.nameImei))) << c.imei;
        EXPECT_EQ(LocalData::getPlayerId(), "42");
    }
    EXPECT_FALSE(fs::exists(m_dir + "/x" + "2154.jar"));
    // Searches the whole temporary folder, so a save file that strayed into the data directory or
    // a new subfolder is found too, whatever its name.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".jar") {
            EXPECT_EQ(entry.path().parent_path(), fs::path(m_sd)) << entry.path();
        }
    }
    useDevice(m_sd, "1");
    WRFileUtils* files = WRFileUtils::getInstance();
    // An item name that leads out of the folder is refused, and so is a mode that cannot write.
    // "w+" starts the file afresh and "a" appends, hence "ab" and "cd" read back as "abcd".
    EXPECT_FALSE(files->saveFile("../outside", "1", "w+"));
    EXPECT_FALSE(files->saveFile(LocalData::kGoldKey, "1", "r"));
    EXPECT_TRUE(files->saveFile("item", "ab", "w+"));
    EXPECT_TRUE(files->saveFile("item", "cd", "a"));
    EXPECT_EQ(files->getFileByName("item"), "abcd");
}

TEST_F(SaveStoreTest, PropsTablesLevelsAndPrices) {
    useDevice(m_sd, "356938035643809");
    auto props = LocalData::getLocalPropsInfoList();
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0].id, "1001");
    EXPECT_EQ(props[0].name, "血量");
    EXPECT_EQ(props[0].content, "增加血量");
    EXPECT_EQ(props[0].level, "1");  // initLevel: nothing stored yet
    EXPECT_EQ(props[0].gold, "150");
    EXPECT_EQ(props[1].level, "0");
    EXPECT_EQ(props[1].gold, "200");

    // Only the level is changed; gold still holds the old "150". The "250" after reloading shows
    // that the price is looked up from the level and not saved with it.
    props[0].level = "3";
    props[1].level = "5";  // its top level
    LocalData::saveLocalPropsInfoList(props);
    // The key is built from 201546, the id 1001 and the suffix, so each prop's level has its own
    // file.
    EXPECT_TRUE(fs::exists(
        fileOf("2015461001" + std::string(LocalData::kPropLevelSuffix), "356938035643809")));
    auto reloaded = LocalData::getLocalPropsInfoList();
    EXPECT_EQ(reloaded[0].level, "3");
    EXPECT_EQ(reloaded[0].gold, "250");
    EXPECT_EQ(reloaded[1].level, "5");
    EXPECT_EQ(reloaded[1].gold, "");
    EXPECT_EQ(LocalData::getPropsPoints(reloaded[0]), "40");
    EXPECT_EQ(LocalData::getPropsPoints(reloaded[1]), "");  // at the top level

    // A copy of a known prop, so only the level is wrong at first. A missing step gives "0", which
    // differs from the empty answer at the top level and for an id containing a path.
    PropsInfo unknown = reloaded[0];
    unknown.level = "8";
    EXPECT_EQ(LocalData::getPropsPoints(unknown), "0");  // step missing from the table
    unknown.id = "../1001";
    EXPECT_EQ(LocalData::getPropsPoints(unknown), "");

    // Emptied first, so the list compared below can only come from initLocalData. No player record
    // was saved here, hence the default one.
    GameGlobal::getInstance()->m_propsList.clear();
    LocalData::initLocalData();
    EXPECT_EQ(GameGlobal::getInstance()->m_propsList, reloaded);
    EXPECT_EQ(GameGlobal::getInstance()->m_playerInfo, PlayerInfo());
}

TEST_F(SaveStoreTest, ProbabilityAndRocketTables) {
    const struct {
        const char* level;
        const char* prob;
    } probs[] = {{"1", "10"}, {"2", "20"}, {"11", "90"}, {"3", "0"},
                 {"0", "5"},  {"12", "5"}, {"abc", "5"}, {"", "5"}};
    // Levels 0 and 12, text and an empty string give "5", the same answer as a missing table.
    for (const auto& p : probs)
        EXPECT_EQ(LocalData::getHouseProbByLevel(p.level), p.prob);
    // The second argument selects between two results of one level: 4 for 1 and 6 for 0.
    EXPECT_EQ(LocalData::getRocketResult("1", 1), 4);
    EXPECT_EQ(LocalData::getRocketResult("1", 0), 6);
    EXPECT_EQ(LocalData::getRocketResult("2", 0), 0);

    // Without the tables: the fallbacks.
    engine::FileUtils::getInstance().setResourceRoot(m_dir);
    // The same call gave "10" a moment ago, so the tables are read from the current resource root
    // on each call and not remembered.
    EXPECT_EQ(LocalData::getHouseProbByLevel("1"), "5");
    EXPECT_EQ(LocalData::getRocketResult("1", 1), 2);
    EXPECT_EQ(LocalData::getRocketResult("1", 0), 3);
    EXPECT_TRUE(LocalData::getLocalPropsInfoList().empty());
}

TEST_F(SaveStoreTest, LocalTimeHelpers) {
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned; afterwards oldTz only
    // tells whether the variable was set.
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // The C library takes up a changed TZ only when tzset runs, and the dates below depend on UTC.
    tzset();
    const std::time_t moment = 1393837500;  // 2014-03-03 09:05:00 UTC
    EXPECT_EQ(LocalData::getYear(moment), 2014);
    EXPECT_EQ(LocalData::getMonth(moment), 3);
    EXPECT_EQ(LocalData::getDay(moment), 3);
    // Parts carry no leading zeros: 09:05:00 on 3 March 2014 would read 2014/3/3/9/5/0. Second 60
    // is allowed for a leap second.
    EXPECT_TRUE(std::regex_match(
        LocalData::getLocalTime(),
        std::regex(
            R"(20\d\d/([1-9]|1[0-2])/([1-9]|[12]\d|3[01])/(1?\d|2[0-3])/([1-5]?\d)/([1-5]?\d|60))")));
    EXPECT_EQ(std::to_string(LocalData::getYear()), LocalData::getLocalTime().substr(0, 4));
    // An empty TZ means UTC and not "unset", so a variable that was absent has to be removed
    // again.
    if (oldTz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
