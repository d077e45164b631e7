#include "SchemaSteps.h"

namespace hoofserver {

// The schema's steps: step n takes a database from version n - 1 to n. Step 1 is the
// schema of the first release (made with IF NOT EXISTS, so a database of that release,
// which has no version table, passes it unchanged).
const char* const kSqliteSchemaSteps[kSchemaVersion] = {
    R"sql(
CREATE TABLE IF NOT EXISTS accounts(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    phone TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    gold INTEGER NOT NULL,
    score INTEGER NOT NULL DEFAULT 0,
    curpoints INTEGER NOT NULL DEFAULT 1,
    resurrection INTEGER NOT NULL DEFAULT 0,
    gift_day TEXT NOT NULL DEFAULT '',
    imei TEXT NOT NULL DEFAULT '',
    imsi TEXT NOT NULL DEFAULT '',
    channel_id TEXT NOT NULL DEFAULT '',
    channel_name TEXT NOT NULL DEFAULT '',
    created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS accounts_by_score ON accounts(score DESC, id);
CREATE TABLE IF NOT EXISTS sessions(
    token_hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES accounts(id),
    created INTEGER NOT NULL,
    expires INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires);
CREATE TABLE IF NOT EXISTS prop_levels(
    user_id INTEGER NOT NULL REFERENCES accounts(id),
    number TEXT NOT NULL,
    level INTEGER NOT NULL,
    PRIMARY KEY(user_id, number)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS change_log(
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL, score INTEGER NOT NULL, gold INTEGER NOT NULL,
    curpoints INTEGER NOT NULL, version INTEGER NOT NULL,
    imei TEXT NOT NULL, imsi TEXT NOT NULL, channel_id TEXT NOT NULL,
    channel_name TEXT NOT NULL, address TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS login_log(
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL,
    imei TEXT NOT NULL, imsi TEXT NOT NULL, channel_id TEXT NOT NULL,
    channel_name TEXT NOT NULL, address TEXT NOT NULL, at INTEGER NOT NULL);
)sql",
    // Step 2: the login throttle's failures and the accepted uploads move into the
    // database (shared by every instance).
    R"sql(
CREATE TABLE login_failures(
    id INTEGER PRIMARY KEY,
    phone TEXT NOT NULL,
    address TEXT NOT NULL,
    at INTEGER NOT NULL);
CREATE INDEX login_failures_by_phone ON login_failures(phone, address, at);
CREATE INDEX login_failures_by_address ON login_failures(address, at);
CREATE INDEX login_failures_by_time ON login_failures(at);
CREATE TABLE accepted_uploads(
    user_id INTEGER NOT NULL REFERENCES accounts(id),
    signature TEXT NOT NULL,
    PRIMARY KEY(user_id, signature)) WITHOUT ROWID;
)sql",
};

// The same steps for PostgreSQL (its types; no IF NOT EXISTS: there was no earlier release).
const char* const kPostgresSchemaSteps[kSchemaVersion] = {
    R"sql(
CREATE TABLE accounts(
    id BIGSERIAL PRIMARY KEY,
    phone TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    gold BIGINT NOT NULL,
    score BIGINT NOT NULL DEFAULT 0,
    curpoints BIGINT NOT NULL DEFAULT 1,
    resurrection BIGINT NOT NULL DEFAULT 0,
    gift_day TEXT NOT NULL DEFAULT '',
    imei TEXT NOT NULL DEFAULT '',
    imsi TEXT NOT NULL DEFAULT '',
    channel_id TEXT NOT NULL DEFAULT '',
    channel_name TEXT NOT NULL DEFAULT '',
    created BIGINT NOT NULL);
CREATE INDEX accounts_by_score ON accounts(score DESC, id);
CREATE TABLE sessions(
    token_hash TEXT PRIMARY KEY,
    user_id BIGINT NOT NULL REFERENCES accounts(id),
    created BIGINT NOT NULL,
    expires BIGINT NOT NULL);
CREATE INDEX sessions_by_expiry ON sessions(expires);
CREATE TABLE prop_levels(
    user_id BIGINT NOT NULL REFERENCES accounts(id),
    number TEXT NOT NULL,
    level BIGINT NOT NULL,
    PRIMARY KEY(user_id, number));
CREATE TABLE change_log(
    id BIGSERIAL PRIMARY KEY,
    user_id BIGINT NOT NULL, score BIGINT NOT NULL, gold BIGINT NOT NULL,
    curpoints BIGINT NOT NULL, version BIGINT NOT NULL,
    imei TEXT NOT NULL, imsi TEXT NOT NULL, channel_id TEXT NOT NULL,
    channel_name TEXT NOT NULL, address TEXT NOT NULL, at BIGINT NOT NULL);
CREATE TABLE login_log(
    id BIGSERIAL PRIMARY KEY,
    user_id BIGINT NOT NULL,
    imei TEXT NOT NULL, imsi TEXT NOT NULL, channel_id TEXT NOT NULL,
    channel_name TEXT NOT NULL, address TEXT NOT NULL, at BIGINT NOT NULL);
)sql",
    R"sql(
CREATE TABLE login_failures(
    id BIGSERIAL PRIMARY KEY,
    phone TEXT NOT NULL,
    address TEXT NOT NULL,
    at BIGINT NOT NULL);
CREATE INDEX login_failures_by_phone ON login_failures(phone, address, at);
CREATE INDEX login_failures_by_address ON login_failures(address, at);
CREATE INDEX login_failures_by_time ON login_failures(at);
CREATE TABLE accepted_uploads(
    user_id BIGINT NOT NULL REFERENCES accounts(id),
    signature TEXT NOT NULL,
    PRIMARY KEY(user_id, signature));
)sql",
};

}  // namespace hoofserver
