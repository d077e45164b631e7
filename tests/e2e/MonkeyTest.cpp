// A random-input "monkey" run: seeded random taps, swipes, presses and back keys over the
// whole window must never crash the game or end it with a failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "Process.h"

namespace fs = std::filesystem;

namespace {

// Draws the commands from one generator, so on a given standard library the same seed and count
// give the same script; adding or reordering a draw changes everything after it.
std::string monkeyScript(unsigned seed, int commands) {
    std::mt19937 random(seed);
    // The ranges reach 20 units past a 480 by 900 area on each side, so some touches fall outside
    // it.
    std::uniform_real_distribution<float> x(-20, 500), y(-20, 920), seconds(0, 0.4f);
    std::ostringstream script;
    for (int i = 0; i < commands; ++i) {
        // Taps take two of the six values, so they come up about twice as often as each other
        // kind.
        switch (random() % 6) {
            case 0:
            case 1:
                script << "tap " << x(random) << ' ' << y(random) << '\n';
                break;
            case 2:
                script << "swipe " << x(random) << ' ' << y(random) << ' ' << x(random) << ' '
                       << y(random) << ' ' << seconds(random) << '\n';
                break;
            case 3:
                script << "back\n";
                break;
            case 4:
                script << "down " << x(random) << ' ' << y(random) << "\nmove " << x(random) << ' '
                       << y(random) << '\n';
                // About half the time no release is written, so later commands run with this touch
                // still down.
                if (random() % 2) script << "up " << x(random) << ' ' << y(random) << '\n';
                break;
            default:
                script << "wait " << seconds(random) << '\n';
                break;
        }
    }
    script << "dump end.json\n";
    return script.str();
}

}  // namespace

TEST(MonkeyTest, RandomInputNeverCrashesTheGame) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        fs::path dir =
            fs::temp_directory_path() /
            ("hoofcharge-monkey-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the game starts.
        std::ofstream(dir / "monkey.script") << monkeyScript(seed, 400);
        auto result = testsupport::runProgram(
            testsupport::binDir() + "/hoofcharge",
            {"--headless", "--seed", std::to_string(seed), "--data-dir", (dir / "data").string(),
             "--server", "http://127.0.0.1:9", "--script", (dir / "monkey.script").string()},
            dir.string());
        // A failed expectation doesn't stop the loop: the directory is still removed and the
        // remaining seeds run.
        EXPECT_EQ(result.exitCode, 0) << "seed " << seed << "\n" << result.output;
        fs::remove_all(dir);
    }
}
