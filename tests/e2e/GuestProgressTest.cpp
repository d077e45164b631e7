// A guest's progress across runs of the executable: a level won and confirmed in one run
// is where the next run starts (level, bones, score and the level's stars), read from the
// save files on disk; a run that only visits the chapter map and quits leaves them as
// they were. The levels are the short ones of tests/data/levelend (three rows each).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Process.h"
#include "ShortLevels.h"
#include "persistence/LocalData.h"

namespace fs = std::filesystem;
using testsupport::runProgram;

namespace {

// The title page's buttons come after its intro; its start button starts a guest.
constexpr const char* kGuestStart =
    "wait 2.1\npress picture FirstPage/StartGameBtnBg1.png\nwait 0.5\n";

class GuestProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("hoofcharge-guest-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        e2etest::makeShortLevelAssets(m_dir / "assets");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A headless run on the short levels with `script`; nothing answers on the server port.
    testsupport::ProcessResult game(const std::string& script, std::vector<std::string> args = {}) {
        const fs::path file = m_dir / "run.script";
        std::ofstream(file) << script;
        args.insert(args.begin(),
                    {"--headless", "--seed", "3", "--data-dir", (m_dir / "data").string(),
                     "--assets", (m_dir / "assets").string(), "--server", "http://127.0.0.1:9",
                     "--script", file.string()});
        return runProgram(testsupport::binDir() + "/hoofcharge", args, m_dir.string());
    }

    nlohmann::json dump(const char* name) const {
        std::ifstream in(m_dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str());
    }

    // The save files of the player record (level, bones, score) in the data directory.
    std::vector<fs::path> recordFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_dir / "data/sdcard")) {
            const std::string name = entry.path().filename().string();
            for (const char* key :
                 {LocalData::kCurpointsKey, LocalData::kGoldKey, LocalData::kScoreKey})
                if (name.rfind(key, 0) == 0) files.push_back(entry.path());
        }
        return files;
    }
    // The first node of that type in a dumped tree (null when there is none).
    static nlohmann::json findNode(const nlohmann::json& node, const std::string& type) {
        if (node["type"] == type) return node;
        for (const auto& child : node["children"])
            if (nlohmann::json found = findNode(child, type); !found.is_null()) return found;
        return nullptr;
    }
    static bool hasNode(const nlohmann::json& node, const std::string& type) {
        return !findNode(node, type).is_null();
    }

    fs::path m_dir;
};

}  // namespace

TEST_F(GuestProgressTest, AWonLevelIsWhereTheNextRunStarts) {
    // The first-run guide of level 1 counts as seen.
    ASSERT_EQ(game("setting IsGuide1 true\nquit\n").exitCode, 0);

    // Level 1, won: the panel stands 3 s after the third row; confirm (its left button).
    auto won = game(
        "wait 8\ndump panel.json\npress picture MsgBox/Sure1.png\nwait 1\ndump map.json\nquit\n",
        {"--level", "1"});
    ASSERT_EQ(won.exitCode, 0) << won.output;
    const nlohmann::json panel = dump("panel.json");
    ASSERT_TRUE(hasNode(panel["scene"], "GameOver")) << "the level was not won";
    const int bones = panel["global"]["runBones"];
    const int stars = bones < 1 ? 1 : bones < 2 ? 2 : 3;  // three rows: 60 % is 1, 80 % is 2
    const nlohmann::json state = findNode(panel["scene"], "GameOver")["state"];
    EXPECT_EQ(state["stars"], stars);
    EXPECT_EQ(state["score"], bones * 10 + 100);
    EXPECT_EQ(state["won"], true);
    const nlohmann::json map = dump("map.json");
    EXPECT_EQ(map["scene"]["tag"], 3);
    EXPECT_EQ(findNode(map["scene"], "ChoiceSmallPoints")["state"]["chapter"], 1);
    EXPECT_EQ(map["global"]["player"]["curpoints"], "2");

    // The next start, as a guest from the title page, reads it back from the save files.
    auto next = game(std::string(kGuestStart) + "dump start.json\nquit\n");
    ASSERT_EQ(next.exitCode, 0) << next.output;
    const nlohmann::json start = dump("start.json");
    EXPECT_EQ(start["scene"]["tag"], 3);
    const nlohmann::json player = start["global"]["player"];
    EXPECT_EQ(player["curpoints"], "2");
    EXPECT_EQ(player["gold"], std::to_string(300 + bones));
    EXPECT_EQ(player["score"], std::to_string(bones * 10 + 100));
    EXPECT_EQ(start["settings"]["StarNum_SmallPoints.1"], std::to_string(stars));
    EXPECT_FALSE(fs::is_empty(m_dir / "data/sdcard"));

    // A visit that quits from the chapter map writes back what it read: the record's files
    // are written anew (dated long ago before the visit); the progress stays.
    const std::vector<fs::path> record = recordFiles();
    ASSERT_EQ(record.size(), 3u) << "level, bones and score";
    const fs::file_time_type longAgo =
        fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (const fs::path& file : record)
        fs::last_write_time(file, longAgo);
    auto quit = game(std::string(kGuestStart) +
                     "back\nwait 0.5\npress picture MsgBox/Sure1.png\nwait 0.2\ndump after.json\n");
    ASSERT_EQ(quit.exitCode, 0) << quit.output;
    EXPECT_FALSE(fs::exists(m_dir / "after.json")) << "the confirmed quit ended the game";
    for (const fs::path& file : recordFiles())
        EXPECT_GT(fs::last_write_time(file), longAgo) << file << " was not saved";
    auto last = game(std::string(kGuestStart) + "dump last.json\nquit\n");
    ASSERT_EQ(last.exitCode, 0) << last.output;
    EXPECT_EQ(dump("last.json")["global"]["player"], player);
}
