// Every chapter's big-boss level won through the executable by the replaying player of
// RoadReplay.h: it runs to each stone that comes down, dodges what is about to hit,
// takes every revival and struggles free of holds. The stones it catches fly at the boss;
// five hits open the level complete panel as won.

#include <gtest/gtest.h>

#include "RoadReplay.h"

namespace fs = std::filesystem;
using namespace roadplayer;

namespace {

constexpr long kFrameLimit = 240 * 60;  // the boss must fall within 4 minutes of play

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

    fs::path m_dir;
};

// Over at the level complete or failed panel; else the runner's moves towards the stones.
Decision towardsTheStones(const View& view) {
    Decision decision;
    if (view.first("GameOver") || view.first("GameFaile")) {
        decision.kind = Decision::Kind::Over;
        return decision;
    }
    decision.commands = runnerMoves(view, "MoveDownStone");
    if (!decision.commands.empty()) decision.kind = Decision::Kind::Act;
    return decision;
}

}  // namespace

TEST_P(BossLevelWinTest, AScriptedPlayerBeatsTheBigBoss) {
    // The first-run guide of a boss level is marked as seen by an earlier start.
    ASSERT_EQ(game("setting IsGuide2 true\nquit\n").exitCode, 0);
    Replay player(m_dir, "", [this](const std::string& script) { return game(script); });
    json last;
    std::string error;
    bool over = player.play(towardsTheStones, kFrameLimit, &last, &error);
    std::ofstream(m_dir / "played.script") << player.script();
    ASSERT_TRUE(over) << "level " << GetParam() << ": " << error << " (KEEPX=1 keeps " << m_dir
                      << "/played.script)";
    View view(last);
    const json* panel = view.first("GameOver");
    ASSERT_NE(panel, nullptr) << "level " << GetParam() << " lost: " << view.summary();
    EXPECT_EQ((*panel)["state"]["won"], true) << view.summary();
    const json* boss = view.first("BigBoss");
    ASSERT_NE(boss, nullptr) << "the boss stays on the road under the panel";
    EXPECT_LE((*boss)["state"]["blood"].get<int>(), 0) << "five stones hit";
    EXPECT_EQ(last["global"]["runLevel"], GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryChapter, BossLevelWinTest, ::testing::Values(5, 10, 15, 20, 25),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });
