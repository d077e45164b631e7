// Every chapter's big-boss level won through the executable by a scripted player. The
// script cannot be fed while the game runs, but a headless run is deterministic, so the
// player steers by replaying: each round runs the game from the start with the script
// played so far, followed by a look-ahead of dumps a tenth of a second apart and no new
// input. The first dump where the player wants to act (steer to a falling stone, dodge,
// revive, struggle free) ends the round: the waits up to it and the action join the
// script. A round without an action keeps its whole look-ahead. The stones the runner
// catches fly at the boss; five hits open the level complete panel as won.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "Process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kLookAhead = 10;        // dumps per round
constexpr const char* kStep = "0.1";  // seconds between them: 6 frames
constexpr int kStepFrames = 6;
constexpr long kFrameLimit = 240 * 60;  // the boss must fall within 4 minutes of play
constexpr int kRoundLimit = 1000;
// The revival offer's confirm button, in design units.
constexpr const char* kReviveTap = "tap 140 75";

// Road objects that cost blood or bind the runner when they reach it.
const std::set<std::string> kHarmful = {"ClassPig",      "SmallBoss",  "ClassFences", "Cobwebs",
                                        "MoveMud",       "MoveSand",   "MoveMagma",   "MoveIce",
                                        "ClassBianBian", "AbsorbStar", "BossFire"};

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

Box worldOf(const json& node) {
    const json& w = node["world"];
    return {w["x"].get<double>(), w["y"].get<double>(), w["w"].get<double>(), w["h"].get<double>()};
}

void flatten(const json& node, std::vector<const json*>* out) {
    out->push_back(&node);
    if (!node.contains("children")) return;
    for (const json& child : node["children"])
        flatten(child, out);
}

// One dump, seen the way the player reads it.
struct View {
    explicit View(const json& dump) { flatten(dump["scene"], &nodes); }
    std::vector<const json*> all(const std::string& type) const {
        std::vector<const json*> found;
        for (const json* node : nodes)
            if (node->value("type", "") == type) found.push_back(node);
        return found;
    }
    const json* first(const std::string& type) const {
        auto found = all(type);
        return found.empty() ? nullptr : found[0];
    }
    std::vector<const json*> nodes;
};

// What the player does at one dump.
struct Decision {
    enum class Kind { Wait, Act, Over } kind = Kind::Wait;
    std::vector<std::string> commands;
    json result;  // the level complete or failed panel's state, once over
};

std::string tapAtCentre(const Box& box) {
    std::ostringstream tap;
    tap << "tap " << box.x + box.w / 2 << " " << box.y + box.h / 2;
    return tap.str();
}

// Taps on the struggle button, while it shows, as many as may still be needed (the HUD
// draws the number needed, 5 to 10, at the first tap).
std::vector<std::string> struggleTaps(const View& view) {
    const json* hud = view.first("GameInterface");
    int left = 10;
    if (hud && (*hud)["state"]["struggleNeed"].get<int>() > 0)
        left = (*hud)["state"]["struggleNeed"].get<int>() -
               (*hud)["state"]["struggleCount"].get<int>();
    for (const json* node : view.all("ControlButton"))
        if (node->value("picture", "") == "GameInterface/Struggle1.png" &&
            node->value("visible", false))
            return std::vector<std::string>(std::max(left, 1), tapAtCentre(worldOf(*node)));
    return {};
}

// The keys that take the runner from `lane` to `target`: all at once when each key moves
// one lane (a frozen runner needs two left keys a lane), else one key to be looked at.
std::vector<std::string> steerKeys(const json& runner, int lane, int target) {
    bool right = target > lane;
    std::string key = right != runner["dizzy"].get<bool>() ? "key right" : "key left";
    if (runner["dizzy"].get<bool>() || runner["skidding"].get<bool>()) return {key};
    int presses = std::abs(target - lane) * (!right && runner["frozen"].get<bool>() ? 2 : 1);
    return std::vector<std::string>(presses, key);
}

// True when a harmful object in `lane` is about to reach the runner's box.
bool dangerIn(const View& view, int lane, const Box& runner) {
    for (const json* node : view.nodes) {
        if (!kHarmful.count(node->value("type", "")) || !node->contains("state")) continue;
        const json& state = (*node)["state"];
        if (state.value("lane", -1) != lane) continue;
        Box box = worldOf(*node);
        if (box.y < runner.y + runner.h + 120 && box.y + box.h > runner.y) return true;
    }
    return false;
}

// The lane to run to: the lowest stone still to come, else away from what is near.
std::optional<int> targetLane(const View& view, int lane, const Box& runner) {
    const json* lowest = nullptr;
    for (const json* stone : view.all("MoveDownStone")) {
        Box box = worldOf(*stone);
        if ((*stone)["state"]["state"] == "eaten" || box.y + box.h <= runner.y + 10) continue;
        if (!lowest || box.y < worldOf(*lowest).y) lowest = stone;
    }
    if (lowest) return (*lowest)["state"]["lane"].get<int>();
    if (!dangerIn(view, lane, runner)) return std::nullopt;
    for (int distance = 1; distance < 5; ++distance)
        for (int other : {lane - distance, lane + distance})
            if (other >= 0 && other < 5 && !dangerIn(view, other, runner)) return other;
    return std::nullopt;
}

Decision decide(const View& view) {
    Decision decision;
    if (const json* panel = view.first("GameOver")) {
        decision.kind = Decision::Kind::Over;
        decision.result = (*panel)["state"];
        return decision;
    }
    if (const json* failed = view.first("GameFaile")) {
        decision.kind = Decision::Kind::Over;
        decision.result = {{"won", false}, {"failed", failed->value("type", "")}};
        return decision;
    }
    const json* person = view.first("ClassPerson");
    if (!person || view.first("ChestUI")) return decision;  // a chest's countdown runs out
    const json& runner = (*person)["state"];
    if (runner["dead"].get<bool>()) {
        if (view.first("MsgBox")) decision.commands = {kReviveTap};
    } else if (runner["held"].get<bool>()) {
        decision.commands = struggleTaps(view);
    } else {
        int lane = runner["lane"].get<int>();
        auto target = targetLane(view, lane, worldOf(*person));
        if (target && *target != lane) decision.commands = steerKeys(runner, lane, *target);
    }
    if (!decision.commands.empty()) decision.kind = Decision::Kind::Act;
    return decision;
}

json readJson(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

class BossLevelWinTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("hoofcharge-boss-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(GetParam()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override {
        if (!std::getenv("KEEPX")) fs::remove_all(m_dir);
    }

    testsupport::ProcessResult game(const std::string& script) {
        std::ofstream(m_dir / "round.script") << script;
        return testsupport::runProgram(
            testsupport::binDir() + "/hoofcharge",
            {"--headless", "--seed", "7", "--data-dir", (m_dir / "data").string(), "--level",
             std::to_string(GetParam()), "--script", (m_dir / "round.script").string()},
            m_dir.string());
    }

    // One round: the script so far, then the look-ahead. Returns the last dump read, so
    // that a failure can say where the run stood.
    json round(Decision* outcome) {
        std::string script = m_script;
        for (int k = 0; k < kLookAhead; ++k)
            script += std::string("wait ") + kStep + "\ndump ahead" + std::to_string(k) + ".json\n";
        auto result = game(script);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        json dump;
        for (int k = 0; k < kLookAhead; ++k) {
            dump = readJson(m_dir / ("ahead" + std::to_string(k) + ".json"));
            if (dump.is_discarded()) break;
            *outcome = decide(View(dump));
            if (outcome->kind == Decision::Kind::Wait) continue;
            commit(k + 1, outcome->commands);
            return dump;
        }
        commit(kLookAhead, {});
        return dump;
    }
    void commit(int steps, const std::vector<std::string>& commands) {
        for (int k = 0; k < steps; ++k)
            m_script += std::string("wait ") + kStep + "\n";
        m_frames += steps * kStepFrames;
        for (const std::string& command : commands)
            m_script += command + "\n";
    }

    static std::string whereItStood(const json& dump) {
        if (dump.is_discarded() || dump.is_null()) return "no dump";
        View view(dump);
        std::ostringstream out;
        out << "frame " << dump.value("frame", -1);
        if (const json* boss = view.first("BigBoss")) out << ", boss " << (*boss)["state"].dump();
        if (const json* runner = view.first("ClassPerson"))
            out << ", runner " << (*runner)["state"].dump();
        return out.str();
    }

    fs::path m_dir;
    std::string m_script;
    long m_frames = 0;
};

}  // namespace

TEST_P(BossLevelWinTest, AScriptedPlayerBeatsTheBigBoss) {
    // The first-run guide of a boss level is marked as seen by an earlier start.
    ASSERT_EQ(game("setting IsGuide2 true\nquit\n").exitCode, 0);
    Decision outcome;
    json last;
    int rounds = 0;
    while (outcome.kind != Decision::Kind::Over && m_frames < kFrameLimit &&
           rounds++ < kRoundLimit && !HasFailure())
        last = round(&outcome);
    std::ofstream(m_dir / "played.script") << m_script;
    ASSERT_TRUE(outcome.kind == Decision::Kind::Over)
        << "level " << GetParam() << " still running after " << rounds << " rounds; "
        << whereItStood(last) << " (KEEPX=1 keeps " << m_dir << "/played.script)";
    EXPECT_EQ(outcome.result.value("won", false), true)
        << "level " << GetParam() << " ended lost: " << outcome.result.dump() << "; "
        << whereItStood(last);
    View view(last);
    const json* boss = view.first("BigBoss");
    ASSERT_NE(boss, nullptr) << "the boss stays on the road under the panel";
    EXPECT_LE((*boss)["state"]["blood"].get<int>(), 0) << "five stones hit";
    EXPECT_EQ(last["global"]["runLevel"], GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryChapter, BossLevelWinTest, ::testing::Values(5, 10, 15, 20, 25),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });
