// Looking at the game changes nothing: a headless script with a dump or a screenshot
// between two taps ends in the same state as the same script without it. The chapter
// map's requests are in flight when its buttons are tapped, against a server port where
// nothing listens and against a server that answers after a while; either way the reply
// comes before the next frame, as from a prompt server in the window, so the loading
// overlay is gone and the button opens its screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Process.h"
#include "ScriptedHttpServer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class LookingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("hoofcharge-looking-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The end state of a guest's fresh start running `script` against `server`.
    json endOf(const std::string& name, const std::string& script, const std::string& server) {
        const fs::path data = m_dir / (name + "-data");
        const fs::path file = m_dir / (name + ".script");
        std::ofstream(file) << script << "dump " << name << "-end.json\n";
        auto result =
            testsupport::runProgram(testsupport::binDir() + "/hoofcharge",
                                    {"--headless", "--seed", "5", "--server", server, "--data-dir",
                                     data.string(), "--script", file.string()},
                                    m_dir.string());
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.output;
        std::ifstream in(m_dir / (name + "-end.json"));
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str(), nullptr, false);
    }

    fs::path m_dir;
};

// The types of the running scene's children.
std::vector<std::string> screenOf(const json& dump) {
    std::vector<std::string> types;
    if (dump.is_discarded()) return types;
    for (const json& child : dump["scene"]["children"])
        types.push_back(child["type"]);
    return types;
}

}  // namespace

TEST_F(LookingTest, ADumpOrAScreenshotBetweenTwoTapsChangesNothing) {
    testsupport::ScriptedHttpServer slow;
    testsupport::ScriptedReply late = testsupport::ScriptedReply::ok("{}");
    late.delaySeconds = 0.3;
    slow.setDefaultReply(late);
    struct Server {
        const char* name;
        std::string url;
    } servers[] = {{"closed", "http://127.0.0.1:9"}, {"slow", slow.baseUrl()}};
    struct Button {
        const char* tap;
        const char* screen;
    } buttons[] = {{"tap 208 60\n", "PropsHouse"}, {"tap 80 60\n", "GameSet"}};
    const char* looks[] = {"", "dump look.json\n", "screenshot look.png\n"};

    for (const Server& server : servers) {
        for (const Button& button : buttons) {
            std::vector<json> ends;
            for (const char* look : looks) {
                const std::string script =
                    std::string("wait 2.5\ntap 240 225\nwait 4\n") + look + button.tap + "wait 1\n";
                const std::string name = std::string(server.name) + "-" + button.screen + "-" +
                                         std::to_string(ends.size());
                ends.push_back(endOf(name, script, server.url));
                EXPECT_EQ(screenOf(ends.back()), std::vector<std::string>{button.screen})
                    << name << " (looking: \"" << look << "\")";
            }
            for (size_t i = 1; i < ends.size(); ++i) {
                const json patch = json::diff(ends[0], ends[i]);
                EXPECT_TRUE(patch.empty())
                    << server.name << ", " << button.screen << ": the end differs after \""
                    << looks[i] << "\": " << patch.dump().substr(0, 1500);
            }
        }
    }
}
