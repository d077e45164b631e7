// The SQLite side of the seeding: one IMMEDIATE transaction over prepared statements. The
// load runs in rollback-journal mode (the pages go to the database file once, not first to
// a write-ahead log as large as the data); the database is put back into WAL mode after it.

#include <sqlite3.h>

#include <memory>

#include "GameStore.h"
#include "SchemaSteps.h"
#include "Seeder.h"

namespace seedplayers {
namespace {

struct Database {
    sqlite3* db = nullptr;
    ~Database() {
        if (db) sqlite3_close(db);
    }
};

struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    Prepared(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Prepared() { sqlite3_finalize(stmt); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
};

bool exec(sqlite3* db, const std::string& sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

std::int64_t number(sqlite3* db, const char* sql) {
    Prepared s(db, sql);
    return s.stmt && sqlite3_step(s.stmt) == SQLITE_ROW ? sqlite3_column_int64(s.stmt, 0) : 0;
}

Existing existingPlayers(sqlite3* db) {
    Existing e;
    e.players = number(db, "SELECT count(*) FROM accounts");
    e.maxId = number(db, "SELECT coalesce(max(id), 0) FROM accounts");
    e.maxCreated = number(db, "SELECT coalesce(max(created), 0) FROM accounts");
    e.maxSerial = number(db,
                         "SELECT coalesce(max(CAST(substr(phone, 4) AS INTEGER)), 0) FROM accounts "
                         "WHERE phone LIKE '100%' AND length(phone) = 11");
    return e;
}

// The CREATE statements of the secondary indexes of the seeded tables (not the ones
// behind PRIMARY KEY and UNIQUE, which SQLite makes itself) and of the accounts' triggers
// (the board's counts, made afresh after the load instead).
std::vector<std::pair<std::string, std::string>> droppedForTheLoad(sqlite3* db) {
    Prepared s(db,
               "SELECT type || ' \"' || name || '\"', sql FROM sqlite_master "
               "WHERE sql IS NOT NULL AND ((type = 'index' AND tbl_name IN ('accounts', "
               "'prop_levels')) OR (type = 'trigger' AND tbl_name = 'accounts')) "
               "ORDER BY type");
    std::vector<std::pair<std::string, std::string>> out;
    while (s.stmt && sqlite3_step(s.stmt) == SQLITE_ROW) {
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1)));
    }
    return out;
}

void bindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

bool insertPlayers(sqlite3* db, const GeneratorSettings& plan, SeedReport* report,
                   std::string* error) {
    Prepared account(db,
                     "INSERT INTO accounts(id, phone, name, password_hash, gold, score, "
                     "curpoints, resurrection, gift_day, imei, imsi, channel_id, channel_name, "
                     "created) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Prepared prop(db, "INSERT INTO prop_levels(user_id, number, level) VALUES(?, ?, ?)");
    if (!account.stmt || !prop.stmt) {
        *error = std::string("cannot prepare the inserts: ") + sqlite3_errmsg(db);
        return false;
    }
    PlayerGenerator generator(plan);
    SeededPlayer p;
    for (std::int64_t i = 0; i < plan.count; ++i) {
        generator.make(i, &p);
        sqlite3_stmt* s = account.stmt;
        sqlite3_bind_int64(s, 1, p.id);
        bindText(s, 2, p.phone);
        bindText(s, 3, p.name);
        bindText(s, 4, p.passwordHash);
        sqlite3_bind_int64(s, 5, p.gold);
        sqlite3_bind_int64(s, 6, p.score);
        sqlite3_bind_int64(s, 7, p.curpoints);
        sqlite3_bind_int64(s, 8, p.resurrection);
        bindText(s, 9, p.giftDay);
        bindText(s, 10, p.imei);
        bindText(s, 11, p.imsi);
        bindText(s, 12, p.channelId);
        bindText(s, 13, p.channelName);
        sqlite3_bind_int64(s, 14, p.created);
        if (sqlite3_step(s) != SQLITE_DONE) {
            *error = "player " + p.phone + ": " + sqlite3_errmsg(db);
            return false;
        }
        sqlite3_reset(s);
        for (const auto& [numberText, level] : p.props) {
            sqlite3_bind_int64(prop.stmt, 1, p.id);
            bindText(prop.stmt, 2, numberText);
            sqlite3_bind_int64(prop.stmt, 3, level);
            if (sqlite3_step(prop.stmt) != SQLITE_DONE) {
                *error = "props of " + p.phone + ": " + sqlite3_errmsg(db);
                return false;
            }
            sqlite3_reset(prop.stmt);
            ++report->propRows;
        }
    }
    return true;
}

bool load(sqlite3* db, const SeedRequest& request, SeedReport* report, std::string* error) {
    const Existing existing = existingPlayers(db);
    GeneratorSettings plan;
    if (!planSeeding(request, existing, report, &plan, error)) return false;
    const auto indexes = rebuildsIndexes(request, existing)
                             ? droppedForTheLoad(db)
                             : std::vector<std::pair<std::string, std::string>>{};
    for (const auto& index : indexes) {
        if (!exec(db, "DROP " + index.first, error)) return false;
    }
    if (!insertPlayers(db, plan, report, error)) return false;
    for (const auto& index : indexes) {
        if (!exec(db, index.second, error)) return false;
    }
    return indexes.empty() || exec(db, hoofserver::kBoardCountsRefill, error);
}

}  // namespace

bool seedSqlite(const SeedRequest& request, SeedReport* report, std::string* error) {
    report->where = request.db;
    // The server's own start-up path makes or migrates the schema (and WAL mode).
    hoofserver::StoreOptions options;
    options.db = request.db;
    options.poolSize = 1;
    if (!hoofserver::GameStore::open(options, error)) return false;
    Database d;
    if (sqlite3_open_v2(request.db.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = request.db + ": " + sqlite3_errmsg(d.db);
        return false;
    }
    sqlite3_busy_timeout(d.db, 10000);
    // Rollback journal for the load when no one else has the database open (else WAL it
    // stays: slower, as safe). A GiB of page cache keeps the index pages in memory.
    std::string ignored;
    exec(d.db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = -1048576", &ignored);
    if (!exec(d.db, "BEGIN IMMEDIATE", error)) {
        *error = request.db + ": " + *error;
        return false;
    }
    if (!load(d.db, request, report, error)) {
        exec(d.db, "ROLLBACK", &ignored);
        exec(d.db, "PRAGMA journal_mode = WAL", &ignored);
        if (error->find(request.db) == std::string::npos) *error = request.db + ": " + *error;
        return false;
    }
    if (!exec(d.db, "COMMIT", error)) {
        *error = request.db + ": commit failed: " + *error;
        exec(d.db, "ROLLBACK", &ignored);
        return false;
    }
    if (!exec(d.db, "PRAGMA journal_mode = WAL", error)) {
        *error = request.db + ": players written, but WAL mode not restored: " + *error;
        return false;
    }
    return true;
}

}  // namespace seedplayers
