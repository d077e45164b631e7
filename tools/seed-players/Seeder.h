#pragma once
// Writes seeded players into a server database, SQLite or PostgreSQL, in one transaction:
// either all of them are there afterwards or none (a failure rolls back). The schema is
// the server's own: the database is opened once through hoofserver::GameStore first, which
// creates or migrates it exactly as the server does at start-up. A database that already
// holds players is refused unless `append` is set; appended players get the ids, phone
// serials and registration times after the ones there. For a load larger than what is
// there, the tables' secondary indexes are dropped and rebuilt in the same transaction
// (their definitions are read from the database, so the server's schema stays the one
// source), which is much faster than keeping them up to date row by row.

#include <cstdint>
#include <string>
#include <vector>

#include "PlayerGenerator.h"

namespace seedplayers {

struct SeedRequest {
    std::string db;  // a file path (SQLite) or a postgresql:// URI
    std::int64_t count = 0;
    bool append = false;
    std::uint64_t seed = 1;
    std::int64_t now = 0;  // Unix seconds; players registered over the two years before
    std::uint64_t pwhashOps = 2;
    std::uint64_t pwhashMemBytes = 64 << 20;
    std::vector<std::string> knownHashes;
    std::vector<hoofserver::PropRule> props;
};

struct SeedReport {
    std::string where;  // the database, for messages (no password)
    std::int64_t existing = 0;
    std::int64_t firstId = 0;
    std::int64_t firstPhone = 0;
    std::int64_t propRows = 0;
};

// What is already in the database, found by either backend.
struct Existing {
    std::int64_t players = 0, maxId = 0, maxSerial = 0, maxCreated = 0;
};

// The generator's settings for a seeding after `existing`, with what it found and the
// first id and phone in *report; false with a reason when the database holds players and
// `append` is not set, or when the phone serials would run out.
bool planSeeding(const SeedRequest& request, const Existing& existing, SeedReport* report,
                 GeneratorSettings* plan, std::string* error);
// True when the load is at least as large as what is there: the secondary indexes are then
// dropped before it and built again after it.
bool rebuildsIndexes(const SeedRequest& request, const Existing& existing);

bool seedSqlite(const SeedRequest& request, SeedReport* report, std::string* error);
bool seedPostgres(const SeedRequest& request, SeedReport* report, std::string* error);

}  // namespace seedplayers
