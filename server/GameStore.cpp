/*
 * Chooses the storage backend from the prefix of the database string and returns it only once
 * opened, owned by the caller.
 */
#include "GameStore.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

namespace hoofserver {

bool GameStore::isPostgresUri(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<GameStore> GameStore::open(const StoreOptions& options, std::string* error) {
    if (isPostgresUri(options.db)) {
        auto store = std::make_unique<PostgresStore>();
        if (!store->open(options, error)) return nullptr;
        return store;
    }
    auto store = std::make_unique<SqliteStore>();
    // The pool and replica options are not passed on here.
    if (!store->open(options.db, options.synchronous, options.groupCommit, error)) return nullptr;
    return store;
}

}  // namespace hoofserver
