// A chest award with a server account, through the executable against the reference
// server: an account registers and logs in; a later start logs in by itself, opens level
// 1 from the chapter map, whose first row brings a chest down the runner's lane with a
// level of the blood prop in it; the panel's get button gives the prop level. The
// player's bones are the same before and after (the server lends the price and takes it
// back), the prop is one level higher, and the next start of the game reads that level
// from the server. The scripts press what the player presses, found as the dump shows it.

#include <gtest/gtest.h>

#include "../game/http/ReferenceServer.h"
#include "RoadReplay.h"

namespace fs = std::filesystem;
using namespace roadplayer;

namespace {

constexpr const char* kOpenTitlePage = "wait 2.1\n";
// Switch account, register, then log in from the filled-in login screen.
constexpr const char* kRegister =
    "press picture FirstPage/SwitchAcc1.png\nwait 0.5\n"
    "press picture GameLogin/RegistBtnBg1.png\nwait 0.5\n"
    "press text 请输入手机号\ntext 13912340002\n"
    "press text 请输入昵称\ntext 宝箱\n"
    "press text 请输入密码\ntext chest&pw1\n"
    "press text 请确认密码\ntext chest&pw1\n"
    "press picture GameRegist/SureRegist1.png\nreplies\nwait 0.5\n"
    "press picture MsgBox/Sure1.png\nwait 0.5\n"
    "press picture GameLogin/LoginBtnBg1.png\nreplies\nwait 0.5\nreplies\nwait 0.5\n";
// The start button once the automatic login has been answered: the chapter map.
constexpr const char* kStart =
    "press picture FirstPage/StartGameBtnBg1.png\nreplies\nwait 0.5\nreplies\nwait 0.5\n";
// The first row: a chest with a level of "1001" in the runner's lane (2), nothing else;
// then empty rows until the chest has reached the runner.
constexpr const char* kChestRows = "row chest 2 award blood\nrow\nrow\nrow\nrow\n";
// Chapter 1, level 1 (select, start); the first-run guide is touched away; the chest
// comes down and its panel opens.
constexpr const char* kPlayToTheChest =
    "press type ControlButton tag 1000\nwait 0.5\n"
    "press type ControlButton tag 100\nwait 0.3\npress type ControlButton tag 100\nwait 0.5\n"
    "press picture NewerGuide/1.png\nwait 4.5\n";
// The chapter map's quit question, confirmed.
constexpr const char* kQuit = "back\nwait 0.5\npress picture MsgBox/Sure1.png\nwait 0.2\n";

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
            {"--headless", "--seed", "3", "--server", server, "--data-dir",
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

// The node of that type, and one only.
const json& only(const View& view, const char* type) {
    std::vector<const json*> found = view.all(type);
    EXPECT_EQ(found.size(), 1u) << type << ": " << view.summary();
    static const json none;
    return found.size() == 1 ? *found[0] : none;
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

    // One start: to the chest's panel (a look), then its get button and the two replies.
    json awarded = stage(std::string(kOpenTitlePage) + kStart + kChestRows + kPlayToTheChest +
                             "dump opened.json\n"
                             "press picture Chest/get1.png\nreplies\nwait 0.2\nreplies\n",
                         server.baseUrl(), "awarded");
    json opened = readJson(m_dir / "opened.json");
    ASSERT_FALSE(opened.is_discarded());
    View atChest(opened);
    const json& panel = only(atChest, "ChestUI");
    ASSERT_TRUE(panel.is_object());
    EXPECT_EQ(panel["state"]["state"], "counting");
    EXPECT_EQ(panel["state"]["awardType"], 1) << "the planned award";
    ASSERT_EQ(opened["global"]["isOnline"], 1);
    const std::string bones = opened["global"]["player"]["gold"];
    const std::string level = propLevel(opened, "1001");
    ASSERT_FALSE(awarded.is_discarded());
    View after(awarded);
    EXPECT_TRUE(showsText(after, "成功领取奖励")) << after.summary();
    EXPECT_EQ(awarded["global"]["player"]["gold"], bones) << "the lent price is taken back";
    EXPECT_EQ(propLevel(awarded, "1001"), std::to_string(std::stoi(level) + 1));
    EXPECT_EQ(awarded["global"]["runChests"], 1);

    // The next start reads the prop list from the server.
    json again = stage(std::string(kOpenTitlePage) + kStart, server.baseUrl(), "again");
    ASSERT_FALSE(again.is_discarded());
    EXPECT_EQ(again["global"]["isOnline"], 1);
    EXPECT_EQ(propLevel(again, "1001"), std::to_string(std::stoi(level) + 1))
        << "kept by the server";
    EXPECT_EQ(again["global"]["player"]["gold"], bones);
}
