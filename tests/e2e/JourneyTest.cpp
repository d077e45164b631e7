// Whole journeys through the executable, headless, driven by automation scripts against
// the reference server: an account is registered, logs in, wins level 1, is on the
// leaderboard, upgrades a prop and quits; the next start logs in by itself and finds the
// same progress. A guest's journey keeps its progress across the restart in the save
// store. Every stage is one run of the game in the same data directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../game/http/ReferenceServer.h"
#include "Process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What the player presses, found as the dump shows it.
constexpr const char* kOpenTitlePage = "wait 2.1\n";  // the intro, then the buttons
// Start: a guest at once, an account once the login has been answered; then the chapter
// map's leaderboard and prop levels.
constexpr const char* kStart =
    "press picture FirstPage/StartGameBtnBg1.png\nreplies\nwait 0.5\nreplies\nwait 0.5\n";
// The props house, the blood-charge prop's upgrade (1002, 230 bones at level 1), back.
// The rows' upgrade buttons look alike: the second row's is tapped where it stands.
constexpr const char* kUpgradeCharge =
    "press picture PropsHouseBtn1.png\nwait 0.5\ntap 385 592\nreplies\nwait 1\n";
constexpr const char* kPropsBack = "press picture BackBtn1.png\nwait 0.5\n";
// An account's upgrade ends in the server's "升级成功": its button closes it.
constexpr const char* kCloseNotice = "press picture MsgBox/Sure1.png\nwait 0.5\n";
// The level picker, open on the chapter map after a run, closed with its cross.
constexpr const char* kClosePicker = "press picture ChooseLayer/Cha.png\nwait 0.5\n";
// Chapter 1, then level 1 twice (select, start); the first-run guide is touched away.
constexpr const char* kStartLevel1 =
    "press type ControlButton tag 1000\nwait 0.5\n"
    "press type ControlButton tag 100\nwait 0.3\npress type ControlButton tag 100\nwait 0.5\n"
    "press picture NewerGuide/1.png\nwait 0.5\n";
// The leaderboard from the score bar's arrow.
constexpr const char* kOpenRanking = "press picture ChooseLayer/RankBtnBg1.png\nwait 0.5\n";
constexpr const char* kRankingBack = "press picture Back1.png\nwait 0.5\n";
// The quit confirmation of the chapter map, confirmed.
constexpr const char* kQuit = "back\nwait 0.5\npress picture MsgBox/Sure1.png\nwait 0.2\n";

// Level 1 won: its 30 rows are planned before it starts (one bone each in the runner's
// lane, nothing else), so the runner eats every bone and nothing hits it; then the level
// complete panel's confirm.
std::string level1Rows() {
    std::string rows;
    for (int i = 0; i < 30; ++i)
        rows += "row bone 2\n";
    return rows;
}
std::string playLevel1() {
    return "wait 34\npress picture MsgBox/Sure1.png\nreplies\nwait 0.5\nreplies\nwait 0.5\n";
}

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("hoofcharge-journey-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override {
        if (!std::getenv("KEEPX")) fs::remove_all(m_dir);
    }

    // One start of the game running `script`, then a dump (the returned JSON), then the
    // chapter map's confirmed quit when `quit`.
    json stage(const std::string& name, const std::string& script, const std::string& server,
               bool quit = false) {
        std::ofstream(m_dir / (name + ".script")) << script << "dump " << name << ".json\n"
                                                  << (quit ? kQuit : "");
        auto result = testsupport::runProgram(
            testsupport::binDir() + "/hoofcharge",
            {"--headless", "--seed", "7", "--server", server, "--data-dir",
             (m_dir / "data").string(), "--script", (m_dir / (name + ".script")).string()},
            m_dir.string());
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.output;
        m_output += result.output;
        std::ifstream in(m_dir / (name + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str(), nullptr, false);
    }
    static void collect(const json& node, const std::string& type, std::vector<const json*>* out) {
        if (node.value("type", "") == type) out->push_back(&node);
        if (node.contains("children"))
            for (const json& child : node["children"])
                collect(child, type, out);
    }
    static std::string screenOf(const json& dump) {
        const json& children = dump["scene"]["children"];
        return children.empty() ? "" : children[0].value("type", "");
    }
    static std::vector<std::string> texts(const json& dump) {
        std::vector<const json*> labels;
        collect(dump["scene"], "Label", &labels);
        std::vector<std::string> out;
        for (const json* label : labels)
            out.push_back(label->value("text", ""));
        return out;
    }
    static bool shows(const json& dump, const std::string& text) {
        auto all = texts(dump);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    static std::string propLevel(const json& dump, const std::string& id) {
        for (const json& prop : dump["global"]["props"])
            if (prop["id"] == id) return prop["level"];
        return "missing";
    }
    std::string readAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_dir;
    std::string m_output;
};

}  // namespace

TEST_F(JourneyTest, AnAccountRegistersPlaysUpgradesAndIsLoggedInAgainOnTheNextStart) {
    httptest::ReferenceServer server({"--daily-gift", "0", "--new-player-gold", "1000"});
    const std::string first =
        std::string(kOpenTitlePage) +
        // Switch account, then register from the login screen.
        "press picture FirstPage/SwitchAcc1.png\nwait 0.5\n"
        "press picture GameLogin/RegistBtnBg1.png\nwait 0.5\n"
        "press text 请输入手机号\ntext 13912340001\npress text 请输入昵称\ntext 小狗\n"
        "press text 请输入密码\ntext pw&secret\npress text 请确认密码\ntext pw&secret\n"
        "press picture GameRegist/SureRegist1.png\nreplies\nwait 0.5\n"
        // "registered": to the login screen, filled in; log in.
        "press picture MsgBox/Sure1.png\nwait 0.5\n"
        "press picture GameLogin/LoginBtnBg1.png\nreplies\nwait 0.5\nreplies\nwait 0.5\n" +
        level1Rows() + kStartLevel1 + playLevel1() + kOpenRanking + "dump ranking.json\n" +
        // Back from the leaderboard; a prop upgraded on the server; then quit.
        kRankingBack + kClosePicker + kUpgradeCharge + kCloseNotice + kPropsBack;
    json upgraded = stage("account1", first, server.baseUrl(), true);
    ASSERT_FALSE(upgraded.is_discarded());
    EXPECT_EQ(upgraded["global"]["isOnline"], 1);
    EXPECT_EQ(upgraded["global"]["player"]["curpoints"], "2") << "level 1 won";
    EXPECT_EQ(propLevel(upgraded, "1002"), "2");
    const std::string score = upgraded["global"]["player"]["score"];
    const std::string gold = upgraded["global"]["player"]["gold"];
    EXPECT_NE(score, "0");
    std::ifstream rankingFile(m_dir / "ranking.json");
    json ranked = json::parse(rankingFile, nullptr, false);
    ASSERT_FALSE(ranked.is_discarded());
    EXPECT_EQ(screenOf(ranked), "Ranking");
    EXPECT_TRUE(shows(ranked, "小狗")) << "the player is on the leaderboard";

    // Started again: logged in by itself, with the same progress.
    json again =
        stage("account2", std::string(kOpenTitlePage) + kStart + kOpenRanking, server.baseUrl());
    ASSERT_FALSE(again.is_discarded());
    EXPECT_EQ(again["global"]["isOnline"], 1);
    EXPECT_EQ(again["global"]["player"]["name"], "小狗");
    EXPECT_EQ(again["global"]["player"]["curpoints"], "2");
    EXPECT_EQ(again["global"]["player"]["score"], score);
    EXPECT_EQ(again["global"]["player"]["gold"], gold);
    EXPECT_EQ(propLevel(again, "1002"), "2");
    EXPECT_TRUE(shows(again, score)) << "the leaderboard carries the won score";

    // The password stays out of the settings store and the log.
    EXPECT_EQ(m_output.find("pw&secret"), std::string::npos);
    int filesRead = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir / "data")) {
        if (!entry.is_regular_file() || entry.path().filename() == "credentials") continue;
        EXPECT_EQ(readAll(entry.path()).find("pw&secret"), std::string::npos) << entry.path();
        ++filesRead;
    }
    EXPECT_GT(filesRead, 0) << "the data directory holds the settings and the saves";
}

TEST_F(JourneyTest, AGuestsProgressSurvivesTheRestart) {
    httptest::ReferenceServer server({"--daily-gift", "0"});
    // 300 bones: the charge prop first (70 left), then a level won without a revival.
    json played = stage("guest1",
                        std::string(kOpenTitlePage) + kStart + kUpgradeCharge + kPropsBack +
                            level1Rows() + kStartLevel1 + playLevel1() + kClosePicker,
                        server.baseUrl(), true);
    ASSERT_FALSE(played.is_discarded());
    EXPECT_EQ(played["global"]["isOnline"], 0);
    EXPECT_EQ(played["global"]["player"]["curpoints"], "2");
    const std::string gold = played["global"]["player"]["gold"];
    const std::string score = played["global"]["player"]["score"];
    EXPECT_NE(score, "0");

    json again = stage("guest2", std::string(kOpenTitlePage) + kStart, server.baseUrl());
    ASSERT_FALSE(again.is_discarded());
    EXPECT_EQ(screenOf(again), "ChooseLayer");
    EXPECT_EQ(again["global"]["isOnline"], 0);
    EXPECT_EQ(again["global"]["player"]["curpoints"], "2");
    EXPECT_EQ(again["global"]["player"]["gold"], gold);
    EXPECT_EQ(again["global"]["player"]["score"], score);
    EXPECT_EQ(propLevel(again, "1002"), "2");
}
