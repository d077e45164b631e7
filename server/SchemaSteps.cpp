/*
 * Holds the database schema as SQL text, one array of steps per backend, both building the same
 * tables. Later steps rest on earlier ones: PostgreSQL's step 3 drops three functions of step 2
 * and makes them again with more parameters, while hoof_upgrade_prop stays as step 2 made it. The
 * functions for uploads, upgrades and gifts lock the account row before they read its gold, so
 * they run one after another per account. A login and an accepted upload both set progress_at,
 * from which the next upload's allowance is measured. Step 4 creates its triggers before the
 * closing fill counts the existing accounts.
 */
#include "SchemaSteps.h"

namespace hoofserver {

// Counts board_counts afresh from the accounts (the same SQL on both backends).
#define HOOF_BOARD_COUNTS_FILL                                                               \
    "INSERT INTO board_counts(span, score, block, players) "                                 \
    "SELECT 64, score >> 8, 0, count(*) FROM accounts GROUP BY score >> 8 "                  \
    "UNION ALL SELECT 63, score, 0, count(*) FROM accounts GROUP BY score "                  \
    "UNION ALL SELECT 20, score, id >> 20, count(*) FROM accounts GROUP BY score, id >> 20 " \
    "UNION ALL SELECT 15, score, id >> 15, count(*) FROM accounts GROUP BY score, id >> 15 " \
    "UNION ALL SELECT 10, score, id >> 10, count(*) FROM accounts GROUP BY score, id >> 10"

// The delete must come first, or the fill would collide with the primary key (span, score, block);
// it also clears rows the triggers have counted down to 0. Both statements belong in one
// transaction, so that no reader finds the table empty and no trigger adds rows in between. Each
// account is counted in five rows: id 40000 with score 1000 falls in (64, 3, 0), as 1000 >> 8 is
// 3, then (63, 1000, 0), (20, 1000, 0), (15, 1000, 1) and (10, 1000, 39). The triggers must use
// the same spans and shifts, or their changes would miss these rows.
const char* const kBoardCountsRefill = "DELETE FROM board_counts; " HOOF_BOARD_COUNTS_FILL;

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
    // Step 3: trusted login attempts (a known device or address is not held by the
    // account-wide limit), the address of each session (the account's known addresses),
    // the time of the last accepted upload or login (what one upload may add), the logs'
    // time index for their retention, and the server's own secrets (the device tokens' key).
    R"sql(
ALTER TABLE login_failures ADD COLUMN trusted INTEGER NOT NULL DEFAULT 0;
ALTER TABLE sessions ADD COLUMN address TEXT NOT NULL DEFAULT '';
CREATE INDEX sessions_by_user ON sessions(user_id, address);
ALTER TABLE accounts ADD COLUMN progress_at INTEGER NOT NULL DEFAULT 0;
CREATE INDEX change_log_by_time ON change_log(at);
CREATE INDEX login_log_by_time ON login_log(at);
CREATE TABLE server_secrets(name TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql",
    // Step 4: the board's counts (see SchemaSteps.h), kept by triggers in the transaction
    // of every change of a score, and filled from the accounts already there.
    R"sql(
CREATE TABLE board_counts(
    span INTEGER NOT NULL,
    score INTEGER NOT NULL,
    block INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY(span, score, block)) WITHOUT ROWID;
CREATE TRIGGER board_counts_insert AFTER INSERT ON accounts BEGIN
    INSERT INTO board_counts(span, score, block, players)
        VALUES(64, NEW.score >> 8, 0, 1), (63, NEW.score, 0, 1),
              (20, NEW.score, NEW.id >> 20, 1), (15, NEW.score, NEW.id >> 15, 1),
              (10, NEW.score, NEW.id >> 10, 1)
        ON CONFLICT(span, score, block) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER board_counts_update AFTER UPDATE OF score ON accounts
WHEN OLD.score <> NEW.score BEGIN
    UPDATE board_counts SET players = players - 1
        WHERE (span = 64 AND score = OLD.score >> 8 AND block = 0)
           OR (span = 63 AND score = OLD.score AND block = 0)
           OR (span = 20 AND score = OLD.score AND block = OLD.id >> 20)
           OR (span = 15 AND score = OLD.score AND block = OLD.id >> 15)
           OR (span = 10 AND score = OLD.score AND block = OLD.id >> 10);
    INSERT INTO board_counts(span, score, block, players)
        VALUES(64, NEW.score >> 8, 0, 1), (63, NEW.score, 0, 1),
              (20, NEW.score, NEW.id >> 20, 1), (15, NEW.score, NEW.id >> 15, 1),
              (10, NEW.score, NEW.id >> 10, 1)
        ON CONFLICT(span, score, block) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER board_counts_delete AFTER DELETE ON accounts BEGIN
    UPDATE board_counts SET players = players - 1
        WHERE (span = 64 AND score = OLD.score >> 8 AND block = 0)
           OR (span = 63 AND score = OLD.score AND block = 0)
           OR (span = 20 AND score = OLD.score AND block = OLD.id >> 20)
           OR (span = 15 AND score = OLD.score AND block = OLD.id >> 15)
           OR (span = 10 AND score = OLD.score AND block = OLD.id >> 10);
END;
)sql" HOOF_BOARD_COUNTS_FILL,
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

-- The writes that check before they change, each one statement (one round trip, its own
-- transaction): the account row is locked first, so parallel calls on any instance are
-- judged one after the other. Results: 'ok' or the reason of the refusal.
CREATE FUNCTION hoof_apply_score(p_id BIGINT, p_gold BIGINT, p_score BIGINT,
                                 p_curpoints BIGINT, p_signature TEXT,
                                 OUT r_result TEXT, OUT r_gold BIGINT, OUT r_score BIGINT,
                                 OUT r_curpoints BIGINT)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT gold, score, curpoints INTO r_gold, r_score, r_curpoints
        FROM accounts WHERE id = p_id FOR UPDATE;
    IF NOT FOUND THEN r_result := 'not_found'; RETURN; END IF;
    IF p_score < r_score THEN r_result := 'score_lowered'; RETURN; END IF;
    IF EXISTS (SELECT 1 FROM accepted_uploads WHERE user_id = p_id AND signature = p_signature)
    THEN r_result := 'replayed'; RETURN; END IF;
    IF p_curpoints > r_curpoints + 1 THEN r_result := 'level_jump'; RETURN; END IF;
    -- Only an upload at the stored score can be replayed (a lower one is refused), so a
    -- higher score lets the player's older signatures go.
    IF p_score > r_score THEN DELETE FROM accepted_uploads WHERE user_id = p_id; END IF;
    INSERT INTO accepted_uploads(user_id, signature) VALUES(p_id, p_signature);
    r_gold := p_gold;
    r_score := p_score;
    r_curpoints := greatest(p_curpoints, r_curpoints);
    UPDATE accounts SET gold = r_gold, score = r_score, curpoints = r_curpoints WHERE id = p_id;
    r_result := 'ok';
END $$;

CREATE FUNCTION hoof_upgrade_prop(p_id BIGINT, p_number TEXT, p_init BIGINT, p_top BIGINT,
                                  p_base BIGINT, p_step BIGINT,
                                  OUT r_result TEXT, OUT r_level BIGINT, OUT r_gold BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    price BIGINT;
BEGIN
    SELECT gold INTO r_gold FROM accounts WHERE id = p_id FOR UPDATE;
    IF NOT FOUND THEN r_result := 'not_found'; RETURN; END IF;
    SELECT level INTO r_level FROM prop_levels WHERE user_id = p_id AND number = p_number;
    IF NOT FOUND THEN r_level := p_init; END IF;
    IF r_level >= p_top THEN r_result := 'top_level'; RETURN; END IF;
    price := p_base + p_step * r_level;
    IF r_gold < price THEN r_result := 'too_few_bones'; RETURN; END IF;
    UPDATE accounts SET gold = gold - price WHERE id = p_id;
    INSERT INTO prop_levels(user_id, number, level) VALUES(p_id, p_number, r_level + 1)
        ON CONFLICT(user_id, number) DO UPDATE SET level = excluded.level;
    r_level := r_level + 1;
    r_gold := r_gold - price;
    r_result := 'ok';
END $$;

CREATE FUNCTION hoof_login_gift(p_id BIGINT, p_day TEXT, p_gift BIGINT,
                                OUT r_result TEXT, OUT r_name TEXT, OUT r_gold BIGINT,
                                OUT r_score BIGINT, OUT r_curpoints BIGINT,
                                OUT r_resurrection BIGINT, OUT r_given BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    last_day TEXT;
BEGIN
    SELECT name, gold, score, curpoints, resurrection, gift_day
        INTO r_name, r_gold, r_score, r_curpoints, r_resurrection, last_day
        FROM accounts WHERE id = p_id FOR UPDATE;
    IF NOT FOUND THEN r_result := 'not_found'; RETURN; END IF;
    r_given := 0;
    IF last_day IS DISTINCT FROM p_day THEN
        UPDATE accounts SET gold = gold + p_gift, gift_day = p_day WHERE id = p_id;
        r_given := p_gift;
        r_gold := r_gold + p_gift;
    END IF;
    r_result := 'ok';
END $$;

-- The attempts of one phone number and of one address are judged one at a time
-- (transaction-scoped advisory locks, always the phone number's first, so no two attempts
-- wait for each other in a circle); a failure counts from the moment it is let through.
CREATE FUNCTION hoof_begin_login(p_phone TEXT, p_address TEXT, p_now BIGINT, p_pair INT,
                                 p_address_limit INT, p_total INT, p_window INT,
                                 OUT r_result TEXT, OUT r_attempt BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    since BIGINT := p_now - p_window;
BEGIN
    PERFORM pg_advisory_xact_lock(1, hashtext(p_phone));
    PERFORM pg_advisory_xact_lock(2, hashtext(p_address));
    IF (SELECT count(*) FROM login_failures
            WHERE phone = p_phone AND address = p_address AND at > since) >= p_pair
       OR (SELECT count(*) FROM login_failures
            WHERE address = p_address AND at > since) >= p_address_limit
       OR (SELECT count(*) FROM login_failures
            WHERE phone = p_phone AND at > since) >= p_total THEN
        r_result := 'throttled';
        RETURN;
    END IF;
    INSERT INTO login_failures(phone, address, at) VALUES(p_phone, p_address, p_now)
        RETURNING id INTO r_attempt;
    r_result := 'ok';
END $$;
)sql",
    R"sql(
ALTER TABLE login_failures ADD COLUMN trusted BOOLEAN NOT NULL DEFAULT false;
ALTER TABLE sessions ADD COLUMN address TEXT NOT NULL DEFAULT '';
CREATE INDEX sessions_by_user ON sessions(user_id, address);
ALTER TABLE accounts ADD COLUMN progress_at BIGINT NOT NULL DEFAULT 0;
CREATE INDEX change_log_by_time ON change_log(at);
CREATE INDEX login_log_by_time ON login_log(at);
CREATE TABLE server_secrets(name TEXT PRIMARY KEY, value TEXT NOT NULL);
DROP FUNCTION hoof_apply_score, hoof_login_gift, hoof_begin_login;

-- An upload may add no more bones and score than play can earn since the last accepted
-- upload or login (p_bones_per_s and p_score_per_s per second of it, at most p_max_s of
-- it, plus the slack); 'beyond_play' refuses more.
CREATE FUNCTION hoof_apply_score(p_id BIGINT, p_gold BIGINT, p_score BIGINT,
                                 p_curpoints BIGINT, p_signature TEXT, p_now BIGINT,
                                 p_bones_per_s BIGINT, p_bones_slack BIGINT,
                                 p_score_per_s BIGINT, p_score_slack BIGINT, p_max_s BIGINT,
                                 OUT r_result TEXT, OUT r_gold BIGINT, OUT r_score BIGINT,
                                 OUT r_curpoints BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    since BIGINT;
BEGIN
    SELECT gold, score, curpoints, least(greatest(p_now - progress_at, 0), p_max_s)
        INTO r_gold, r_score, r_curpoints, since
        FROM accounts WHERE id = p_id FOR UPDATE;
    IF NOT FOUND THEN r_result := 'not_found'; RETURN; END IF;
    IF p_score < r_score THEN r_result := 'score_lowered'; RETURN; END IF;
    IF EXISTS (SELECT 1 FROM accepted_uploads WHERE user_id = p_id AND signature = p_signature)
    THEN r_result := 'replayed'; RETURN; END IF;
    IF p_curpoints > r_curpoints + 1 THEN r_result := 'level_jump'; RETURN; END IF;
    IF p_gold - r_gold > p_bones_per_s * since + p_bones_slack
       OR p_score - r_score > p_score_per_s * since + p_score_slack THEN
        r_result := 'beyond_play';
        RETURN;
    END IF;
    IF p_score > r_score THEN DELETE FROM accepted_uploads WHERE user_id = p_id; END IF;
    INSERT INTO accepted_uploads(user_id, signature) VALUES(p_id, p_signature);
    r_gold := p_gold;
    r_score := p_score;
    r_curpoints := greatest(p_curpoints, r_curpoints);
    UPDATE accounts SET gold = r_gold, score = r_score, curpoints = r_curpoints,
                        progress_at = p_now WHERE id = p_id;
    r_result := 'ok';
END $$;

CREATE FUNCTION hoof_login_gift(p_id BIGINT, p_day TEXT, p_gift BIGINT, p_now BIGINT,
                                OUT r_result TEXT, OUT r_name TEXT, OUT r_gold BIGINT,
                                OUT r_score BIGINT, OUT r_curpoints BIGINT,
                                OUT r_resurrection BIGINT, OUT r_given BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    last_day TEXT;
BEGIN
    SELECT name, gold, score, curpoints, resurrection, gift_day
        INTO r_name, r_gold, r_score, r_curpoints, r_resurrection, last_day
        FROM accounts WHERE id = p_id FOR UPDATE;
    IF NOT FOUND THEN r_result := 'not_found'; RETURN; END IF;
    r_given := 0;
    IF last_day IS DISTINCT FROM p_day THEN
        r_given := p_gift;
        r_gold := r_gold + p_gift;
    END IF;
    UPDATE accounts SET gold = r_gold, gift_day = p_day, progress_at = p_now WHERE id = p_id;
    r_result := 'ok';
END $$;

-- As step 2's, with trusted attempts (a known device or address): they are not held by
-- the account-wide limit, nor counted in it.
CREATE FUNCTION hoof_begin_login(p_phone TEXT, p_address TEXT, p_now BIGINT, p_pair INT,
                                 p_address_limit INT, p_total INT, p_window INT,
                                 p_trusted BOOLEAN, OUT r_result TEXT, OUT r_attempt BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    since BIGINT := p_now - p_window;
BEGIN
    PERFORM pg_advisory_xact_lock(1, hashtext(p_phone));
    PERFORM pg_advisory_xact_lock(2, hashtext(p_address));
    IF (SELECT count(*) FROM login_failures
            WHERE phone = p_phone AND address = p_address AND at > since) >= p_pair
       OR (SELECT count(*) FROM login_failures
            WHERE address = p_address AND at > since) >= p_address_limit
       OR (NOT p_trusted AND (SELECT count(*) FROM login_failures
            WHERE phone = p_phone AND NOT trusted AND at > since) >= p_total) THEN
        r_result := 'throttled';
        RETURN;
    END IF;
    INSERT INTO login_failures(phone, address, at, trusted)
        VALUES(p_phone, p_address, p_now, p_trusted) RETURNING id INTO r_attempt;
    r_result := 'ok';
END $$;
)sql",
    // Step 4: the board's counts (as SQLite's step 4). The trigger takes the count rows'
    // locks in one order (span, then score): two score changes never wait in a circle.
    R"sql(
CREATE TABLE board_counts(
    span INTEGER NOT NULL,
    score BIGINT NOT NULL,
    block BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY(span, score, block));
CREATE FUNCTION hoof_board_count(p_span INTEGER, p_score BIGINT, p_id BIGINT,
                                 p_change BIGINT) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    row_score BIGINT := CASE WHEN p_span = 64 THEN p_score >> 8 ELSE p_score END;
    row_block BIGINT := CASE WHEN p_span >= 63 THEN 0 ELSE p_id >> p_span END;
BEGIN
    INSERT INTO board_counts(span, score, block, players)
        VALUES(p_span, row_score, row_block, p_change)
        ON CONFLICT ON CONSTRAINT board_counts_pkey
        DO UPDATE SET players = board_counts.players + p_change;
END $$;
CREATE FUNCTION hoof_board_counts() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    span_bits INTEGER;
    from_score BIGINT;
    to_score BIGINT;
    id BIGINT;
BEGIN
    -- A bulk load that counts the board afresh when it is done skips the counting here.
    IF current_setting('hoof.board_recount', true) = 'on' THEN RETURN NULL; END IF;
    IF TG_OP = 'UPDATE' AND OLD.score = NEW.score THEN RETURN NULL; END IF;
    IF TG_OP = 'DELETE' THEN id := OLD.id; ELSE id := NEW.id; END IF;
    IF TG_OP <> 'INSERT' THEN from_score := OLD.score; END IF;
    IF TG_OP <> 'DELETE' THEN to_score := NEW.score; END IF;
    FOREACH span_bits IN ARRAY ARRAY[64, 63, 20, 15, 10] LOOP
        IF from_score IS NOT NULL AND (to_score IS NULL OR from_score < to_score) THEN
            PERFORM hoof_board_count(span_bits, from_score, id, -1);
        END IF;
        IF to_score IS NOT NULL THEN PERFORM hoof_board_count(span_bits, to_score, id, 1); END IF;
        IF from_score IS NOT NULL AND to_score IS NOT NULL AND from_score > to_score THEN
            PERFORM hoof_board_count(span_bits, from_score, id, -1);
        END IF;
    END LOOP;
    RETURN NULL;
END $$;
CREATE TRIGGER board_counts AFTER INSERT OR DELETE OR UPDATE OF score ON accounts
    FOR EACH ROW EXECUTE FUNCTION hoof_board_counts();
)sql" HOOF_BOARD_COUNTS_FILL,
};

}  // namespace hoofserver
