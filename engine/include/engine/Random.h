#pragma once
// The one pseudo-random generator behind every "random mod n" of the game. Deterministic
// runs (tests, --seed) fix the seed once and lock it, so that the game's own re-seeding
// with the clock no longer changes the sequence. Main thread only.

#include <cstdint>

namespace engine {

class Random {
public:
    // Seeds the generator. With lock true, later seed()/seedWithTime() calls are ignored
    // until unlock().
    static void seed(std::uint32_t value, bool lock = false);
    static void unlock();
    // Seeds with the current time in seconds, as the game does before some draws; ignored
    // while the seed is locked.
    static void seedWithTime();
    // A non-negative integer in [0, 2^31 - 1].
    static int next();
    // next() % n for n > 0; 0 for n <= 0.
    static int nextMod(int n);
};

}  // namespace engine
