#pragma once
// Small helpers of the SQLite backend: running fixed SQL, logging an error, and a prepared
// statement taken from a connection's cache (prepared once per call site, reset when the
// Statement goes out of scope). Used by SqliteStore only, on the thread that holds the
// connection.

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace hoofserver::sqlite {

inline void logSqliteError(sqlite3* db, const char* what) {
    std::fprintf(stderr, "hoofcharge-server: database error (%s): %s\n", what,
                 db ? sqlite3_errmsg(db) : "no connection");
}

inline bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "hoofcharge-server: database error: %s\n",
                     message ? message : "unknown");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// One prepared statement of a connection's cache, reset when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, std::unordered_map<const void*, sqlite3_stmt*>& cache, const char* sql)
        : m_db(db) {
        auto it = cache.find(static_cast<const void*>(sql));
        if (it != cache.end()) {
            m_stmt = it->second;
            return;
        }
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) !=
            SQLITE_OK) {
            logSqliteError(db, "prepare");
            m_stmt = nullptr;
            return;
        }
        cache.emplace(static_cast<const void*>(sql), m_stmt);
    }
    ~Statement() {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    Statement& bind(int index, const std::string& text) {
        if (m_stmt)
            sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        if (m_stmt) sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE, or an error code (logged).
    int step() {
        if (!m_stmt) return SQLITE_ERROR;
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_CONSTRAINT) {
            logSqliteError(m_db, "step");
        }
        return rc;
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return data ? std::string(data, sqlite3_column_bytes(m_stmt, column)) : std::string();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace hoofserver::sqlite
