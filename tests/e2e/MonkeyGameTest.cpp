// The monkey over the game itself, through the executable (hoofcharge --monkey SEED
// --events N, headless, against a closed port on 127.0.0.1): for each seed of the table,
// every screen reachable from the title page takes the events without a crash, a
// sanitizer report, a stuck screen or an end of the game, and the last line is the
// summary. Seeds that once found a fault join the table. By hand: HOOF_MONKEY_EVENTS=500000
// HOOF_MONKEY_SEEDS=4,5,6 for other seeds and longer runs.
//
// Besides: the same seed replays the same run exactly (the same summary and the same
// final dump), another seed makes another run, and a server other than 127.0.0.1 or a
// combination the monkey cannot keep is refused before anything runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Process.h"

namespace fs = std::filesystem;

namespace {

// The seeds: 1, 2 and 3 (each found the touch dispatcher's use-after-free in the daily
// tasks list within 100,000 events under ASan); HOOF_MONKEY_SEEDS replaces them.
std::vector<unsigned> seedTable() {
    std::vector<unsigned> seeds;
    if (const char* text = std::getenv("HOOF_MONKEY_SEEDS")) {
        std::stringstream list(text);
        for (std::string seed; std::getline(list, seed, ',');)
            seeds.push_back(static_cast<unsigned>(std::stoul(seed)));
    }
    if (seeds.empty()) seeds = {1, 2, 3};
    return seeds;
}

// Events per seed; HOOF_MONKEY_EVENTS changes it for longer runs by hand.
std::string eventsPerSeed() {
    const char* text = std::getenv("HOOF_MONKEY_EVENTS");
    return text ? text : "20000";
}

// A fresh folder for one run.
std::string freshDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("hoof-monkey-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string lastLine(const std::string& output) {
    std::string text = output;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

testsupport::ProcessResult monkey(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--data-dir", dir + "/data", "--server", "http://127.0.0.1:9"};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::runProgram(testsupport::binDir() + "/hoofcharge", all, dir);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MonkeyGameTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(MonkeyGameTest, EveryScreenTakesTheEventsOfTheSeed) {
    const std::string seed = std::to_string(GetParam());
    const std::string dir = freshDir("seed-" + seed);
    const auto result = monkey(dir, {"--monkey", seed, "--events", eventsPerSeed()});
    const std::string last = lastLine(result.output);
    EXPECT_EQ(result.exitCode, 0) << last;
    EXPECT_EQ(last.rfind("monkey: seed " + seed + ": " + eventsPerSeed() + " events, ", 0), 0u)
        << last;
    std::printf("%s\n", last.c_str());
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyGameTest, ::testing::ValuesIn(seedTable()));

TEST(MonkeyRunTest, TheSameSeedReplaysTheSameRunAndAnotherSeedAnother) {
    std::vector<std::string> summaries, dumps;
    for (const char* seed : {"8", "8", "9"}) {
        const std::string dir =
            freshDir(std::string("replay-") + seed + "-" + std::to_string(summaries.size()));
        const auto result =
            monkey(dir, {"--monkey", seed, "--events", "1500", "--dump", dir + "/end.json"});
        ASSERT_EQ(result.exitCode, 0) << lastLine(result.output);
        summaries.push_back(lastLine(result.output));
        dumps.push_back(fileText(dir + "/end.json"));
        ASSERT_NE(dumps.back().find("\"scene\""), std::string::npos);
        fs::remove_all(dir);
    }
    EXPECT_EQ(summaries[0], summaries[1]);
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_NE(dumps[0], dumps[2]);
}

TEST(MonkeyRunTest, OtherServersAndCombinationsItCannotKeepAreRefused) {
    const std::string dir = freshDir("refused");
    std::ofstream(dir + "/tcp.conf") << "tcpServerAddress = 10.0.0.1\n";
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--monkey", "1", "--server", "http://example.com:8787"},
         "--monkey talks to no server but 127.0.0.1: the game server is http://example.com:8787"},
        {{"--monkey", "1", "--config", dir + "/tcp.conf"}, "tcpServerAddress is 10.0.0.1"},
        {{"--headless", "--events", "5", "--frames", "1"}, "--events counts the events of"},
        {{"--monkey", "1", "--script", dir + "/x.script"}, "--monkey makes its own input"},
        {{"--monkey", "1", "--seed", "2"}, "--monkey SEED seeds the run"},
        {{"--monkey", "1", "--events", "0"}, "--events wants a positive integer"},
        {{"--monkey", "1", "--record", dir + "/r.script"}, "--record writes what the player"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", dir + "/data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = testsupport::runProgram(testsupport::binDir() + "/hoofcharge", args);
        EXPECT_EQ(result.exitCode, 2) << c.reason << "\n" << result.output;
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    }
    fs::remove_all(dir);
}

}  // namespace
