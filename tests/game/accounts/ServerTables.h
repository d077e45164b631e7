#pragma once
// What the reference server stored, read from its SQLite database through a read-only
// connection of the test's own: the login reports ("CommitInfo", table change_log) and the
// login log ("recordLogin", table login_log) leave no trace in a reply, only rows. The
// server commits a row before it answers, so a test reads once the game's requests are
// answered. Header-only.

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../http/ReferenceServer.h"

namespace servertables {

// Every row of `sql` (a query of the test's own) on the server's database, its columns
// joined by "|" (NULL as ""), in the order the query gives them; throws when the database
// cannot be read.
inline std::vector<std::string> rows(const httptest::ReferenceServer& server,
                                     const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const bool ready = sqlite3_open_v2(server.databasePath().c_str(), &db, SQLITE_OPEN_READONLY,
                                       nullptr) == SQLITE_OK &&
                       sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    std::vector<std::string> found;
    int rc = SQLITE_ERROR;
    while (ready && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (column > 0) row += "|";
            const unsigned char* text = sqlite3_column_text(statement, column);
            if (text) row += reinterpret_cast<const char*>(text);
        }
        found.push_back(row);
    }
    const std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) throw std::runtime_error("cannot read the server's database: " + error);
    return found;
}

}  // namespace servertables
