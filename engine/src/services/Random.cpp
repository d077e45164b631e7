/*
 * Serves all callers from one shared Mersenne Twister, with a lock flag that makes a chosen seed
 * withstand later unlocked seeding.
 */
#include "engine/Random.h"

#include <ctime>
#include <random>

namespace engine {
namespace {

struct State {
    std::mt19937 generator{5489u};
    bool locked = false;
};

State& state() {
    static State instance;
    return instance;
}

}  // namespace

void Random::seed(std::uint32_t value, bool lock) {
    State& s = state();
    // Seeding with lock set takes effect even over an earlier lock.
    if (s.locked && !lock) return;
    s.generator.seed(value);
    s.locked = lock;
}

void Random::unlock() {
    state().locked = false;
}

void Random::seedWithTime() {
    if (state().locked) return;
    state().generator.seed(static_cast<std::uint32_t>(std::time(nullptr)));
}

int Random::next() {
    // Dropping one bit leaves 0 to 2^31 - 1, so the int is never negative.
    return static_cast<int>(state().generator() >> 1);
}

int Random::nextMod(int n) {
    return n > 0 ? next() % n : 0;
}

}  // namespace engine
