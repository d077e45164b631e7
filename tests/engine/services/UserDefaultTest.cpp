/*
 * Checks that UserDefault keeps bools and strings in settings.json under the writable path and
 * that settings stay usable through failed writes, damage and foreign entries. The fixture points
 * FileUtils at a temporary directory and reloads the shared store, so a test starts with nothing
 * set. Tests read the file directly through onDisk, or call reload and ask the store again, to
 * tell what was saved from what is merely in memory.
 */
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ServicesTestUtil.h"
#include "engine/FileUtils.h"
#include "engine/Json.h"

using engine::FileUtils;
using engine::Json;
using engine::UserDefault;
using servicestest::readFile;
using servicestest::TempDir;
using servicestest::writeFile;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { useDirectory(dir.path()); }
    void TearDown() override {
        FileUtils::setWriteInterruptHookForTesting(nullptr);
        FileUtils::getInstance().reset();
    }
    void useDirectory(const std::string& path) {
        // The path goes first, as reload should read from the new directory. The reload drops
        // values the singleton kept from an earlier test.
        FileUtils::getInstance().setWritablePath(path);
        store.reload();
    }
    std::string settingsPath() const { return dir.path() + "settings.json"; }
    // What a fresh process would read from the file on disk.
    Json onDisk() const {
        // A missing file reads as empty text, which does not parse, so the expectation fails and a
        // null Json is returned.
        std::optional<Json> parsed = Json::parse(readFile(settingsPath()));
        EXPECT_TRUE(parsed.has_value()) << readFile(settingsPath());
        return parsed.value_or(Json());
    }

    TempDir dir;
    UserDefault& store = UserDefault::getInstance();
};

TEST_F(UserDefaultTest, UnsetKeysReadAsDefaults) {
    EXPECT_FALSE(store.getBoolForKey("Flag"));
    EXPECT_TRUE(store.getBoolForKey("Flag", true));
    EXPECT_EQ(store.getStringForKey("Name"), "");
    EXPECT_EQ(store.getStringForKey("Name", "x"), "x");
    EXPECT_FALSE(store.hasKey("Flag"));
    EXPECT_FALSE(std::filesystem::exists(settingsPath())) << "reading writes nothing";
}

TEST_F(UserDefaultTest, EverySetIsOnDiskAtOnceAndSurvivesAReload) {
    const std::string binary("\xff\xfe\x00raw", 6);  // not UTF-8: kept byte for byte
    store.setBoolForKey("On", true);
    // No reload or save call comes in between: the setter itself writes the file.
    EXPECT_TRUE(onDisk().get("On").asBool());
    store.setBoolForKey("Off", false);
    store.setStringForKey("Name", "猪 & \"quotes\"");
    EXPECT_EQ(onDisk().getString("Name"), "猪 & \"quotes\"");
    store.setStringForKey("Raw", binary);
    store.setStringForKey("Empty", "");

    store.reload();
    EXPECT_TRUE(store.getBoolForKey("On"));
    EXPECT_FALSE(store.getBoolForKey("Off", true));
    EXPECT_EQ(store.getStringForKey("Name"), "猪 & \"quotes\"");
    EXPECT_EQ(store.getStringForKey("Raw"), binary);
    EXPECT_TRUE(store.hasKey("Empty"));
    // An empty string is a stored value, so the default is not used.
    EXPECT_EQ(store.getStringForKey("Empty", "default"), "");
}

TEST_F(UserDefaultTest, AValueOfTheOtherTypeReadsAsTheDefault) {
    store.setStringForKey("Key", "true");
    EXPECT_FALSE(store.getBoolForKey("Key"));
    // A key holds one value: setting the bool replaces the string.
    store.setBoolForKey("Key", true);
    EXPECT_EQ(store.getStringForKey("Key", "d"), "d");
    EXPECT_TRUE(store.getBoolForKey("Key"));
}

TEST_F(UserDefaultTest, EntriesListBoolsAndStringsSortedByKey) {
    store.setStringForKey("b", "text");
    store.setBoolForKey("a", true);
    store.setBoolForKey("c", false);
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Set as b, a, c but listed as a, b, c, with bools spelled out as text.
    EXPECT_EQ(store.entries(), (Entries{{"a", "true"}, {"b", "text"}, {"c", "false"}}));
}

TEST_F(UserDefaultTest, InterruptedWriteLeavesThePreviousFileReadable) {
    using Stage = FileUtils::WriteStage;
    static Stage s_stopAt;
    store.setStringForKey("Level", "1");
    for (Stage stage :
         {Stage::TempOpened, Stage::HalfWritten, Stage::Synced, Stage::BeforeRename}) {
        SCOPED_TRACE(static_cast<int>(stage));
        s_stopAt = stage;
        FileUtils::setWriteInterruptHookForTesting([](Stage now) { return now == s_stopAt; });
        servicestest::LogCapture log;
        // The failed save shows up in the log, which is why the capture starts before this call.
        store.setStringForKey("Level", "2");
        FileUtils::setWriteInterruptHookForTesting(nullptr);
        EXPECT_GE(log.countContaining("settings not saved"), 1u);

        // The next start of the game finds the previous settings, not a broken file.
        store.reload();
        EXPECT_EQ(store.getStringForKey("Level"), "1");
        // A file that could not be parsed would have been moved to this name, so its absence shows
        // that settings.json was still whole.
        EXPECT_FALSE(std::filesystem::exists(settingsPath() + ".bad"));
    }
    store.setStringForKey("Level", "3");
    store.reload();
    EXPECT_EQ(store.getStringForKey("Level"), "3");
}

TEST_F(UserDefaultTest, DamagedFileIsMovedAsideNotLost) {
    // Valid JSON is not enough: an array or a bare string is also treated as damage, and so is an
    // empty file.
    const std::string cases[] = {"{\"On\": tru", "[1, 2]", "", "\"just text\""};
    // Picks the expected name: round 0 looks for settings.json.bad, round 1 for
    // settings.json.bad.2, and the last, round 3, for settings.json.bad.4.
    int round = 0;
    for (const std::string& damaged : cases) {
        SCOPED_TRACE(damaged);
        writeFile(settingsPath(), damaged);
        servicestest::LogCapture log;
        store.reload();
        EXPECT_EQ(log.countContaining("damaged"), 2u)
            << "one line for the damage, one for the move";
        EXPECT_FALSE(store.hasKey("On"));
        EXPECT_FALSE(std::filesystem::exists(settingsPath()));
        // Each damaged file keeps a name of its own: .bad, .bad.2, .bad.3 ...
        std::string aside =
            settingsPath() + ".bad" + (round == 0 ? "" : "." + std::to_string(round + 1));
        EXPECT_EQ(readFile(aside), damaged);
        ++round;
    }
    store.setBoolForKey("On", true);
    EXPECT_TRUE(onDisk().get("On").asBool());
}

TEST_F(UserDefaultTest, EntriesOfOtherTypesInTheFileSurviveARewrite) {
    writeFile(settingsPath(), "{\"count\": 5, \"list\": [1], \"Name\": \"x\"}");
    store.reload();
    // This one set rewrites the file, so the entries that are neither bool nor string must be
    // carried over.
    store.setBoolForKey("On", true);
    Json disk = onDisk();
    EXPECT_EQ(disk.getInt("count"), 5);
    EXPECT_EQ(disk.get("list").size(), 1u);
    EXPECT_EQ(disk.getString("Name"), "x");
    // Name and On make two; count and list stay in the file but are left out.
    EXPECT_EQ(store.entries().size(), 2u) << "only bools and strings are listed";
}

TEST_F(UserDefaultTest, FollowsAChangeOfTheWritablePath) {
    store.setStringForKey("Where", "first");
    TempDir other;
    FileUtils::getInstance().setWritablePath(other.path());
    // No reload is called after the path changes; the store has to notice the new directory by
    // itself.
    EXPECT_EQ(store.getStringForKey("Where"), "") << "a new directory starts empty";
    store.setStringForKey("Where", "second");
    EXPECT_TRUE(std::filesystem::exists(other.path() + "settings.json"));
    FileUtils::getInstance().setWritablePath(dir.path());
    // Going back finds the first file untouched, so the second value was written to the other
    // directory alone.
    EXPECT_EQ(store.getStringForKey("Where"), "first");
}

}  // namespace
