/*
 * Decides, without touching a database, where a new seeding starts and whether it may run. A
 * backend passes in what it found as Existing; planSeeding turns that and the request into
 * generator settings, and rebuildsIndexes chooses the way of loading.
 */
#include "Seeder.h"

#include <algorithm>

namespace seedplayers {

namespace {
constexpr std::int64_t kHistorySeconds = 730LL * 86400;
}

bool planSeeding(const SeedRequest& request, const Existing& existing, SeedReport* report,
                 GeneratorSettings* plan, std::string* error) {
    report->existing = existing.players;
    if (existing.players > 0 && !request.append) {
        *error = report->where + " already holds " + std::to_string(existing.players) +
                 " players: nothing written (--append adds the new players after them)";
        return false;
    }
    plan->seed = request.seed;
    plan->count = request.count;
    plan->firstId = existing.maxId + 1;
    plan->firstPhone = existing.maxSerial + 1;
    // With a highest serial of 99,999,990, nine more players end exactly at 99,999,999; a tenth is
    // refused.
    if (plan->firstPhone + request.count - 1 > kMaxPhoneSerial) {
        *error = "the seeded phone numbers (" + std::string(kPhonePrefix) +
                 "xxxxxxxx) would run out: at most " +
                 std::to_string(kMaxPhoneSerial - existing.maxSerial) + " more players";
        return false;
    }
    // If the newest account is later than now, both ends fall on the second after it and all new
    // players share that time.
    plan->createdFrom = std::max(request.now - kHistorySeconds, existing.maxCreated + 1);
    plan->createdTo = std::max(plan->createdFrom, request.now);
    plan->pwhashOps = request.pwhashOps;
    plan->pwhashMemBytes = request.pwhashMemBytes;
    plan->knownHashes = request.knownHashes;
    plan->props = request.props;
    report->firstId = plan->firstId;
    report->firstPhone = plan->firstPhone;
    return true;
}

bool rebuildsIndexes(const SeedRequest& request, const Existing& existing) {
    // An empty database always qualifies; 1000 players added to 1000 do, 999 do not.
    return request.count >= existing.players;
}

}  // namespace seedplayers
