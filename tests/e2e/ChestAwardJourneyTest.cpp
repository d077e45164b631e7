// A chest award with a server account, through the executable against the reference
// server: an account registers and logs in; a later start logs in by itself, opens level
// 1 from the chapter map and plays it with the replaying player of RoadReplay.h until the
// runner has caught a chest; the panel's get button gives a prop level. The player's
// bones are the same before and after (the server lends the price and takes it back), the
// prop is one level higher, and the next start of the game reads that level from the
// server.

#include <gtest/gtest.h>

#include "../game/http/ReferenceServer.h"
#include "RoadReplay.h"

namespace fs = std::filesystem;
using namespace roadplayer;

namespace {

// The seed whose level 1 brings a chest with a prop award (found with the dump).
constexpr const char* kSeed = "3";
constexpr long kFrameLimit = 90 * 60;

constexpr const char* kOpenTitlePage = "wait 2.1\n";
// Switch account, register, then log in from the filled-in login screen.
constexpr const char* kRegister =
    "tap 240 112\nwait 0.5\ntap 345 234\nwait 0.5\n"
    "tap 318 558\ntext 13912340002\ntap 318 483\ntext 宝箱\n"
    "tap 318 408\ntext chest&pw1\ntap 318 333\ntext chest&pw1\n"
    "tap 240 257\nreplies\nwait 0.5\n"
    "tap 240 372\nwait 0.5\ntap 135 234\nreplies\nwait 0.5\nreplies\nwait 0.5\n";
// The start button once the automatic login has been answered: the chapter map.
constexpr const char* kStart = "tap 240 225\nreplies\nwait 0.5\nreplies\nwait 0.5\n";
// Chapter 1, level 1 (select, start); the first-run guide is touched away.
constexpr const char* kStartLevel1 =
    "tap 196 322\nwait 0.5\ntap 352 232\nwait 0.3\ntap 352 232\nwait 0.5\n"
    "tap 240 450\nwait 0.5\ntap 240 450\n";
constexpr const char* kQuit = "back\nwait 0.5\ntap 140 372\nwait 0.2\n";

class ChestAwardJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("hoofcharge-chest-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override {
        if (!std::getenv("KEEPX")) fs::remove_all(m_dir);
    }

    // The game on `script`, kept in NAME.script (KEEPX=1 keeps the directory).
    testsupport::ProcessResult game(const std::string& script, const std::string& server,
                                    const std::string& name = "round") {
        const fs::path file = m_dir / (name + ".script");
        std::ofstream(file) << script;
        return testsupport::runProgram(
            testsupport::binDir() + "/hoofcharge",
            {"--headless", "--seed", kSeed, "--server", server, "--data-dir",
             (m_dir / "data").string(), "--script", file.string()},
            m_dir.string());
    }
    json stage(const std::string& script, const std::string& server, const char* name) {
        auto result = game(script + "dump " + name + ".json\n", server, name);
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.output.substr(0, 2000);
        return readJson(m_dir / (std::string(name) + ".json"));
    }

    fs::path m_dir;
};

// Over once a chest's panel has grown and counts down (or the level has ended without one).
Decision towardsAChest(const View& view) {
    Decision decision;
    const json* panel = view.first("ChestUI");
    bool grown = panel && panel->value("scale", 0.0) >= 1.0;
    if ((grown && (*panel)["state"]["state"] == "counting") || view.first("GameOver") ||
        view.first("GameFaile")) {
        decision.kind = Decision::Kind::Over;
        return decision;
    }
    decision.commands = runnerMoves(view, "MoveChest");
    if (!decision.commands.empty()) decision.kind = Decision::Kind::Act;
    return decision;
}

std::string propLevel(const json& dump, const std::string& id) {
    for (const json& prop : dump["global"]["props"])
        if (prop["id"] == id) return prop["level"];
    return "missing";
}

bool showsText(const View& view, const std::string& text) {
    for (const json* label : view.all("Label"))
        if (label->value("text", "") == text) return true;
    return false;
}

}  // namespace

TEST_F(ChestAwardJourneyTest, APropAwardWithAServerAccountKeepsTheBonesAndRaisesTheLevel) {
    httptest::ReferenceServer server({"--daily-gift", "0", "--new-player-gold", "1000"});
    json registered =
        stage(std::string(kOpenTitlePage) + kRegister, server.baseUrl(), "registered");
    ASSERT_EQ(registered["global"]["isOnline"], 1) << "logged in after registering";
    game(std::string(kOpenTitlePage) + kStart + kQuit, server.baseUrl());

    Replay player(m_dir, std::string(kOpenTitlePage) + kStart + kStartLevel1,
                  [&](const std::string& script) { return game(script, server.baseUrl()); });
    json opened;
    std::string error;
    ASSERT_TRUE(player.play(towardsAChest, kFrameLimit, &opened, &error)) << error;
    View atChest(opened);
    const json* panel = atChest.first("ChestUI");
    ASSERT_NE(panel, nullptr) << "no chest in level 1 with seed " << kSeed << ": "
                              << atChest.summary();
    ASSERT_EQ(opened["global"]["isOnline"], 1);
    const int award = (*panel)["state"]["awardType"];
    ASSERT_TRUE(award == 1 || award == 2) << "seed " << kSeed << " draws the bones award";
    const std::string prop = award == 1 ? "1001" : "1002";
    const std::string bones = opened["global"]["player"]["gold"];
    const std::string level = propLevel(opened, prop);

    // Its get button, then the two replies.
    std::string get;
    for (const json* node : atChest.all("ControlButton"))
        if (node->value("picture", "") == "Chest/get1.png") get = tapAtCentre(worldOf(*node));
    ASSERT_FALSE(get.empty()) << atChest.summary();
    json awarded = stage(player.script() + get + "\nreplies\nwait 0.2\nreplies\n", server.baseUrl(),
                         "awarded");
    ASSERT_FALSE(awarded.is_discarded());
    View after(awarded);
    EXPECT_TRUE(showsText(after, "成功领取奖励")) << after.summary();
    EXPECT_EQ(awarded["global"]["player"]["gold"], bones) << "the lent price is taken back";
    EXPECT_EQ(propLevel(awarded, prop), std::to_string(std::stoi(level) + 1));
    EXPECT_EQ(awarded["global"]["runChests"], 1);

    // The next start reads the prop list from the server.
    json again = stage(std::string(kOpenTitlePage) + kStart, server.baseUrl(), "again");
    ASSERT_FALSE(again.is_discarded());
    EXPECT_EQ(again["global"]["isOnline"], 1);
    EXPECT_EQ(propLevel(again, prop), std::to_string(std::stoi(level) + 1)) << "kept by the server";
    EXPECT_EQ(again["global"]["player"]["gold"], bones);
}
