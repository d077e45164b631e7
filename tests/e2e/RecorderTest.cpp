// The recorder: input handed to it as the desktop window does (bursts within one frame
// included) reaches the game one input a frame, and the script it writes, played by the
// script runner as the headless front end does, gives the game the same input on the
// same frames, the same text, and as many frames. The executable's --record writes such
// a script from its window, with the seed and the frame size, and it replays headless.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../game/frame/FrameFixture.h"
#include "Process.h"
#include "engine/EditBox.h"
#include "engine/Layer.h"
#include "frontend/Recorder.h"
#include "frontend/Script.h"
#include "frontend/ScriptRunner.h"

namespace {

using Journal = std::vector<std::string>;

// A full-screen layer that writes down every touch and back key with its frame.
class JournalLayer : public engine::Layer {
public:
    static JournalLayer* create(Journal* journal) {
        auto* layer = engine::createAutoreleased<JournalLayer>();
        layer->m_journal = journal;
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        return layer;
    }
    bool onTouchBegan(engine::Touch* touch) override {
        note("began", touch);
        return true;
    }
    void onTouchMoved(engine::Touch* touch) override { note("moved", touch); }
    void onTouchEnded(engine::Touch* touch) override { note("ended", touch); }
    void keyBackClicked() override { m_journal->push_back(frame() + " back"); }
    void keyGameClicked(engine::GameKey key) override {
        m_journal->push_back(frame() + " key " + std::to_string(static_cast<int>(key)));
    }

private:
    static std::string frame() {
        return std::to_string(engine::Director::getInstance().getTotalFrames());
    }
    void note(const char* what, engine::Touch* touch) {
        const engine::Vec2 at = touch->getLocation();
        m_journal->push_back(frame() + " " + what + " " + std::to_string(at.x) + "," +
                             std::to_string(at.y));
    }
    Journal* m_journal = nullptr;
};

class RecorderTest : public FrameFixture {
protected:
    void stage(Journal* journal) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(JournalLayer::create(journal));
        runScene(scene);
    }
};

TEST_F(RecorderTest, TheScriptReplaysTheSameInputOnTheSameFrames) {
    Journal played;
    stage(&played);
    frontend::Recorder recorder(77, 480, 900);
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            recorder.beforeFrame();
            director().mainLoop(kFrame);
        }
    };
    frames(5);
    recorder.touchBegan({100.5f, 200.25f});
    recorder.touchMoved({101, 201});
    recorder.touchMoved({102, 203});  // merged with the move before it
    recorder.touchMoved({110.125f, 230});
    recorder.touchEnded({110.125f, 230});  // three inputs left in one frame: one a frame
    frames(7);
    recorder.backKey();
    frames(1);
    recorder.touchBegan({5, 6});
    frames(30);
    recorder.gameKey(engine::GameKey::Right);
    frames(3);
    recorder.touchEnded({7, 8});
    recorder.backKey();
    frames(12);
    const long total = static_cast<long>(director().getTotalFrames());
    ASSERT_EQ(
        std::count_if(played.begin(), played.end(),
                      [](const std::string& line) { return line.find("moved") != line.npos; }),
        1);

    std::string error;
    auto script = frontend::parseScript(recorder.script(), "recorded.script", &error);
    ASSERT_TRUE(script.has_value()) << error << "\n" << recorder.script();
    EXPECT_NE(recorder.script().find("--seed 77 --frame-size 480x900"), std::string::npos);

    // A fresh start, as the headless replay has.
    director().reset();
    Journal replayed;
    stage(&replayed);
    frontend::ScriptRunner runner(std::move(*script), {});
    while (!runner.finished()) {
        if (runner.beforeFrame()) director().mainLoop(kFrame);
    }
    EXPECT_EQ(replayed, played) << recorder.script();
    EXPECT_EQ(static_cast<long>(director().getTotalFrames()), total) << recorder.script();
}

TEST_F(RecorderTest, TypedTextIsInTheScriptAndADeletionIsNamed) {
    frontend::Recorder recorder(3, 480, 900);
    recorder.beforeFrame();
    for (const char* key : {"狗", " ", "d", "o"}) {
        recorder.text(key);  // a key a frame, a blank among them
        recorder.beforeFrame();
    }
    recorder.text("g");
    recorder.untold("a deletion");
    const std::string text = recorder.script();
    EXPECT_NE(text.find("\ntext 狗 dog\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# a deletion in the edit box here"), std::string::npos) << text;
    EXPECT_TRUE(logged("--record: a deletion in an edit box is not in the script"));
    std::string error;
    auto script = frontend::parseScript(text, "typed.script", &error);
    ASSERT_TRUE(script.has_value()) << error;
    EXPECT_EQ(script->commands[1].kind, frontend::ScriptCommand::Kind::Text);
    EXPECT_EQ(script->commands[1].text, "狗 dog");
}

TEST(RecordRunTest, TheWindowWritesAScriptThatReplaysHeadless) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hoof-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string script = (dir / "play.script").string();
    const std::string hoofcharge = testsupport::binDir() + "/hoofcharge";
    const std::vector<std::string> common = {"--data-dir",   (dir / "data").string(),
                                             "--server",     "http://127.0.0.1:9",
                                             "--frame-size", "480x900"};
    std::vector<std::string> record = common;
    record.insert(record.end(), {"--record", script, "--seed", "41", "--frames", "30"});
    const auto recorded = testsupport::runProgram(hoofcharge, record);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "# Recorded by hoofcharge --record: seed 41, frame 480x900, 30 frames.\n"
              "# Replay: hoofcharge --headless --seed 41 --frame-size 480x900 --script FILE\n"
              "wait 0.5\n");
    std::vector<std::string> replay = common;
    replay.insert(replay.end(), {"--headless", "--seed", "41", "--script", script});
    const auto replayed = testsupport::runProgram(hoofcharge, replay);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    fs::remove_all(dir);
}

}  // namespace
