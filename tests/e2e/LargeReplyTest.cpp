// A server that answers without end (here: a leaderboard reply streamed as fast as the
// game reads it) costs the game no more memory than a real one: the reply is cut off at
// the HTTP client's cap and takes the channel's failure path, which falls back to the
// stored leaderboard on the chapter map and says "链接失败， 请检查网络" on the login screen.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "EndlessHttpServer.h"
#include "Process.h"
#include "ScriptedHttpServer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The title page's guest start, then the chapter map's leaderboard request answered.
constexpr const char* kGuestToMap = "wait 2.1\ntap 240 225\nreplies 20\nwait 0.5\nreplies 20\n";
// Switch account, the phone number and a password, then log in.
constexpr const char* kLogIn =
    "wait 2.1\ntap 240 112\nwait 0.5\ntap 318 501\ntext 13912340001\ntap 318 425\n"
    "text secret1\ntap 135 234\nreplies 20\nwait 0.5\n";

// NOLINTNEXTLINE(bugprone-exception-escape): the check walks into nlohmann::json's noexcept move
struct GameRun {
    int exitCode = -1;
    long peakKiB = 0;  // the game's peak resident memory
    std::string output;
    json dump;
};

class LargeReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("hoofcharge-large-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The game headless on `script` against `server`, in a data directory of its own,
    // then a dump; its peak memory from the kernel's account of it.
    GameRun game(const std::string& name, const std::string& server, const std::string& script) {
        const fs::path data = m_dir / (name + "-data");
        const std::string scriptFile = (m_dir / (name + ".script")).string();
        const std::string dumpFile = (m_dir / (name + ".json")).string();
        const std::string log = (m_dir / (name + ".log")).string();
        std::ofstream(scriptFile) << script << "dump " << dumpFile << "\n";
        auto running =
            testsupport::startProgram(testsupport::binDir() + "/hoofcharge",
                                      {"--headless", "--seed", "7", "--server", server,
                                       "--data-dir", data.string(), "--script", scriptFile},
                                      log);
        GameRun run;
        int status = 0;
        rusage usage{};
        if (::wait4(running.pid, &status, 0, &usage) == running.pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        run.peakKiB = usage.ru_maxrss;
        std::ifstream out(log);
        std::stringstream text;
        text << out.rdbuf();
        run.output = text.str();
        std::ifstream in(dumpFile);
        run.dump = json::parse(in, nullptr, false);
        return run;
    }

    static void texts(const json& node, std::vector<std::string>* out) {
        if (node.contains("text") && node["text"].is_string()) out->push_back(node["text"]);
        if (node.contains("children"))
            for (const json& child : node["children"])
                texts(child, out);
    }
    static bool shows(const json& dump, const std::string& text) {
        std::vector<std::string> all;
        texts(dump["scene"], &all);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    static std::string screenOf(const json& dump) {
        const json& children = dump["scene"]["children"];
        return children.empty() ? "" : children[0].value("type", "");
    }

    fs::path m_dir;
};

}  // namespace

TEST_F(LargeReplyTest, AnEndlessLeaderboardCostsNoMoreMemoryThanARealOne) {
    testsupport::ScriptedHttpServer real;
    real.setDefaultReply(testsupport::ScriptedReply::ok(
        "{\"code\":\"1\",\"results\":[{\"username\":\"real\",\"score\":\"5\"}]}"));
    GameRun usual = game("usual", real.baseUrl(), kGuestToMap);
    ASSERT_EQ(usual.exitCode, 0) << usual.output;
    ASSERT_EQ(screenOf(usual.dump), "ChooseLayer");
    EXPECT_EQ(usual.dump["global"]["ranking"].size(), 1u) << "the real leaderboard arrived";

    testsupport::EndlessHttpServer endless;
    GameRun flooded = game("endless", endless.baseUrl(), kGuestToMap);
    ASSERT_EQ(flooded.exitCode, 0) << flooded.output;
    EXPECT_GE(endless.requests(), 1u) << "the chapter map asked for the leaderboard";
    EXPECT_EQ(screenOf(flooded.dump), "ChooseLayer") << "the map stands";
    EXPECT_TRUE(flooded.dump["global"]["ranking"].empty())
        << "no part of the endless reply became leaderboard rows";
    // A reply taken whole would be the 64 MiB the server sends before it gives up.
    EXPECT_LT(flooded.peakKiB, usual.peakKiB + 16 * 1024)
        << "usual " << usual.peakKiB << " KiB, with the endless reply " << flooded.peakKiB
        << " KiB";
    endless.stop();
    EXPECT_LT(endless.bytesSent(), testsupport::EndlessHttpServer::kStreamLimit / 2);
}

TEST_F(LargeReplyTest, AnEndlessLoginReplyShowsTheChannelsFailure) {
    testsupport::EndlessHttpServer endless;
    GameRun run = game("login", endless.baseUrl(), kLogIn);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(shows(run.dump, "链接失败， 请检查网络")) << run.output;
}
