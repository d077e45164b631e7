// Closing the window and SIGTERM / SIGINT run the running screen's own quit path without
// asking. Each case starts from a guest's progress on disk (level 1 won on the short
// levels, which writes the player's record but no prop levels) and tells the paths apart
// by the save files: the chapter map's quit path writes the guest's record and prop
// levels, the title page's saves nothing, and a run in progress is left as it is. The
// progress is what the next guest start reads back in every case.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "Process.h"
#include "ShortLevels.h"

namespace fs = std::filesystem;

namespace {

// The title page's buttons come after its intro; its start button starts a guest on the
// chapter map.
constexpr const char* kGuestStart =
    "wait 2.1\npress picture FirstPage/StartGameBtnBg1.png\nwait 0.5\n";

class QuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("hoofcharge-quit-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        e2etest::makeShortLevelAssets(m_dir / "assets");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The options of every start: short levels, a data directory, no server answering.
    std::vector<std::string> gameArgs(const fs::path& data, bool headless) const {
        std::vector<std::string> args = {"--seed",     "3",
                                         "--data-dir", data.string(),
                                         "--assets",   (m_dir / "assets").string(),
                                         "--server",   "http://127.0.0.1:9"};
        if (headless) args.push_back("--headless");
        return args;
    }

    // Runs the game on `script` (and `extra` options) to its end.
    testsupport::ProcessResult game(const fs::path& data, const std::string& script,
                                    std::vector<std::string> extra = {}, bool headless = true) {
        const fs::path file = m_dir / "run.script";
        std::ofstream(file) << script;
        std::vector<std::string> args = gameArgs(data, headless);
        args.insert(args.end(), {"--script", file.string()});
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::runProgram(testsupport::binDir() + "/hoofcharge", args);
    }

    // A guest who has won level 1: the record says level 2, no prop level is stored yet.
    void seedProgress(const fs::path& data) {
        ASSERT_EQ(game(data, "setting IsGuide1 true\nquit\n").exitCode, 0);
        // The panel stands 3 s after the third row; its left button confirms.
        auto won =
            game(data, "wait 8\npress picture MsgBox/Sure1.png\nwait 1\nquit\n", {"--level", "1"});
        ASSERT_EQ(won.exitCode, 0) << won.output;
        ASSERT_EQ(guestPlayer(data)["curpoints"], "2") << "level 1 was not won";
    }

    // The player record the next guest start reads from the save files.
    nlohmann::json guestPlayer(const fs::path& data) {
        const fs::path dump = m_dir / "player.json";
        fs::remove(dump);
        auto start = game(data, std::string(kGuestStart) + "dump " + dump.string() + "\nquit\n");
        EXPECT_EQ(start.exitCode, 0) << start.output;
        std::ifstream in(dump);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false)["global"]["player"];
    }

    // The guest's save files (player record and prop levels) in a data directory.
    static int savedRecords(const fs::path& data) {
        int count = 0;
        if (fs::is_directory(data / "sdcard"))
            for (const auto& entry : fs::directory_iterator(data / "sdcard"))
                count += entry.path().extension() == ".jar";
        return count;
    }

    static std::string readText(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool waitForFile(const fs::path& path, double seconds) {
        for (int waited = 0; waited < seconds * 20; ++waited) {
            if (fs::exists(path)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    fs::path m_dir;
};

}  // namespace

TEST_F(QuitTest, ClosingTheWindowRunsTheScreensQuitPath) {
    const std::string onMap = std::string(kGuestStart);
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> extra;
        bool headless;
        bool saves;  // the quit path wrote the guest's save
    } cases[] = {
        {"chapter map, window", onMap + "close\n", {}, false, true},
        {"chapter map, headless", onMap + "close\n", {}, true, true},
        {"chapter map, quit at once", onMap + "quit\n", {}, true, false},
        {"title page", "wait 2.1\nclose\n", {}, true, false},
        {"run", "wait 1\nclose\n", {"--level", "1"}, true, false},
    };
    for (const Case& c : cases) {
        const fs::path data = m_dir / c.name;
        seedProgress(data);
        const nlohmann::json player = guestPlayer(data);
        const int before = savedRecords(data);
        auto result = game(data, c.script, c.extra, c.headless);
        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
        if (c.saves)
            EXPECT_GT(savedRecords(data), before) << c.name;
        else
            EXPECT_EQ(savedRecords(data), before) << c.name;
        EXPECT_EQ(guestPlayer(data), player) << c.name;
    }
}

TEST_F(QuitTest, TerminationSignalsRunTheChapterMapsQuitPathAndSaySo) {
    struct Case {
        const char* name;
        int signal;
        bool headless;
    } cases[] = {
        {"window SIGTERM", SIGTERM, false},
        {"window SIGINT", SIGINT, false},
        {"headless SIGTERM", SIGTERM, true},
    };
    for (const Case& c : cases) {
        const fs::path data = m_dir / c.name;
        seedProgress(data);
        const nlohmann::json player = guestPlayer(data);
        const int before = savedRecords(data);
        // On the chapter map, then waiting far longer than the test does.
        const fs::path ready = m_dir / (std::string(c.name) + ".json");
        const fs::path script = m_dir / (std::string(c.name) + ".script");
        std::ofstream(script) << kGuestStart << "dump \"" << ready.string() << "\"\nwait 100000\n";
        std::vector<std::string> args = gameArgs(data, c.headless);
        args.insert(args.end(), {"--script", script.string()});
        auto running = testsupport::startProgram(testsupport::binDir() + "/hoofcharge", args,
                                                 (m_dir / (std::string(c.name) + ".log")).string());
        ASSERT_GT(running.pid, 0);
        EXPECT_TRUE(waitForFile(ready, 60)) << c.name << ": the chapter map was not reached";
        kill(running.pid, c.signal);
        int status = testsupport::awaitProgram(running, 60);
        EXPECT_EQ(status, 128 + c.signal) << c.name << ": " << readText(running.outputFile);
        EXPECT_GT(savedRecords(data), before) << c.name;
        EXPECT_EQ(guestPlayer(data), player) << c.name;
    }
}

// The quit path writes the guest's records under names made from the device id; even
// with --verbose no log line carries the id, a stored value or a save file's name, and
// without it a start through the title page, the chapter map and a short run of level 1
// prints nothing at all.
TEST_F(QuitTest, NoLogLineCarriesTheDeviceIdOrAStoredValue) {
    const std::string onMap = std::string(kGuestStart);
    // From the chapter map: chapter 1, level 1, start (twice: select, then go), then the
    // run for three seconds (the guide was seen when the progress was seeded).
    const std::string run = onMap +
                            "press type ControlButton tag 1000\nwait 0.5\n"
                            "press type ControlButton tag 100\nwait 0.3\n"
                            "press type ControlButton tag 100\nwait 3\n";
    struct Case {
        const char* name;
        std::string script;
    } cases[] = {
        {"chapter map", onMap + "close\n"},
        {"run", run + "dump \"" + (m_dir / "run.json").string() + "\"\nclose\n"},
    };
    for (const Case& c : cases) {
        const fs::path data = m_dir / c.name;
        seedProgress(data);
        auto verbose = game(data, c.script, {"--verbose"});
        ASSERT_EQ(verbose.exitCode, 0) << c.name << ": " << verbose.output;
        EXPECT_NE(verbose.output.find("debug: "), std::string::npos)
            << "--verbose shows debug lines";
        std::string deviceId = readText(data / "device-id");
        ASSERT_FALSE(deviceId.empty());
        EXPECT_EQ(verbose.output.find(deviceId), std::string::npos) << verbose.output;
        ASSERT_GT(savedRecords(data), 3) << c.name;
        for (const auto& entry : fs::directory_iterator(data / "sdcard")) {
            std::string stored = readText(entry.path());
            if (stored.size() < 4) continue;  // a one-letter mark is no secret to look for
            EXPECT_EQ(verbose.output.find(stored), std::string::npos) << verbose.output;
            EXPECT_EQ(verbose.output.find(entry.path().filename().string()), std::string::npos);
        }

        auto quiet = game(data, c.script);
        ASSERT_EQ(quiet.exitCode, 0) << c.name << ": " << quiet.output;
        EXPECT_EQ(quiet.output, "") << c.name;
    }
    // The short run was on: the run scene with level 1.
    std::ifstream in(m_dir / "run.json");
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json dump = nlohmann::json::parse(text.str(), nullptr, false);
    EXPECT_EQ(dump["scene"]["tag"], 8);
    EXPECT_EQ(dump["global"]["runLevel"], 1);
}

// A back key while the chapter map's quit question stands asks again, and the second box
// is refused; the game knows it and goes on, so the refusal is said only with --verbose,
// as a debug line, and the one question stands.
TEST_F(QuitTest, ASecondQuitQuestionIsRefusedQuietly) {
    const std::string refused =
        "MsgBox: a message box is already shown; \"确定退出游戏吗？\" refused";
    for (bool verbose : {false, true}) {
        const fs::path data = m_dir / (verbose ? "verbose" : "quiet");
        const fs::path dump = m_dir / "boxes.json";
        auto result =
            game(data,
                 std::string(kGuestStart) + "back\nwait 0.5\nback\nwait 0.5\ndump \"" +
                     dump.string() + "\"\nquit\n",
                 verbose ? std::vector<std::string>{"--verbose"} : std::vector<std::string>{});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        if (verbose)
            EXPECT_NE(result.output.find("hoofcharge: debug: " + refused), std::string::npos)
                << result.output;
        else
            EXPECT_EQ(result.output.find(refused), std::string::npos) << result.output;
        const std::string text = readText(dump);
        std::size_t boxes = 0;
        for (std::size_t at = text.find("\"MsgBox\""); at != std::string::npos;
             at = text.find("\"MsgBox\"", at + 1))
            ++boxes;
        EXPECT_EQ(boxes, 1u) << "one question stands";
    }
}
