#pragma once
// Makes the players the seeding tool writes: realistic, reproducible rows of the server's
// accounts and prop_levels tables. Player number i (0-based within one seeding) is a pure
// function of the seed and i, so two runs with the same seed write the same players. Levels
// are skewed towards the first chapters, scores follow the levels and are multiples of ten
// (so many players share a score, as on a real board), nicknames mix Chinese and Latin,
// registration times rise with the account id. Not thread-safe: one generator per thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PropsTable.h"

namespace seedplayers {

struct SeededPlayer {
    std::int64_t id = 0;
    std::string phone, name, passwordHash;
    std::int64_t gold = 0, score = 0, curpoints = 1, resurrection = 0;
    std::string giftDay, imei, imsi, channelId, channelName;
    std::int64_t created = 0;
    std::vector<std::pair<std::string, std::int64_t>> props;  // prop number, level
};

struct GeneratorSettings {
    std::uint64_t seed = 1;
    std::int64_t firstId = 1;      // id of player 0
    std::int64_t firstPhone = 1;   // phone serial of player 0 (see phoneFor)
    std::int64_t count = 0;        // players in this seeding
    std::int64_t createdFrom = 0;  // registration time of player 0 (Unix seconds)
    std::int64_t createdTo = 0;    // and of the last one
    std::uint64_t pwhashOps = 2;   // the cost written into the stored hashes
    std::uint64_t pwhashMemBytes = 64 << 20;
    // Hashes of the known password, given to players 0, 1, ... in turn.
    std::vector<std::string> knownHashes;
    std::vector<hoofserver::PropRule> props;
};

// The phone numbers of seeded players: "100" and an 8-digit serial. No real mobile number
// starts with 100, so seeded accounts never take a number a real player could register.
std::string phoneFor(std::int64_t serial);
constexpr std::int64_t kMaxPhoneSerial = 99'999'999;
constexpr const char* kPhonePrefix = "100";

class PlayerGenerator {
public:
    explicit PlayerGenerator(GeneratorSettings settings);
    // Fills *player with player number `index` (0 <= index < count).
    void make(std::int64_t index, SeededPlayer* player);

private:
    std::string nickname();
    std::string filledHash();
    std::string digits(int count);
    std::uint64_t next();
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    std::int64_t below(std::int64_t bound) {
        return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(bound));
    }

    GeneratorSettings m_settings;
    std::string m_hashPrefix;
    std::uint64_t m_state = 0;
};

}  // namespace seedplayers
