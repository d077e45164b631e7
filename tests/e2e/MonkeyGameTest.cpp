// The monkey over the game itself, in-process: for each seed of the table, the title page
// and every screen reachable from it take the monkey's events without a crash, a
// sanitizer report, a stuck screen or an end of the game. Seeds that once found a fault
// join the table. By hand: HOOF_MONKEY_EVENTS=500000 HOOF_MONKEY_SEEDS=4,5,6 for other
// seeds and longer runs.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../game/frame/FrameFixture.h"
#include "GameApplication.h"
#include "frame/GameConfig.h"
#include "frontend/Monkey.h"

namespace {

// The seeds: 1, 2 and 3 (each found the touch dispatcher's use-after-free in the daily
// tasks list within 100,000 events under ASan); HOOF_MONKEY_SEEDS replaces them.
std::vector<unsigned> seedTable() {
    std::vector<unsigned> seeds;
    if (const char* text = std::getenv("HOOF_MONKEY_SEEDS")) {
        std::stringstream list(text);
        for (std::string seed; std::getline(list, seed, ',');)
            seeds.push_back(static_cast<unsigned>(std::stoul(seed)));
    }
    if (seeds.empty()) seeds = {1, 2, 3};
    return seeds;
}

// Events per seed; HOOF_MONKEY_EVENTS changes it for longer runs by hand.
long eventsPerSeed() {
    const char* text = std::getenv("HOOF_MONKEY_EVENTS");
    return text ? std::atol(text) : 20000;
}

class MonkeyGameTest : public FrameFixture, public ::testing::WithParamInterface<unsigned> {};

TEST_P(MonkeyGameTest, EveryScreenTakesTheEventsOfTheSeed) {
    const unsigned seed = GetParam();
    std::string error;
    ASSERT_TRUE(GameConfig::getInstance().set("serverBaseUrl", "http://127.0.0.1:9", &error));
    engine::Random::unlock();
    engine::Random::seed(seed, true);
    GameApplication application(480, 900);
    ASSERT_TRUE(application.applicationDidFinishLaunching());
    frontend::Monkey monkey(seed, eventsPerSeed());
    while (!monkey.finished())
        monkey.step();
    std::printf("%s\n", monkey.summary().c_str());
    EXPECT_EQ(monkey.failure(), "") << "at event " << monkey.eventsSent() << " of seed " << seed;
    GameConfig::getInstance().reset();
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyGameTest, ::testing::ValuesIn(seedTable()));

}  // namespace
