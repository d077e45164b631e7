// One game per data directory: a second start on a directory in use is refused with a
// message and status 3; the directory is taken over once its holder is gone, also after
// kill -9.

#include "frontend/DataDirLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Process.h"

namespace fs = std::filesystem;
using frontend::DataDirLock;

namespace {

// Gives each test a directory named by process id and test name, so that tests running at the same
// time cannot meet on one lock.
class DataDirLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("hoofcharge-lock-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string data() const { return (m_dir / "data").string(); }

    // Runs a game on the shared data directory with m_dir as its working directory, which is why a
    // relative dump name such as "second.json" is looked for in m_dir.
    testsupport::ProcessResult game(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--headless", "--data-dir", data(), "--server",
                                         "http://127.0.0.1:9"};
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::runProgram(testsupport::binDir() + "/hoofcharge", args, m_dir.string());
    }

    // Waits until the lock file names `pid` as its holder.
    bool awaitHolder(pid_t pid, double seconds) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            // The file is opened afresh each round, since the game may not have created it yet.
            // The whole text must equal the id and a newline, so a missing or half-written file
            // just means another round.
            std::ifstream in(m_dir / "data" / DataDirLock::kFileName);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str() == std::to_string(pid) + "\n") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    fs::path m_dir;
};

}  // namespace

// Both locks live in this one process, so the test also requires that a second holder is refused
// within a process, and the message must then name this process's own id.
TEST_F(DataDirLockTest, ALockIsHeldUntilReleasedAndNamesItsHolder) {
    DataDirLock first;
    DataDirLock second;
    std::string message;
    ASSERT_EQ(first.acquire(data(), &message), DataDirLock::Outcome::Taken) << message;
    EXPECT_EQ(second.acquire(data(), &message), DataDirLock::Outcome::Held);
    EXPECT_EQ(message, "a game is already running with the data directory " + data() +
                           " (process " + std::to_string(::getpid()) +
                           "); close that game first, or give this one another --data-dir");
    first.release();
    EXPECT_EQ(second.acquire(data(), &message), DataDirLock::Outcome::Taken) << message;
    // The roles are now swapped: the lock that let go is refused while the other one holds the
    // directory.
    EXPECT_EQ(first.acquire(data(), &message), DataDirLock::Outcome::Held);

    DataDirLock nowhere;
    // SetUp creates only "data", so this directory does not exist. The outcome must differ from
    // Held, because no other game is in the way.
    EXPECT_EQ(nowhere.acquire((m_dir / "missing").string(), &message),
              DataDirLock::Outcome::Unlocked);
    EXPECT_NE(message.find("cannot be locked"), std::string::npos) << message;
}

TEST_F(DataDirLockTest, ASecondGameIsRefusedAndTheDirectoryIsTakenOverAfterKill9) {
    // The huge frame count keeps this game running until the test kills it.
    auto first = testsupport::startProgram(testsupport::binDir() + "/hoofcharge",
                                           {"--headless", "--data-dir", data(), "--server",
                                            "http://127.0.0.1:9", "--frames", "100000000"},
                                           (m_dir / "first.log").string());
    ASSERT_GT(first.pid, 0);
    // Without this wait the second game could reach the directory first and the refusal would not
    // be tested.
    ASSERT_TRUE(awaitHolder(first.pid, 30)) << "the first game never took the directory";

    auto second = game({"--frames", "1", "--dump", "second.json"});
    EXPECT_EQ(second.exitCode, 3) << second.output;
    // The whole output is compared, so a refused game may print nothing besides this one line.
    EXPECT_EQ(second.output,
              "hoofcharge: error: a game is already running with the data "
              "directory " +
                  data() + " (process " + std::to_string(first.pid) +
                  "); close that game first, or give this one another "
                  "--data-dir\n");
    // No dump shows that the refused game stopped before doing what its arguments asked.
    EXPECT_FALSE(fs::exists(m_dir / "second.json"));

    // SIGKILL cannot be caught, so the holder gets no chance to release the lock or tidy its file.
    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    // Returns once the killed process has ended and been reaped; the third game therefore does not
    // race with a holder that is still dying.
    ASSERT_EQ(::waitpid(first.pid, nullptr, 0), first.pid);
    auto third = game({"--frames", "1", "--dump", "third.json"});
    EXPECT_EQ(third.exitCode, 0) << third.output;
    EXPECT_TRUE(fs::exists(m_dir / "third.json"));
}

// Games on directories of their own run side by side, as the tests and soaks run them.
TEST_F(DataDirLockTest, GamesOnTheirOwnDirectoriesRunSideBySide) {
    // All three games are started before the first one is awaited, so that their runs can overlap.
    std::vector<testsupport::RunningProgram> games;
    for (int i = 0; i < 3; ++i) {
        const fs::path dir = m_dir / ("own" + std::to_string(i));
        fs::create_directories(dir);
        // The dump path is absolute here because startProgram is given no working directory.
        games.push_back(testsupport::startProgram(
            testsupport::binDir() + "/hoofcharge",
            {"--headless", "--data-dir", dir.string(), "--server", "http://127.0.0.1:9", "--frames",
             "120", "--dump", (dir / "end.json").string()},
            (dir / "log").string()));
    }
    for (int i = 0; i < 3; ++i) {
        // A game refused by another's lock would end with status 3 and fail here; the dump then
        // shows that each one ran through to its end.
        EXPECT_EQ(testsupport::awaitProgram(games[i], 120), 0) << "game " << i;
        EXPECT_TRUE(fs::exists(m_dir / ("own" + std::to_string(i)) / "end.json")) << i;
    }
}
