// The hoofcharge executable seen from outside: options, the automation script, dumps and
// screenshots, and the determinism of seeded headless runs.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Process.h"

namespace fs = std::filesystem;
using testsupport::runProgram;

namespace {

// Each test gets its own temporary directory, starts the real executable as a child process there,
// and judges it by exit code, combined output and the files it leaves. Relative names such as
// d.json therefore land in m_dir, where readJson() picks them up. Runs within one test share
// m_dir/data, so what one run stores is there for the next. Tests that need a real window or no
// default options call runProgram() directly instead of game().
class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests apart when several test processes
        // run at once.
        m_dir = fs::temp_directory_path() /
                ("hoofcharge-e2e-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers under the same name are cleared first;
        // otherwise a stale dump could satisfy an existence check.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Takes args by value because it extends its own copy. The test's options follow the defaults:
    // game({"--frames", "2"}) runs with --headless --data-dir <m_dir>/data --frames 2.
    testsupport::ProcessResult game(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", (m_dir / "data").string()});
        return runProgram(testsupport::binDir() + "/hoofcharge", args, m_dir.string());
    }

    // A missing or empty file gives empty text, on which parse() throws, so the test fails here
    // and not at a later comparison.
    static nlohmann::json readJson(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str());
    }

    static std::string scriptPath(const std::string& name) {
        return testsupport::sourceDir() + "/tests/e2e/scripts/" + name;
    }

    // Set in SetUp() and deleted with all its contents in TearDown(); it is the working directory
    // of the runs as well as the place of their output.
    fs::path m_dir;
};

// Collects every node's text in a dumped tree.
void collectTexts(const nlohmann::json& node, std::vector<std::string>* texts) {
    // The type is checked before get<std::string>(), which throws on any other JSON type. A
    // parent's text comes before those of its children.
    if (node.contains("text") && node["text"].is_string() &&
        !node["text"].get<std::string>().empty())
        texts->push_back(node["text"]);
    if (node.contains("children"))
        for (const auto& child : node["children"])
            collectTexts(child, texts);
}

// The first visible node of `type` with `tag`, depth first; null when there is none.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& type, int tag) {
    // An invisible node ends the search for its whole subtree, so a visible child of a hidden
    // parent is not found. A node without the "visible" key counts as hidden.
    if (!node.value("visible", false)) return nullptr;
    // The result points into the tree passed in, so the caller must keep that JSON in a variable
    // for as long as it uses the pointer.
    if (node.value("type", "") == type && node.value("tag", -1) == tag) return &node;
    for (const auto& child : node["children"])
        if (const nlohmann::json* found = findNode(child, type, tag)) return found;
    return nullptr;
}

// The quit question stands (see quit_confirm.script); the dump says where its buttons are.
const char* const kQuitQuestionScript = "wait 0.5\nback\nwait 0.5\n";
constexpr int kSureButtonTag = 1;
constexpr int kCancelButtonTag = 2;

}  // namespace

TEST_F(FrontEndTest, FrameSizeGivesTheFittedDesignResolution) {
    // The expected sizes keep at least 480x900 in view and extend one side to the frame's shape.
    // 720x1280 gives 900 x 720/1280 = 506.25 wide; 480x800 gives 900 x 0.6 = 540. For 1080x2160
    // the width would be only 450, so it stays at 480 and the height grows to 960.
    struct Case {
        const char* frame;
        double w, h;
    } cases[] = {{"720x1280", 506.25, 900}, {"480x800", 540, 900}, {"1080x2160", 480, 960}};
    for (const Case& c : cases) {
        auto result = game({"--frame-size", c.frame, "--frames", "2", "--dump", "d.json"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        auto dump = readJson(m_dir / "d.json");
        EXPECT_DOUBLE_EQ(dump["window"]["w"].get<double>(), c.w) << c.frame;
        EXPECT_DOUBLE_EQ(dump["window"]["h"].get<double>(), c.h) << c.frame;
        EXPECT_EQ(dump["frame"].get<long>(), 2);
        EXPECT_TRUE(dump["scene"].is_object());
        EXPECT_TRUE(dump["settings"].is_object());
        EXPECT_TRUE(dump["audio"].is_array());
    }
}

TEST_F(FrontEndTest, ScriptSyntaxErrorNamesTheLineAndRunsNothing) {
    // The faulty command is the third line, a tap without its y; the comment line before it
    // counts. A valid wait precedes it and a dump follows, so a script executed as it is read
    // would not go unnoticed.
    std::ofstream(m_dir / "bad.script") << "wait 0.1\n# fine\ntap 10\ndump never.json\n";
    auto result = game({"--script", (m_dir / "bad.script").string(), "--dump", "d.json"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("bad.script:3:"), std::string::npos) << result.output;
    // Neither the dump asked for on the command line nor the one inside the script may appear.
    EXPECT_FALSE(fs::exists(m_dir / "d.json"));
    EXPECT_FALSE(fs::exists(m_dir / "never.json"));
}

TEST_F(FrontEndTest, BadOptionsAreRefusedWithAReason) {
    // An ordinary file stands where a directory is needed. Its case passes --data-dir a second
    // time, after the one game() puts in front, and expects the later one to be refused.
    std::ofstream(m_dir / "plain-file") << "not a directory";
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--frame-size", "wide"}, "--frame-size"},
        {{"--data-dir", (m_dir / "plain-file").string(), "--frames", "1", "--dump", "d.json"},
         "--data-dir"},
    };
    for (const Case& c : cases) {
        auto result = game(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.reason;
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    }
    EXPECT_FALSE(fs::exists(m_dir / "d.json"));
}

// Combinations that cannot do what they say are refused before anything runs.
TEST_F(FrontEndTest, RefusedCombinationsExitWithStatusTwoAndTheirReason) {
    fs::create_directories(m_dir / "folder.script");
    std::ofstream(m_dir / "slow.conf") << "httpTotalTimeout = 1e16\n";
    // NaN compares false with both bounds of a range, so it needs its own case beside the merely
    // too large 1e16.
    std::ofstream(m_dir / "nan.conf") << "httpConnectTimeout = nan\n";
    std::ofstream(m_dir / "url.conf") << "serverBaseUrl = http://host:0\n";
    auto conf = [&](const char* name) { return (m_dir / name).string(); };
    // The reason is a fragment looked for anywhere in the output, so the wording around it may
    // change without touching the table.
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "--headless needs --frames N or --script FILE"},
        {{"--screenshot", "s.png"}, "--headless needs --frames N or --script FILE"},
        {{"--frames", "1", "--screenshot", "shot.jpg"}, "--screenshot writes PNG: \"shot.jpg\""},
        {{"--frames", "1", "--screenshot", "png"}, "--screenshot writes PNG"},
        {{"--frames", "1", "--window-scale", "nan"}, "--window-scale"},
        {{"--frames", "1", "--server", "http://[::1"}, "lacks its closing ']'"},
        {{"--frames", "1", "--server", "http://127.0.0.1:99999"}, "port \"99999\""},
        {{"--frames", "1", "--server", ""}, "--server wants a URL"},
        {{"--frames", "1", "--server", "http://"}, "names no host"},
        {{"--frames", "1", "--server", "ftp://x"}, "must start with http://"},
        {{"--script", conf("folder.script")}, "is a folder, not a script"},
        {{"--frames", "1", "--config", conf("slow.conf")}, "slow.conf:1: httpTotalTimeout"},
        {{"--frames", "1", "--config", conf("nan.conf")}, "in (0, 3600]"},
        {{"--frames", "1", "--config", conf("url.conf")}, "port \"0\""},
    };
    for (const Case& c : cases) {
        auto result = game(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.reason << "\n" << result.output;
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    }
    EXPECT_FALSE(fs::exists(m_dir / "shot.jpg"));
}

// Every option on the help page with its argument, default and an example.
TEST_F(FrontEndTest, TheHelpPageListsEveryOptionWithItsDefaultAndAnExample) {
    // Runs without game(), since --help has to work with no other option beside it.
    auto result = runProgram(testsupport::binDir() + "/hoofcharge", {"--help"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const char* options[] = {
        "--headless",       "--editor",         "--verbose",        "--version",
        "--help",           "--frame-size WxH", "--window-scale F", "--seed N",
        "--frames N",       "--level N",        "--server URL",     "--data-dir DIR",
        "--assets DIR",     "--config FILE",    "--script FILE",    "--screenshot FILE.png",
        "--dump FILE.json", "--options FILE"};
    for (const char* option : options) {
        // The line breaks and the two-blank indent match only a heading that fills its line, not a
        // mention of the option inside another entry's description.
        size_t at = result.output.find("\n  " + std::string(option) + "\n");
        ASSERT_NE(at, std::string::npos) << option << "\n" << result.output;
        // Searching from at + 1 steps over this option's own heading. For the last entry next is
        // npos, and substr() cuts the oversized length down to the end of the text.
        size_t next = result.output.find("\n  --", at + 1);
        std::string entry = result.output.substr(at, next - at);
        EXPECT_NE(entry.find("Default: "), std::string::npos) << entry;
        // The name ends at the first blank: "--frame-size WxH" gives "--frame-size". Without a
        // blank find() returns npos and the whole string is kept.
        const std::string name = std::string(option).substr(0, std::string(option).find(' '));
        EXPECT_NE(entry.find("Example: hoofcharge " + name), std::string::npos) << entry;
    }
}

// --options FILE: options as "name = value" lines, checked as on the command line, which
// wins over the file.
TEST_F(FrontEndTest, AnOptionsFileGivesOptionsTheCommandLineOverrides) {
    std::ofstream(m_dir / "run.ini") << "frames = 2\nlevel = 4\ndump = o.json\n";
    std::ofstream(m_dir / "far.ini") << "level = 40\n";
    std::ofstream(m_dir / "typo.ini") << "levle = 4\n";
    auto run = game({"--options", (m_dir / "run.ini").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readJson(m_dir / "o.json")["global"]["runLevel"], 4);
    // Only the level is overridden; the frame count and the dump name still come from the file, so
    // o.json is written anew with 7 in place of 4.
    auto wins = game({"--options", (m_dir / "run.ini").string(), "--level", "7"});
    ASSERT_EQ(wins.exitCode, 0) << wins.output;
    EXPECT_EQ(readJson(m_dir / "o.json")["global"]["runLevel"], 7);
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"far.ini", "--level wants a level from 1 to 25, not \"40\""},
        {"typo.ini", "--options: "},
        {"missing.ini", "--options: "},
    };
    for (const Case& c : cases) {
        // The --frames here keeps a run from being refused merely because --headless lacks a
        // length, which would hide the reason under test. The file missing.ini is never created.
        auto result = game({"--options", (m_dir / c.file).string(), "--frames", "1"});
        EXPECT_EQ(result.exitCode, 2) << c.file << ": " << result.output;
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    }
}

TEST_F(FrontEndTest, VersionNamesTheProjectVersionAndTheRevision) {
    auto result = runProgram(testsupport::binDir() + "/hoofcharge", {"--version"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // rfind() with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(
        result.output.rfind(std::string("hoofcharge ") + HOOF_TEST_PROJECT_VERSION + " (git ", 0),
        0u)
        << result.output;
    // An empty revision would still pass the prefix test, so it is ruled out separately.
    EXPECT_EQ(result.output.find("(git )"), std::string::npos) << result.output;
}

TEST_F(FrontEndTest, AQuotedScriptPathMayHoldBlanks) {
    fs::create_directories(m_dir / "my shots");
    // Both kinds of quotes are tried. The # inside the quotes belongs to the file name, while the
    // one after the blank starts a comment.
    std::ofstream(m_dir / "quoted.script")
        << "wait 0.1\nscreenshot \"my shots/a.png\"\ndump 'my shots/#b.json' # comment\n";
    auto result = game({"--script", (m_dir / "quoted.script").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(fs::exists(m_dir / "my shots" / "a.png"));
    EXPECT_TRUE(readJson(m_dir / "my shots" / "#b.json").is_object());
}

// A node's world box is where it is on screen: tapping the centre of the cancel button's
// box closes the quit question, with the button's click sound.
TEST_F(FrontEndTest, WorldBoxesLocateNodesForTaps) {
    std::ofstream(m_dir / "find.script") << kQuitQuestionScript << "dump find.json\n";
    // Both runs use the same seed and the same opening commands, so the box measured in this one
    // is valid for the tap in the second.
    auto found = game({"--seed", "7", "--script", (m_dir / "find.script").string()});
    ASSERT_EQ(found.exitCode, 0) << found.output;
    auto dump = readJson(m_dir / "find.json");
    const auto& scene = dump["scene"];
    EXPECT_EQ(scene["world"], (nlohmann::json{{"x", 0}, {"y", 0}, {"w", 480}, {"h", 900}}));
    const nlohmann::json* cancel = findNode(scene, "ControlButton", kCancelButtonTag);
    const nlohmann::json* sure = findNode(scene, "ControlButton", kSureButtonTag);
    // Both pointers are dereferenced below, so the test has to stop here if either is null.
    ASSERT_TRUE(cancel && sure) << "no quit question buttons in the dump";
    const auto& box = (*cancel)["world"];
    double cx = box["x"].get<double>() + box["w"].get<double>() / 2;
    double cy = box["y"].get<double>() + box["h"].get<double>() / 2;
    EXPECT_GT(box["w"].get<double>(), 20);
    // The cancel button's centre lies right of the sure button's right edge, so the tap cannot
    // land on the button that confirms.
    EXPECT_GT(cx, (*sure)["world"]["x"].get<double>() + (*sure)["world"]["w"].get<double>());

    std::ofstream(m_dir / "tap.script")
        << kQuitQuestionScript << "tap " << cx << " " << cy << "\nwait 0.2\ndump tap.json\n";
    auto tapped = game({"--seed", "7", "--script", (m_dir / "tap.script").string()});
    ASSERT_EQ(tapped.exitCode, 0) << tapped.output;
    auto after = readJson(m_dir / "tap.json");
    // findNode() passes over hidden nodes, so the question counts as closed whether it was removed
    // or only made invisible.
    EXPECT_EQ(findNode(after["scene"], "ControlButton", kCancelButtonTag), nullptr);
    auto audio = after["audio"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(audio.begin(), audio.end(), "playEffect Music/btn.wav"), audio.end());

    // The same tap in a window, with ALSA asked for on a machine without a sound card:
    // the click opens the audio device, which fails; one line says so, ALSA says nothing.
    if (fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    // env sets the audio driver for the child alone, leaving this process's environment as it is.
    // Leaving out --headless is what makes the game open a window.
    auto window = runProgram(
        "/usr/bin/env",
        {"SDL_AUDIODRIVER=alsa", testsupport::binDir() + "/hoofcharge", "--seed", "7", "--data-dir",
         (m_dir / "data").string(), "--script", (m_dir / "tap.script").string(), "--frames", "1"},
        m_dir.string());
    ASSERT_EQ(window.exitCode, 0) << window.output;
    EXPECT_EQ(window.output.find("ALSA lib"), std::string::npos) << window.output;
    std::istringstream lines(window.output);
    int audioLines = 0;
    // Both spellings are tried in one condition, so a line that holds the two still counts once.
    for (std::string line; std::getline(lines, line);)
        if (line.find("audio") != std::string::npos || line.find("Audio") != std::string::npos)
            ++audioLines;
    EXPECT_EQ(audioLines, 1) << window.output;
}

// The window opens at the size it was left at, unless the command line asks for one; the
// size is kept in the data directory's "window-size".
TEST_F(FrontEndTest, TheWindowRemembersItsSize) {
    // With --window-scale 0.5 the size is 480 x 0.5 = 240 by 900 x 0.5 = 450, and it replaces the
    // stored one. Text that is no size, and 50 50, both fall back to 480 900.
    struct Case {
        const char* stored;  // nullptr: no file
        std::vector<std::string> args;
        const char* kept;
    } cases[] = {
        {nullptr, {}, "480 900\n"},
        {"600 1000\n", {}, "600 1000\n"},
        {"600 1000\n", {"--window-scale", "0.5"}, "240 450\n"},
        {"wide\n", {}, "480 900\n"},
        {"50 50\n", {}, "480 900\n"},
    };
    for (const Case& c : cases) {
        fs::path data = m_dir / "window";
        // The directory is emptied for each case, or the size kept by the previous case would
        // stand in for "no file".
        fs::remove_all(data);
        fs::create_directories(data);
        if (c.stored) std::ofstream(data / "window-size") << c.stored;
        std::vector<std::string> args = {"--data-dir", data.string(), "--frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = runProgram(testsupport::binDir() + "/hoofcharge", args, m_dir.string());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::ifstream in(data / "window-size");
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), c.kept) << (c.stored ? c.stored : "no file");
    }
}

TEST_F(FrontEndTest, BackKeyOpensTheQuitConfirmationInRealGlyphs) {
    auto result = game({"--seed", "7", "--script", scriptPath("quit_confirm.script")});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::vector<std::string> texts;
    collectTexts(readJson(m_dir / "quit_confirm.json")["scene"], &texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "确定退出游戏吗？"), texts.end());

    // The message text is orange (255, 102, 1); real glyphs leave many such pixels in the
    // upper half of the box, a missing font or a placeholder leaves none.
    SDL_Surface* loaded = IMG_Load((m_dir / "quit_confirm.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // IMG_Load() chooses the pixel format by the file. RGBA32 fixes the bytes in memory as red,
    // green, blue, alpha on any byte order, which the p[0] to p[2] tests below depend on.
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a separate surface, so the loaded one can go at once, even if the
    // conversion failed.
    SDL_FreeSurface(loaded);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 480);
    EXPECT_EQ(picture->h, 900);
    int orange = 0;
    for (int y = 0; y < picture->h; ++y) {
        // pitch is the length of a row in bytes and may include padding, so rows are stepped by it
        // and not by 4 x width.
        auto* row = static_cast<Uint8*>(picture->pixels) + y * picture->pitch;
        for (int x = 0; x < picture->w; ++x) {
            Uint8* p = row + 4 * x;
            // The ranges leave room around (255, 102, 1) for the blended pixels at glyph edges.
            if (p[0] > 200 && p[1] > 60 && p[1] < 140 && p[2] < 60) ++orange;
        }
    }
    SDL_FreeSurface(picture);
    EXPECT_GT(orange, 150) << "no text-coloured pixels: the glyphs did not render";
}

TEST_F(FrontEndTest, SeededHeadlessRunsAreDeterministic) {
    auto first = game({"--seed", "42", "--frames", "90", "--dump", "a.json"});
    // The second run writes to another name but starts in the data directory the first has used,
    // so whatever that run stored must not alter the dump either.
    auto second = game({"--seed", "42", "--frames", "90", "--dump", "b.json"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(readJson(m_dir / "a.json"), readJson(m_dir / "b.json"));
}

TEST_F(FrontEndTest, ADumpSurvivesStoredTextThatIsNotUtf8) {
    // The settings store keeps such values; every later dump must still be written.
    std::ofstream(m_dir / "bytes.script") << "setting Probe \xff\xfe ok\ndump d.json\n";
    auto result = game({"--script", (m_dir / "bytes.script").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto dump = readJson(m_dir / "d.json");
    // Neither byte can occur in UTF-8, and each is replaced by its own U+FFFD, written EF BF BD;
    // hence two of them before " ok".
    EXPECT_EQ(dump["settings"]["Probe"], "\xEF\xBF\xBD\xEF\xBF\xBD ok");

    // A new process without the script has to find the value in the data directory, which shows
    // that the stored text can be loaded and dumped again.
    auto again = game({"--frames", "1", "--dump", "again.json"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(readJson(m_dir / "again.json")["settings"]["Probe"], dump["settings"]["Probe"]);
}

TEST_F(FrontEndTest, ScriptCommandsTakeTheirFramesAndNoMore) {
    // wait S: round(S x 60) frames; down/move/up/back one; tap two; a swipe one for the
    // down, one per move over its seconds (0.1 s by default), one for the up.
    std::ofstream(m_dir / "timing.script") << "wait 0.5\ndump a.json\n"
                                              "tap 5 5\ndump b.json\n"
                                              "wait 0.004\nsetting K v\ndump c.json\n"
                                              "swipe 5 5 50 5\ndump d.json\n"
                                              "swipe 5 5 50 5 0.25\nback\ndump e.json\n";
    auto result = game({"--script", (m_dir / "timing.script").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The running count: 30 for the wait; 32 after the tap; still 32, as 0.004 x 60 = 0.24 rounds
    // to 0 and a setting takes no frame; 32 + 1 + 6 + 1 = 40 after the default swipe; 40 + 1 + 15
    // + 1 = 57 after the 0.25 s swipe, and 58 with back.
    struct Case {
        const char* file;
        long frame;
    } cases[] = {{"a.json", 30}, {"b.json", 32}, {"c.json", 32}, {"d.json", 40}, {"e.json", 58}};
    for (const Case& c : cases)
        EXPECT_EQ(readJson(m_dir / c.file)["frame"].get<long>(), c.frame) << c.file;
}
