// Closing the window and SIGTERM / SIGINT run the running screen's own quit path without
// asking: on the first screen (the screen base's quit path) a guest's progress is saved
// before the game ends, in a window and headless. A run that simply ends saves nothing,
// so the save files tell which path ran.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Process.h"

namespace fs = std::filesystem;

namespace {

class QuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("hoofcharge-quit-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "close.script") << "wait 0.3\nclose\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The guest's saved records (level, bones, score) in a data directory.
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

    fs::path m_dir;
};

}  // namespace

TEST_F(QuitTest, ClosingTheWindowSavesTheGuestsProgress) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int records;
    } cases[] = {
        {"window close", {"--script", (m_dir / "close.script").string()}, 3},
        {"headless close", {"--headless", "--script", (m_dir / "close.script").string()}, 3},
        {"frames run out", {"--headless", "--frames", "30"}, 0},
    };
    for (const Case& c : cases) {
        fs::path data = m_dir / c.name;
        std::vector<std::string> args = {"--data-dir", data.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = testsupport::runProgram(testsupport::binDir() + "/hoofcharge", args);
        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
        EXPECT_EQ(savedRecords(data), c.records) << c.name;
    }
}

// The quit path writes the guest's records under a name that holds the device id; even
// with --verbose no log line carries the id, a stored value or the file's path.
TEST_F(QuitTest, NoLogLineCarriesTheDeviceIdOrAStoredValue) {
    fs::path data = m_dir / "data";
    auto result = testsupport::runProgram(testsupport::binDir() + "/hoofcharge",
                                          {"--headless", "--verbose", "--data-dir", data.string(),
                                           "--script", (m_dir / "close.script").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("debug: "), std::string::npos) << "--verbose shows debug lines";
    std::string deviceId = readText(data / "device-id");
    ASSERT_FALSE(deviceId.empty());
    EXPECT_EQ(result.output.find(deviceId), std::string::npos) << result.output;
    ASSERT_EQ(savedRecords(data), 3);
    for (const auto& entry : fs::directory_iterator(data / "sdcard")) {
        std::string stored = readText(entry.path());
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(result.output.find(stored), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find(entry.path().filename().string()), std::string::npos);
    }

    // Without --verbose a start and a quit say nothing at all.
    auto quiet = testsupport::runProgram(
        testsupport::binDir() + "/hoofcharge",
        {"--headless", "--data-dir", data.string(), "--script", (m_dir / "close.script").string()});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "");
}

TEST_F(QuitTest, TerminationSignalsRunTheQuitPathAndSaySo) {
    struct Case {
        const char* name;
        int signal;
        std::vector<std::string> args;
    } cases[] = {
        {"window SIGTERM", SIGTERM, {}},
        {"window SIGINT", SIGINT, {}},
        {"headless SIGTERM", SIGTERM, {"--headless", "--frames", "100000000"}},
    };
    for (const Case& c : cases) {
        fs::path data = m_dir / c.name;
        std::vector<std::string> args = {"--data-dir", data.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto game = testsupport::startProgram(testsupport::binDir() + "/hoofcharge", args,
                                              (m_dir / (std::string(c.name) + ".log")).string());
        ASSERT_GT(game.pid, 0);
        // Let it start (a signal before the first screen waits for it anyway).
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(game.pid, c.signal);
        int status = testsupport::awaitProgram(game, 60);
        EXPECT_EQ(status, 128 + c.signal) << c.name << ": " << readText(game.outputFile);
        EXPECT_EQ(savedRecords(data), 3) << c.name;
    }
}
