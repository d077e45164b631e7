// The script's press: the one visible node that matches, as the dump shows it, is tapped
// at the centre of its world box; a press that finds none, several, a node without size
// or one outside the window stops the script with a reason that names the line and the
// nodes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The title page's intro, then its start button: a guest on the chapter map.
constexpr const char* kToChapterMap =
    "wait 2.5\npress picture FirstPage/StartGameBtnBg1.png\nwait 1\n";

class PressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("hoofcharge-press-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    testsupport::ProcessResult game(const std::string& script) {
        const fs::path file = m_dir / "press.script";
        std::ofstream(file) << script;
        fs::remove_all(m_dir / "data");
        return testsupport::runProgram(
            testsupport::binDir() + "/hoofcharge",
            {"--headless", "--seed", "5", "--server", "http://127.0.0.1:9", "--data-dir",
             (m_dir / "data").string(), "--script", file.string()},
            m_dir.string());
    }
    // The types of the running scene's children at the end of `script`.
    std::vector<std::string> screenAfter(const std::string& script) {
        auto result = game(script + "dump end.json\n");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::ifstream in(m_dir / "end.json");
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> types;
        json dump = json::parse(text.str(), nullptr, false);
        if (dump.is_discarded()) return types;
        for (const json& child : dump["scene"]["children"])
            types.push_back(child["type"]);
        return types;
    }

    fs::path m_dir;
};

}  // namespace

TEST_F(PressTest, APressOpensWhatThePlayerWouldOpen) {
    struct Case {
        const char* press;
        std::vector<std::string> screen;
    } cases[] = {
        {"press picture PropsHouseBtn1.png\n", {"PropsHouse"}},
        {"press type ControlButton tag 3\n", {"PropsHouse"}},
        // The scene and the chapter map's layer carry tag 3 too: the button inside them
        // is the one pressed.
        {"press tag 3\n", {"PropsHouse"}},
        {"press picture SetBtnBg1.png\n", {"GameSet"}},
        // Nothing on the chapter map shows this text but the bones label: a tap on the
        // bones bar opens the daily tasks.
        {"press text 300\n", {"PayAndTask"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenAfter(std::string(kToChapterMap) + c.press + "wait 1\n"), c.screen)
            << c.press;
}

TEST_F(PressTest, APressThatFindsNoOneNodeToTouchStopsTheScriptSayingWhy) {
    struct Case {
        std::string script;
        int line;
        const char* reason;
        const char* tail = "";  // after the place, which follows the layout
    } cases[] = {
        {"wait 2.5\npress text \"开始游戏\"\n", 2,
         "press text \"开始游戏\": no visible node matches"},
        // The start button's pressed picture is hidden until the button is held.
        {"wait 2.5\npress picture FirstPage/StartGameBtnBg2.png\n", 2,
         "press picture FirstPage/StartGameBtnBg2.png: no visible node matches"},
        {"wait 2.5\npress type ControlButton\n", 2,
         "press type ControlButton: 2 visible nodes match (ControlButton at (240, 225), "
         "ControlButton at (240, 112.5)); name more of type, tag, picture, text"},
        {std::string(kToChapterMap) + "press type SpriteBatchNode\n", 4,
         "press type SpriteBatchNode: the SpriteBatchNode at (0, 0) has no size to press"},
        // Chapter 4 lies on the strip beyond the window's right edge until it is scrolled.
        {std::string(kToChapterMap) + "press type ControlButton tag 1003\n", 4,
         "press type ControlButton tag 1003: the ControlButton at (", ") lies outside the window"},
    };
    for (const Case& c : cases) {
        auto result = game(c.script + "dump after.json\n");
        EXPECT_EQ(result.exitCode, 1) << c.script << result.output;
        const std::string expected =
            "script line " + std::to_string(c.line) + ": " + std::string(c.reason);
        const std::size_t at = result.output.find(expected);
        EXPECT_NE(at, std::string::npos) << "expected: " << expected << "\ngot: " << result.output;
        EXPECT_NE(result.output.find(c.tail, at), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(m_dir / "after.json")) << "the script stops at the press";
    }
}
