// A run seen from outside the executable: --level N starts a guest straight in the run,
// the script's game keys and swipes play it, and the dump carries the run's state (road
// objects, runner, HUD, spawner).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Plays short runs in the real executable and judges them by its exit code, its output and the
// JSON it dumps. A test hands play() a level and a script; play() writes the script to a file and
// goes through game(), which adds the common options. The dumps land in the test's own directory,
// where readJson() picks them up, and the tree walkers below pull out nodes by type. Exit code
// comes first, since a failed run may leave no dump to read.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests running at the same time out of one
        // another's directories.
        m_dir = fs::temp_directory_path() /
                ("hoofcharge-run-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers under the same name go first; an old
        // dump would otherwise pass for a new one.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    testsupport::ProcessResult game(std::vector<std::string> args) {
        // The fixed seed makes the spawner's choices repeat from run to run, which the exact
        // counts below rely on.
        args.insert(args.begin(),
                    {"--headless", "--seed", "7", "--data-dir", (m_dir / "data").string()});
        return testsupport::runProgram(testsupport::binDir() + "/hoofcharge", args, m_dir.string());
    }
    testsupport::ProcessResult play(int level, const std::string& script) {
        // The stream is a temporary, closed at the end of this statement, so the whole script is
        // on disk before the game opens it.
        std::ofstream(m_dir / "run.script") << script;
        return game(
            {"--level", std::to_string(level), "--script", (m_dir / "run.script").string()});
    }
    json readJson(const std::string& name) {
        std::ifstream in(m_dir / name);
        std::stringstream text;
        text << in.rdbuf();
        // Parsing throws on empty text, so a dump that was not written fails the test here.
        return json::parse(text.str());
    }

    fs::path m_dir;
};

// The states of the nodes of one type in a dumped tree.
void statesOf(const json& node, const std::string& type, std::vector<json>* found) {
    // A state is optional, so its presence is tested before it is read.
    if (node["type"] == type && node.contains("state")) found->push_back(node["state"]);
    for (const json& child : node["children"])
        statesOf(child, type, found);
}

// The nodes of one type in a dumped tree, whether or not they carry a state.
void nodesOf(const json& node, const std::string& type, std::vector<json>* found) {
    if (node["type"] == type) found->push_back(node);
    for (const json& child : node["children"])
        nodesOf(child, type, found);
}

// Expects exactly one such node. ASSERT_EQ cannot be used in a function that returns a value, so a
// miss is recorded and a null json goes back to the caller.
json onlyStateOf(const json& dump, const std::string& type) {
    std::vector<json> found;
    statesOf(dump["scene"], type, &found);
    EXPECT_EQ(found.size(), 1u) << type;
    return found.empty() ? json() : found[0];
}

}  // namespace

TEST_F(RunTest, LevelOptionStartsAGuestRunWhoseStateTheDumpCarries) {
    auto result = play(3,
                       "wait 4.5\nkey left\nwait 0.1\nswipe 200 450 100 450\nwait 0.1\n"
                       "dump run.json\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    json dump = readJson("run.json");
    EXPECT_EQ(dump["global"]["runLevel"], 3);
    EXPECT_EQ(dump["global"]["isOnline"], 0);
    EXPECT_EQ(dump["scene"]["tag"], 8);

    json runner = onlyStateOf(dump, "ClassPerson");
    EXPECT_EQ(runner["lane"], 0);  // a key and a swipe, one lane each
    // Checks the type, not the value, as the flags depend on what the runner has met. A missing
    // flag reads as null and fails too.
    for (const char* flag : {"charging", "dizzy", "skidding", "frozen", "held", "dead"})
        EXPECT_TRUE(runner[flag].is_boolean()) << flag;
    EXPECT_TRUE(runner["blood"].is_number_integer());

    json spawner = onlyStateOf(dump, "PigFactory");
    EXPECT_EQ(spawner["rowsDone"], 4);
    EXPECT_EQ(spawner["rowsTotal"], 34);  // level 3's rows

    json hud = onlyStateOf(dump, "GameInterface");
    EXPECT_EQ(hud["pause"], false);
    EXPECT_TRUE(hud["bones"].is_string());
    EXPECT_GT(hud["impactRefill"].get<double>(), 4.0);

    std::vector<json> pigs;
    statesOf(dump["scene"], "ClassPig", &pigs);
    // Without a pig the loop below would pass having checked nothing.
    ASSERT_FALSE(pigs.empty());
    for (const json& pig : pigs) {
        EXPECT_EQ(pig["class"], "ClassPig");
        EXPECT_GE(pig["lane"].get<int>(), 0);
        EXPECT_LE(pig["lane"].get<int>(), 4);
        EXPECT_TRUE(pig["state"].is_string());
    }
}

TEST_F(RunTest, PauseKeyPausesTheRunAndASecondPressGoesOn) {
    // The planned row puts pigs in lanes 1 and 3, so both dumps have some to look at.
    auto result = play(2,
                       "row pigs 1 3\nwait 1.5\nkey pause\nwait 1\ndump paused.json\n"
                       "key pause\nwait 0.5\ndump resumed.json\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    struct Case {
        const char* dump;
        bool paused;
    } cases[] = {{"paused.json", true}, {"resumed.json", false}};
    for (const Case& c : cases) {
        json dump = readJson(c.dump);
        EXPECT_EQ(onlyStateOf(dump, "GameInterface")["pause"], c.paused) << c.dump;
        std::vector<json> boxes;
        nodesOf(dump["scene"], "MsgBox", &boxes);
        EXPECT_EQ(boxes.size(), c.paused ? 1u : 0u) << c.dump << ": the pause box";
        std::vector<json> pigs;
        statesOf(dump["scene"], "ClassPig", &pigs);
        EXPECT_FALSE(pigs.empty()) << c.dump;
        // Compares two truths: in the first dump all pigs must be paused, in the second none may
        // be.
        for (const json& pig : pigs)
            EXPECT_EQ(pig["state"] == "paused", c.paused) << c.dump;
    }
}

TEST_F(RunTest, BadLevelIsRefusedNamingTheOption) {
    // 0 and 26 lie just outside the levels, whose last is 25, and "two" is no number. One frame
    // keeps the run short should a level be accepted.
    for (const char* level : {"0", "26", "two"}) {
        auto result = game({"--level", level, "--frames", "1"});
        EXPECT_EQ(result.exitCode, 2) << level;
        EXPECT_NE(result.output.find("--level"), std::string::npos) << result.output;
    }
}
