/*
 * Keeps the game's accounts, sessions, scores, prop levels and logs in one SQLite database in WAL
 * mode. Readers borrow a pooled connection on their own thread, while changes made through write()
 * are queued as jobs for one writer thread, and the caller sleeps until its job's transaction has
 * ended. A second thread copies the log back into the database and uses the m_commits counter to
 * tell a busy spell from a quiet one. open() has to succeed first: it fixes the path, brings the
 * schema up to date and only then starts both threads. The destructor lets the writer finish its
 * queue before it stops the checkpointer.
 */
#include "SqliteStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <unordered_map>
#include <utility>

#include "BoardQueries.h"
#include "PropsTable.h"
#include "SchemaSteps.h"
#include "SqliteStatement.h"

namespace hoofserver {

using sqlite::exec;
using sqlite::Statement;

// A database handle together with the statements prepared on it. It is opened without SQLite's own
// mutex, so one thread at a time may use it: the pool gives it to a single borrower, and the
// writer and the checkpointer keep one each.
struct SqliteStore::Connection {
    sqlite3* db = nullptr;
    // Keyed by the address of the statement's SQL literal: each call site prepares once.
    std::unordered_map<const void*, sqlite3_stmt*> statements;

    ~Connection() {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // statements, and the handle would leak.
        for (auto& entry : statements)
            sqlite3_finalize(entry.second);
        // SQLite usually hands out a handle even when opening fails, so this also releases the one
        // left by a failed openConnection().
        if (db) sqlite3_close(db);
    }
};

SqliteStore::SqliteStore() = default;
// Each flag is set under the mutex its thread waits with, so the wake-up cannot fall between that
// thread's test and its sleep. Jobs queued before m_stopping was set are still run and answered,
// and later ones are refused by write(). When open() failed there are no threads, which is why
// joinable() is asked.
SqliteStore::~SqliteStore() {
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueWake.notify_all();
    if (m_writer.joinable()) m_writer.join();
    {
        std::lock_guard lock(m_checkpointMutex);
        m_checkpointStopping = true;
    }
    m_checkpointWake.notify_all();
    if (m_checkpointer.joinable()) m_checkpointer.join();
}

namespace {

// Past this the writer itself checkpoints between batches and waits for the readers to
// leave the log (RESTART), so that its next batch starts the log again from its beginning;
// journal_size_limit then cuts the file back.
constexpr sqlite3_int64 kWalRestartBytes = 16 << 20;
// 16 << 20 is 16,777,216 bytes (16 MiB). openConnection() gives it to journal_size_limit on each
// connection.
constexpr int kWalSizeLimitBytes = 16 << 20;
// How long a RESTART may wait for the readers: briefly while the log is just past its
// bound (a later batch tries again), longer once it is far past, where the bound matters
// more than one batch's latency. No write can start meanwhile, so the readers drain.
constexpr int kRestartWaitMs = 50;
constexpr int kRestartLongWaitMs = 2000;
// 48 MiB. A log between 16 and 48 MiB is given the short wait for readers, a larger one the long
// wait.
constexpr sqlite3_int64 kWalFarPastBytes = 3 * kWalRestartBytes;
// How long the checkpointer's TRUNCATE, once the writes stop, may wait for the readers.
constexpr int kCheckpointWaitMs = 200;
// The busy time-out openConnection() sets on each connection. The checkpointer replaces it for
// good with its shorter one, the writer only for the time of a RESTART.
constexpr int kWriteBusyMs = 5000;

// A file that is missing or cannot be examined counts as 0 bytes, which checkpointLoop() takes as
// nothing to truncate.
sqlite3_int64 fileBytes(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// Called by SQLite after every commit of the writer's connection with the frames the log
// now holds.
int noteWalFrames(void* frames, sqlite3*, const char*, int count) {
    // `frames` is &m_walFrames, passed when writerLoop() registers the hook.
    // restartLogIfPastBound() turns the count into bytes.
    static_cast<std::atomic<int>*>(frames)->store(count);
    // Any other code would make the COMMIT report an error although the commit has happened, and
    // writerLoop() would answer stored jobs as failed.
    return SQLITE_OK;
}

}  // namespace

// Body of the checkpoint thread, which works on a connection of its own. If that cannot be opened
// the thread ends and the server goes on; the writer's RESTART is then what still bounds the log.
void SqliteStore::checkpointLoop() {
    std::string error;
    auto c = openConnection(&error);
    if (!c) {
        std::fprintf(stderr, "hoofcharge-server: checkpoints off: %s\n", error.c_str());
        return;
    }
    sqlite3_busy_timeout(c->db, kCheckpointWaitMs);
    const std::string wal = m_path + "-wal";
    std::uint64_t writesSeen = m_commits.load();
    std::unique_lock lock(m_checkpointMutex);
    while (!m_checkpointStopping) {
        // There is no predicate because an early wake does no harm: it only brings a pass forward.
        // A stop request also wakes it, and one last checkpoint runs before the loop test ends the
        // thread.
        m_checkpointWake.wait_for(lock, std::chrono::milliseconds(500));
        // The mutex is free during the file work, so the destructor can set its flag without
        // waiting for a checkpoint.
        lock.unlock();
        // Under load: PASSIVE copies what it can without waiting for anyone, which keeps
        // the writer's own RESTART short. Once writes stop: TRUNCATE empties the file.
        const std::uint64_t writes = m_commits.load();
        // Idle means no batch changed rows since the previous pass. If the counter reads 7, then
        // 9, then 9 again, the second pass is busy and the third is idle. After a TRUNCATE the
        // file has 0 bytes, so further idle passes fall back to PASSIVE.
        const bool idle = writes == writesSeen;
        writesSeen = writes;
        const int mode =
            idle && fileBytes(wal) > 0 ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
        // The result is ignored on purpose: a checkpoint held up by readers is simply tried again
        // on the next pass.
        sqlite3_wal_checkpoint_v2(c->db, nullptr, mode, nullptr, nullptr);
        lock.lock();
    }
}

// Called by the writer after a batch has been answered, so the callers of that batch do not wait
// for it, though the next batch does.
void SqliteStore::restartLogIfPastBound(Connection& c, int pageBytes) {
    // A frame is a page and its 24-byte header.
    const sqlite3_int64 logBytes = sqlite3_int64{m_walFrames.load()} * (pageBytes + 24);
    // With 4096-byte pages a frame takes 4120 bytes: 4072 frames (16,776,640 bytes) are still
    // within the bound and 4073 are past it. The long wait begins at 12,217 frames.
    if (logBytes <= kWalRestartBytes) return;
    sqlite3_busy_timeout(c.db, logBytes > kWalFarPastBytes ? kRestartLongWaitMs : kRestartWaitMs);
    // Busy (a reader stayed) leaves the log as it is: the next batch tries again.
    if (sqlite3_wal_checkpoint_v2(c.db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) ==
        SQLITE_OK) {
        // The hook stores a new count only when a commit adds frames. Without this reset, a
        // following batch that writes nothing would find the old count and ask for another
        // RESTART.
        m_walFrames = 0;
    }
    // The next BEGIN IMMEDIATE needs the full waiting time again, since another process may hold
    // the write lock.
    sqlite3_busy_timeout(c.db, kWriteBusyMs);
}

// Returns null with the reason in *error when opening or setting up fails; the half-made
// Connection then closes its own handle. It reads m_path and m_synchronous, so open() must have
// set them.
std::unique_ptr<SqliteStore::Connection> SqliteStore::openConnection(std::string* error) {
    auto c = std::make_unique<Connection>();
    // NOMUTEX drops SQLite's lock around the handle, which is allowed as long as no two threads
    // use one connection at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(m_path.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
        if (error) *error = m_path + ": " + sqlite3_errmsg(c->db);
        return nullptr;
    }
    sqlite3_busy_timeout(c->db, kWriteBusyMs);
    // wal_autocheckpoint = 0: no request's commit checkpoints; the checkpoint thread and
    // the writer between its batches do.
    const std::string pragmas =
        "PRAGMA foreign_keys = ON; PRAGMA wal_autocheckpoint = 0; "
        "PRAGMA journal_size_limit = " +
        std::to_string(kWalSizeLimitBytes) +
        "; "
        "PRAGMA synchronous = " +
        std::string(m_synchronous == "full" ? "FULL" : "NORMAL") + ";";
    // These settings belong to the connection and are not stored in the file, so each new
    // connection needs them. WAL mode is stored in the file and is set once, in open(). Any
    // synchronous text other than "full" gives NORMAL.
    if (!exec(c->db, pragmas.c_str())) {
        if (error) *error = m_path + ": cannot set up the connection";
        return nullptr;
    }
    return c;
}

// Raises the schema one step at a time, each step in a transaction that also records its number. A
// crash or failure in between leaves the database at the last completed step, and the next start
// continues from there. `error` must not be null.
bool SqliteStore::migrate(Connection& c, std::string* error) {
    const std::string where = m_path + ": ";
    if (!exec(c.db, "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)")) {
        *error = where + "cannot make the version table (" + sqlite3_errmsg(c.db) + ")";
        return false;
    }
    int version = 0;
    {
        // A new version table is empty, so coalesce gives 0 and migration starts at step 1. The
        // enclosing block ends this read before the steps open their transactions.
        Statement s(c.db, c.statements, "SELECT coalesce(max(version), 0) FROM schema_version");
        if (s.step() != SQLITE_ROW) {
            *error = where + "cannot read the schema version";
            return false;
        }
        version = static_cast<int>(s.integer(0));
    }
    // A newer schema may hold things these queries do not know, so the database is refused before
    // any step touches it.
    if (version > kSchemaVersion) {
        *error = where + "schema version " + std::to_string(version) +
                 " is newer than this server's (" + std::to_string(kSchemaVersion) + ")";
        return false;
    }
    // A database at version 2 with kSchemaVersion 4 runs steps 3 and 4, which are entries 2 and 3
    // of the array. One that is already current skips the loop.
    for (int step = version + 1; step <= kSchemaVersion; ++step) {
        // The old row is deleted first so that the table keeps a single row, the version reached.
        const std::string record =
            "DELETE FROM schema_version; INSERT INTO schema_version "
            "VALUES(" +
            std::to_string(step) + ");";
        if (!exec(c.db, "BEGIN IMMEDIATE")) {
            *error = where + "cannot start the schema migration";
            return false;
        }
        // The version is recorded before the COMMIT, so a step and its number are stored together
        // or not at all. The message is read before the ROLLBACK, which would replace it.
        if (!exec(c.db, kSqliteSchemaSteps[step - 1]) || !exec(c.db, record.c_str()) ||
            !exec(c.db, "COMMIT")) {
            *error = where + "schema step " + std::to_string(step) + " failed (" +
                     sqlite3_errmsg(c.db) + ")";
            exec(c.db, "ROLLBACK");
            return false;
        }
    }
    return true;
}

// Call once, before any other method. On failure it returns false with no thread started, so the
// object can simply be destroyed.
bool SqliteStore::open(const std::string& path, const std::string& synchronous, bool groupCommit,
                       std::string* error) {
    // These are set before openConnection() reads them and before the threads start, so the
    // threads can read them without a lock.
    m_path = path;
    m_synchronous = synchronous;
    m_groupCommit = groupCommit;
    auto c = openConnection(error);
    if (!c) return false;
    // WAL lets the leaderboard and the session checks read while an upload commits.
    sqlite3_stmt* stmt = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(c->db, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // This statement is not in the connection's cache, so nothing else would finalize it.
    // Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    if (mode != "wal") {
        *error = path + ": cannot switch to WAL mode (" + sqlite3_errmsg(c->db) + ")";
        return false;
    }
    // Runs while this is the only connection of the store, so neither a borrower nor the two
    // threads meet a half-migrated schema.
    if (!migrate(*c, error)) return false;
    giveBack(std::move(c));
    m_writer = std::thread([this] { writerLoop(); });
    m_checkpointer = std::thread([this] { checkpointLoop(); });
    return true;
}

// Takes an idle connection or opens another; there is no upper limit here, so three reads at once
// need three connections. The lease is empty when opening fails, and callers must test it before
// using it.
SqliteStore::Lease SqliteStore::borrow() {
    {
        std::lock_guard lock(m_poolMutex);
        if (!m_idle.empty()) {
            // The connection returned last is taken first; it is the likeliest to have its
            // statements prepared already.
            auto c = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    std::string error;
    // The pool mutex is released by now, so a slow open does not hold up threads that could take
    // or return a connection.
    auto c = openConnection(&error);
    if (!c) std::fprintf(stderr, "hoofcharge-server: database error: %s\n", error.c_str());
    return Lease(*this, std::move(c));
}

void SqliteStore::giveBack(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(m_poolMutex);
    m_idle.push_back(std::move(connection));
}

// Hands a job to the writer thread and blocks until its outcome is final. The job lives on this
// stack frame and the queue holds only its address, which works because this call does not return
// before the writer has answered. A job must never call write() itself: the writer would wait for
// its own answer.
GameStore::Result SqliteStore::write(const std::function<Result(Connection&)>& body) {
    WriteJob job{body, {}};
    auto done = job.result.get_future();
    {
        std::lock_guard lock(m_queueMutex);
        // Once stopping, the writer may already have left its loop, and a job queued now would
        // wait for ever.
        if (m_stopping) return Result::Error;
        m_queue.push_back(&job);
    }
    m_queueWake.notify_one();
    return done.get();
}

// The returned value also decides what is stored: writerLoop() keeps the changes of a job that
// returns Ok and undoes those of any other result, refusals such as Throttled included.
GameStore::Result SqliteStore::runJob(const WriteJob& job, Connection& c) {
    try {
        return job.body(c);
    } catch (const std::exception& e) {
        // Out of memory in one job must not end the writer and every later write.
        std::fprintf(stderr, "hoofcharge-server: write failed: %s\n", e.what());
        return Result::Error;
    }
}

// Body of the writer thread: takes waiting jobs, runs them in one transaction, answers them, then
// bounds the log. If its connection could not be opened the loop still runs and answers Error,
// because callers blocked in write() would otherwise never wake.
void SqliteStore::writerLoop() {
    std::string error;
    auto c = openConnection(&error);
    if (!c) std::fprintf(stderr, "hoofcharge-server: writes off: %s\n", error.c_str());
    // Used only when the page size cannot be read; it affects nothing but the estimate of the
    // log's size.
    int pageBytes = 4096;
    if (c) {
        sqlite3_wal_hook(c->db, noteWalFrames, &m_walFrames);
        Statement s(c->db, c->statements, "PRAGMA page_size");
        if (s.step() == SQLITE_ROW) pageBytes = static_cast<int>(s.integer(0));
    }
    // Prepared once: they run for every batch and every job.
    auto run = [&c](const char* sql) {
        // The cache goes by the address of the text, so `run` may be given string literals only. A
        // temporary string could reuse an old address and fetch the wrong statement.
        Statement s(c->db, c->statements, sql);
        return s.step() == SQLITE_DONE;
    };
    std::vector<WriteJob*> batch;
    std::vector<Result> results;
    for (;;) {
        batch.clear();
        {
            std::unique_lock lock(m_queueMutex);
            m_queueWake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Reached only with an empty queue, so a stop request does not drop jobs that were
            // already accepted.
            if (m_queue.empty()) return;  // stopping with nothing left to do
            if (m_groupCommit) {
                // The queue receives the emptied vector in exchange, so the lock is held for a
                // moment only, and jobs arriving during this batch form the next one.
                batch.swap(m_queue);
            } else {
                batch.push_back(m_queue.front());
                m_queue.erase(m_queue.begin());
            }
        }
        // Error is the starting answer, so jobs that are never reached, because BEGIN failed or
        // the loop below stopped early, are reported as failed.
        results.assign(batch.size(), Result::Error);
        // Group commit: every job waiting now shares one transaction (and one WAL write);
        // each runs in a savepoint of its own, so a refused or failed job undoes only itself.
        // A lone job needs none: the transaction is its own, rolled back when it fails.
        const bool alone = batch.size() == 1;
        const int changesBefore = c ? sqlite3_total_changes(c->db) : 0;
        // IMMEDIATE takes the write lock at the start. What a job reads then stays true until the
        // commit, which the check-then-update jobs (beginLogin, applyScore, upgradeProp) depend
        // on.
        const bool began = c && run("BEGIN IMMEDIATE");
        // A disk-full or I/O error may make SQLite roll the whole transaction back by
        // itself; the jobs after it would then each commit on their own (a savepoint
        // outside a transaction is one) and still be reported as failed below. So the
        // batch stops there: COMMIT fails and every job of it is answered as failed.
        for (std::size_t i = 0; began && i < batch.size() && !sqlite3_get_autocommit(c->db); ++i) {
            // Without its savepoint a job could not be undone alone, so it is skipped and keeps
            // its Error.
            if (!alone && !run("SAVEPOINT job")) continue;
            results[i] = runJob(*batch[i], *c);
            if (alone) break;
            // ROLLBACK TO undoes the changes but leaves the savepoint in place, so RELEASE is
            // needed either way. For jobs returning Ok, Throttled, Ok, the second is undone and
            // the other two are committed together.
            if (results[i] != Result::Ok) run("ROLLBACK TO job");
            run("RELEASE job");
        }
        if (began && alone && results[0] != Result::Ok) {
            run("ROLLBACK");
        } else if (began && !run("COMMIT")) {
            // Nothing of the batch was stored, so even jobs that returned Ok are answered Error.
            // The ROLLBACK ends a transaction that a failed COMMIT may leave open, which would
            // make the next BEGIN fail.
            run("ROLLBACK");
            results.assign(batch.size(), Result::Error);
        }
        // Only batches that changed rows count as writes (health checks change nothing).
        if (c && sqlite3_total_changes(c->db) != changesBefore) ++m_commits;
        // Callers are answered only here, after the COMMIT, so an Ok always stands for a committed
        // change.
        for (std::size_t i = 0; i < batch.size(); ++i)
            batch[i]->result.set_value(results[i]);
        // Between batches this thread holds no transaction and is the only writer, so a
        // RESTART here never loses to another writer, however busy the readers keep the log.
        if (c) restartLogIfPastBound(*c, pageBytes);
    }
}

GameStore::Result SqliteStore::insertAccount(const std::string& phone, const std::string& name,
                                             const std::string& passwordHash, std::int64_t gold,
                                             const DeviceInfo& device, std::int64_t now,
                                             std::int64_t* id) {
    // *id is written before the commit, so it means something only when the result is Ok.
    const Result result = write([&](Connection& c) {
        Statement s(c.db, c.statements,
                    "INSERT INTO accounts(phone, name, password_hash, gold, imei, imsi, "
                    "channel_id, channel_name, created) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, phone).bind(2, name).bind(3, passwordHash).bind(4, gold);
        s.bind(5, device.imei).bind(6, device.imsi).bind(7, device.channelId);
        s.bind(8, device.channelName).bind(9, now);
        const int rc = s.step();
        // The constraint decides, with no lookup beforehand, so of two registrations for the same
        // unique value one succeeds and the other gets Conflict. A constraint failure of another
        // kind is reported the same way.
        if (rc == SQLITE_CONSTRAINT) return Result::Conflict;
        if (rc != SQLITE_DONE) return Result::Error;
        *id = sqlite3_last_insert_rowid(c.db);
        return Result::Ok;
    });
    // Raised after write() has returned, hence after the commit: whoever sees the new number can
    // also read the new row.
    if (result == Result::Ok) ++m_boardGeneration;
    return result;
}

// An unknown phone, a missing connection and a failed read all give nullopt; the caller cannot
// tell them apart.
std::optional<Account> SqliteStore::findAccountByPhone(const std::string& phone) {
    auto lease = borrow();
    if (!lease) return std::nullopt;
    Connection& c = *lease;
    Statement s(c.db, c.statements,
                "SELECT id, name, password_hash, gold, score, curpoints, resurrection "
                "FROM accounts WHERE phone = ?");
    s.bind(1, phone);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    Account a;
    // Columns are read by position from 0, so the SELECT list and these numbers must change
    // together.
    a.id = s.integer(0);
    a.name = s.text(1);
    a.passwordHash = s.text(2);
    a.gold = s.integer(3);
    a.score = s.integer(4);
    a.curpoints = s.integer(5);
    a.resurrection = s.integer(6);
    return a;
}

GameStore::Result SqliteStore::updatePasswordHash(std::int64_t id,
                                                  const std::string& passwordHash) {
    return write([&](Connection& c) {
        Statement s(c.db, c.statements, "UPDATE accounts SET password_hash = ? WHERE id = ?");
        s.bind(1, passwordHash).bind(2, id);
        // An UPDATE that matches no row also ends in SQLITE_DONE, so an unknown id is answered Ok.
        return s.step() == SQLITE_DONE ? Result::Ok : Result::Error;
    });
}

// Returns 0 when there is no valid session and also when the database cannot be read. A session
// ends at the very second in `expires`: with expires 1000 it is valid at 999 and gone at 1000, the
// same boundary insertSession() uses when it deletes.
std::int64_t SqliteStore::sessionUser(const std::string& tokenHash, std::int64_t now) {
    auto lease = borrow();
    if (!lease) return 0;
    Connection& c = *lease;
    Statement s(c.db, c.statements,
                "SELECT user_id FROM sessions WHERE token_hash = ? AND expires > ?");
    s.bind(1, tokenHash).bind(2, now);
    return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

// An address counts as known while an unexpired session opened from it exists. A database error
// gives false, so beginLogin() callers relying on it fall back to the stricter treatment.
bool SqliteStore::knownAddress(std::int64_t userId, const std::string& address, std::int64_t now) {
    auto lease = borrow();
    if (!lease) return false;
    Connection& c = *lease;
    Statement s(c.db, c.statements,
                "SELECT 1 FROM sessions WHERE user_id = ? AND address = ? AND expires > ? LIMIT 1");
    s.bind(1, userId).bind(2, address).bind(3, now);
    return s.step() == SQLITE_ROW;
}

// The first candidate stored under a name wins, and later callers get that value back whatever
// they offer: after A is stored, a caller bringing B receives A. An empty string means failure.
std::string SqliteStore::serverSecret(const std::string& name, const std::string& candidate) {
    std::string value;
    const Result result = write([&](Connection& c) {
        {
            Statement s(c.db, c.statements,
                        "INSERT INTO server_secrets(name, value) VALUES(?, ?) "
                        "ON CONFLICT(name) DO NOTHING");
            s.bind(1, name).bind(2, candidate);
            // DO NOTHING also ends in SQLITE_DONE, so an existing name is no error here. The
            // SELECT below runs in the same transaction and finds whichever value stands.
            if (s.step() != SQLITE_DONE) return Result::Error;
        }
        Statement s(c.db, c.statements, "SELECT value FROM server_secrets WHERE name = ?");
        s.bind(1, name);
        if (s.step() != SQLITE_ROW) return Result::Error;
        value = s.text(0);
        return Result::Ok;
    });
    return result == Result::Ok ? value : std::string();
}

// Records the attempt as a failure before its outcome is known; completeLogin() or cancelLogin()
// removes it again. Since jobs run one after another, attempts made in parallel see each other's
// rows and cannot all slip under a limit.
GameStore::Result SqliteStore::beginLogin(const std::string& phone, const std::string& address,
                                          std::int64_t now, const ThrottleLimits& limits,
                                          bool trusted, std::int64_t* attempt) {
    return write([&](Connection& c) {
        {
            Statement prune(c.db, c.statements, "DELETE FROM login_failures WHERE at <= ?");
            // With now 10000 and a window of 900 seconds, rows at 9100 or earlier are dropped, so
            // the counts below need no time condition.
            prune.bind(1, now - limits.windowSeconds);
            if (prune.step() != SQLITE_DONE) return Result::Error;
        }
        // The numbered parameters let all three queries take the same binds. A trusted attempt is
        // held only by the first two limits, and its row, stored with trusted = 1, does not use up
        // the account-wide allowance.
        const std::pair<const char*, int> counts[] = {
            {"SELECT count(*) FROM login_failures WHERE phone = ?1 AND address = ?2", limits.pair},
            {"SELECT count(*) FROM login_failures WHERE address = ?2", limits.address},
            {"SELECT count(*) FROM login_failures WHERE phone = ?1 AND trusted = 0",
             trusted ? INT_MAX : limits.accountTotal},
        };
        for (const auto& [sql, limit] : counts) {
            Statement s(c.db, c.statements, sql);
            s.bind(1, phone).bind(2, address);
            if (s.step() != SQLITE_ROW) return Result::Error;
            // With a limit of 5, the fifth attempt still finds four rows and passes, and the sixth
            // is refused. A refused attempt adds no row, so retrying does not prolong the block.
            if (s.integer(0) >= limit) return Result::Throttled;
        }
        Statement s(c.db, c.statements,
                    "INSERT INTO login_failures(phone, address, at, trusted) VALUES(?, ?, ?, ?)");
        s.bind(1, phone).bind(2, address).bind(3, now).bind(4, std::int64_t{trusted});
        if (s.step() != SQLITE_DONE) return Result::Error;
        *attempt = sqlite3_last_insert_rowid(c.db);
        return Result::Ok;
    });
}

// Takes back one attempt so that it no longer counts against the limits. An id that has already
// been pruned is answered Ok as well.
GameStore::Result SqliteStore::cancelLogin(std::int64_t attempt) {
    return write([&](Connection& c) {
        Statement s(c.db, c.statements, "DELETE FROM login_failures WHERE id = ?");
        s.bind(1, attempt);
        return s.step() == SQLITE_DONE ? Result::Ok : Result::Error;
    });
}

// A step of completeLogin()'s job, on the writer's connection. *account and *given are filled
// before the update, so they hold only if the whole login ends in Ok.
GameStore::Result SqliteStore::applyLoginGift(Connection& c, const LoginCompletion& login,
                                              Account* account, std::int64_t* given) {
    std::string lastDay;
    {
        Statement s(c.db, c.statements,
                    "SELECT name, gold, score, curpoints, resurrection, gift_day "
                    "FROM accounts WHERE id = ?");
        s.bind(1, login.id);
        const int rc = s.step();
        if (rc == SQLITE_DONE) return Result::NotFound;
        if (rc != SQLITE_ROW) return Result::Error;
        account->id = login.id;
        account->name = s.text(0);
        account->gold = s.integer(1);
        account->score = s.integer(2);
        account->curpoints = s.integer(3);
        account->resurrection = s.integer(4);
        lastDay = s.text(5);
    }
    *given = lastDay == login.day ? 0 : login.gift;
    // With 300 bones and a gift of 100, the first login of a day leaves 400 and reports 100; a
    // second one on the same day leaves 400 and reports 0.
    account->gold += *given;
    // progress_at moves to the login time even without a gift. applyScore() measures the time
    // played from it, so the hours before a login earn no allowance.
    Statement u(c.db, c.statements,
                "UPDATE accounts SET gold = ?, gift_day = ?, progress_at = ? WHERE id = ?");
    u.bind(1, account->gold).bind(2, login.day).bind(3, login.now).bind(4, login.id);
    return u.step() == SQLITE_DONE ? Result::Ok : Result::Error;
}

GameStore::Result SqliteStore::insertSession(Connection& c, const LoginCompletion& login) {
    {
        // This is where expired sessions are deleted, so the table is tidied by each completed
        // login.
        Statement prune(c.db, c.statements, "DELETE FROM sessions WHERE expires <= ?");
        prune.bind(1, login.now);
        if (prune.step() != SQLITE_DONE) return Result::Error;
    }
    Statement s(c.db, c.statements,
                "INSERT INTO sessions(token_hash, user_id, created, expires, address) "
                "VALUES(?, ?, ?, ?, ?)");
    s.bind(1, login.tokenHash).bind(2, login.id).bind(3, login.now).bind(4, login.expires);
    s.bind(5, login.address);
    return s.step() == SQLITE_DONE ? Result::Ok : Result::Error;
}

GameStore::Result SqliteStore::completeLogin(const LoginCompletion& login, Account* account,
                                             std::int64_t* given) {
    // One job: a step that fails undoes the others (its savepoint), so a login either
    // counts whole or not at all.
    return write([&](Connection& c) {
        {
            // Clears this attempt and the account's earlier failures from the same address.
            // Failures recorded for the account from other addresses go on counting.
            Statement s(c.db, c.statements,
                        "DELETE FROM login_failures WHERE id = ? OR (phone = ? AND address = ?)");
            s.bind(1, login.attempt).bind(2, login.phone).bind(3, login.address);
            if (s.step() != SQLITE_DONE) return Result::Error;
        }
        const Result gift = applyLoginGift(c, login, account, given);
        // The session comes last and only after the gift succeeded. When the account is gone,
        // NotFound is returned and the deletion above is undone too.
        return gift == Result::Ok ? insertSession(c, login) : gift;
    });
}

// Judges an upload against the stored record and saves it only if each check passes. The first
// check that fails names the result, so their order matters: session, account, lower score,
// replay, level, then the rate of gain.
GameStore::Result SqliteStore::applyScore(std::int64_t id, const std::string& sessionHash,
                                          const Progress& upload, const std::string& signature,
                                          std::int64_t now, const ProgressBound& bound,
                                          Progress* after) {
    const Result result = write([&](Connection& c) {
        {
            Statement s(c.db, c.statements,
                        "SELECT 1 FROM sessions WHERE token_hash = ? AND user_id = ? AND "
                        "expires > ?");
            s.bind(1, sessionHash).bind(2, id).bind(3, now);
            const int rc = s.step();
            if (rc == SQLITE_DONE) return Result::NoSession;
            if (rc != SQLITE_ROW) return Result::Error;
        }
        Progress stored;
        std::int64_t since = 0;
        {
            Statement s(c.db, c.statements,
                        "SELECT gold, score, curpoints, progress_at FROM accounts WHERE id = ?");
            s.bind(1, id);
            const int rc = s.step();
            if (rc == SQLITE_DONE) return Result::NotFound;
            if (rc != SQLITE_ROW) return Result::Error;
            stored = {s.integer(0), s.integer(1), s.integer(2)};
            // Seconds since the last login or accepted upload. A clock that went backwards gives 0
            // instead of a negative allowance, and a long pause earns no more than maxSeconds.
            since = std::clamp<std::int64_t>(now - s.integer(3), 0, bound.maxSeconds);
        }
        *after = stored;
        // *after already holds the stored values, so a refusal from here on tells the caller what
        // the record is. An equal score passes.
        if (upload.score < stored.score) return Result::ScoreLowered;
        {
            Statement s(c.db, c.statements,
                        "SELECT 1 FROM accepted_uploads WHERE user_id = ? AND signature = ?");
            s.bind(1, id).bind(2, signature);
            const int rc = s.step();
            // Tested before the level and rate rules, so repeating an accepted upload is answered
            // Replayed and not as a breach of those rules.
            if (rc == SQLITE_ROW) return Result::Replayed;
            if (rc != SQLITE_DONE) return Result::Error;
        }
        // From a stored 4, an upload of 5 passes and 6 is refused. A 3 passes too, but is raised
        // back to 4 below.
        if (upload.curpoints > stored.curpoints + 1) return Result::LevelJump;
        // With 2 bones per second, 30 seconds and a slack of 50, up to 110 bones may be added and
        // 111 are refused. Bones that went down give a negative difference and pass this test.
        if (upload.gold - stored.gold > bound.bonesPerSecond * since + bound.bonesSlack ||
            upload.score - stored.score > bound.scorePerSecond * since + bound.scoreSlack) {
            return Result::BeyondPlay;
        }
        Progress next = upload;
        if (next.curpoints < stored.curpoints) next.curpoints = stored.curpoints;
        {
            Statement u(c.db, c.statements,
                        "UPDATE accounts SET gold = ?, score = ?, curpoints = ?, progress_at = ? "
                        "WHERE id = ?");
            // Setting progress_at to now uses up the elapsed time, so the same seconds cannot
            // justify a second gain.
            u.bind(1, next.gold).bind(2, next.score).bind(3, next.curpoints).bind(4, now);
            u.bind(5, id);
            if (u.step() != SQLITE_DONE) return Result::Error;
        }
        // Only an upload at the stored score can be replayed (a lower one is refused), so a
        // higher score lets the player's older signatures go.
        if (upload.score > stored.score) {
            Statement d(c.db, c.statements, "DELETE FROM accepted_uploads WHERE user_id = ?");
            d.bind(1, id);
            if (d.step() != SQLITE_DONE) return Result::Error;
        }
        // Comes after the deletion above, which would otherwise remove this signature as well and
        // let the same upload in again.
        Statement r(c.db, c.statements,
                    "INSERT INTO accepted_uploads(user_id, signature) VALUES(?, ?)");
        r.bind(1, id).bind(2, signature);
        if (r.step() != SQLITE_DONE) return Result::Error;
        *after = next;
        return Result::Ok;
    });
    if (result == Result::Ok) ++m_boardGeneration;
    return result;
}

// Adds to *levels without clearing it. Props without a row are absent, and upgradeProp() treats
// those as being at their rule's initLevel. After an Error the map may be partly filled.
GameStore::Result SqliteStore::propLevels(std::int64_t id,
                                          std::map<std::string, std::int64_t>* levels) {
    auto lease = borrow();
    if (!lease) return Result::Error;
    Connection& c = *lease;
    Statement s(c.db, c.statements, "SELECT number, level FROM prop_levels WHERE user_id = ?");
    s.bind(1, id);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        (*levels)[s.text(0)] = s.integer(1);
    return rc == SQLITE_DONE ? Result::Ok : Result::Error;
}

// Charges the price and raises the level in one job, so bones are never taken without the level.
// The board shows neither bones nor prop levels, so m_boardGeneration stays as it is.
GameStore::Result SqliteStore::upgradeProp(std::int64_t id, const PropRule& rule,
                                           std::int64_t* newLevel, std::int64_t* goldLeft) {
    return write([&](Connection& c) {
        std::int64_t gold = 0;
        std::int64_t level = rule.initLevel;
        {
            Statement s(c.db, c.statements, "SELECT gold FROM accounts WHERE id = ?");
            s.bind(1, id);
            const int rc = s.step();
            if (rc == SQLITE_DONE) return Result::NotFound;
            if (rc != SQLITE_ROW) return Result::Error;
            gold = s.integer(0);
        }
        {
            Statement s(c.db, c.statements,
                        "SELECT level FROM prop_levels WHERE user_id = ? AND number = ?");
            s.bind(1, id).bind(2, rule.number);
            const int rc = s.step();
            if (rc == SQLITE_ROW)
                level = s.integer(0);
            else if (rc != SQLITE_DONE)
                return Result::Error;
        }
        *newLevel = level;
        *goldLeft = gold;
        // The current level and bones are already in the outputs, so the caller gets them with a
        // TopLevel or TooFewBones refusal too.
        if (level >= rule.maxLevel) return Result::TopLevel;
        const std::int64_t price = rule.priceAt(level);
        // Exactly the price is enough: 200 bones buy a step that costs 200 and leave 0.
        if (gold < price) return Result::TooFewBones;
        {
            Statement u(c.db, c.statements, "UPDATE accounts SET gold = gold - ? WHERE id = ?");
            u.bind(1, price).bind(2, id);
            if (u.step() != SQLITE_DONE) return Result::Error;
        }
        // The first upgrade of a prop inserts its row and later ones overwrite the level.
        Statement p(c.db, c.statements,
                    "INSERT INTO prop_levels(user_id, number, level) VALUES(?, ?, ?) "
                    "ON CONFLICT(user_id, number) DO UPDATE SET level = excluded.level");
        p.bind(1, id).bind(2, rule.number).bind(3, level + 1);
        if (p.step() != SQLITE_DONE) return Result::Error;
        *newLevel = level + 1;
        *goldLeft = gold - price;
        return Result::Ok;
    });
}

namespace {

// Where row `offset` of the board stands, found through board_counts (see SchemaSteps.h),
// one level at a time: the band of scores (?1: the offset left), the score within it (?2:
// the band), the block of 2^20 ids within that score (?2: the score), the block of 2^15
// within that and of 2^10 within that (?3: the block above). Each reads at most a few
// hundred count rows, never the players ahead. Rows: the key and the offset left in it.
constexpr const char* kSqliteLocateSteps[] = {
    "SELECT score, ?1 - before FROM (SELECT score, players, "
    "sum(players) OVER (ORDER BY score DESC) - players AS before FROM board_counts "
    "WHERE span = 64 AND players > 0) WHERE before + players > ?1 "
    "ORDER BY score DESC LIMIT 1",
    "SELECT score, ?1 - before FROM (SELECT score, players, "
    "sum(players) OVER (ORDER BY score DESC) - players AS before FROM board_counts "
    "WHERE span = 63 AND score >= (?2 << 8) AND score < ((?2 + 1) << 8) AND players > 0) WHERE "
    "before + players > ?1 "
    "ORDER BY score DESC LIMIT 1",
    "SELECT block, ?1 - before FROM (SELECT block, players, "
    "sum(players) OVER (ORDER BY block) - players AS before FROM board_counts "
    "WHERE span = 20 AND score = ?2 AND players > 0) WHERE before + players > ?1 "
    "ORDER BY block LIMIT 1",
    "SELECT block, ?1 - before FROM (SELECT block, players, "
    "sum(players) OVER (ORDER BY block) - players AS before FROM board_counts "
    "WHERE span = 15 AND score = ?2 AND block >= (?3 << 5) AND block < ((?3 + 1) << 5) AND players "
    "> 0) WHERE before + players > ?1 "
    "ORDER BY block LIMIT 1",
    "SELECT block, ?1 - before FROM (SELECT block, players, "
    "sum(players) OVER (ORDER BY block) - players AS before FROM board_counts "
    "WHERE span = 10 AND score = ?2 AND block >= (?3 << 5) AND block < ((?3 + 1) << 5) AND players "
    "> 0) WHERE before + players > ?1 "
    "ORDER BY block LIMIT 1",
};

// Appends to *rows, which lets topScores() fill one page from two queries. The statement must
// yield id, name, score and curpoints in that order.
GameStore::Result readRows(Statement& s, std::vector<BoardRow>* rows) {
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        rows->push_back({s.integer(0), s.text(1), s.integer(2), s.integer(3)});
    return rc == SQLITE_DONE ? GameStore::Result::Ok : GameStore::Result::Error;
}

}  // namespace

// Finds the row at `offset` by narrowing down through the counts. If the top band holds 500
// players and the next 400, offset 700 falls in the second with 200 left, and the next step looks
// for 200 inside it. Call it inside a read transaction, or the counts and the accounts could come
// from different moments.
GameStore::Result SqliteStore::locateRow(Connection& c, std::int64_t offset, std::int64_t* score,
                                         std::int64_t* id) {
    // The keys found: the band, the score, then its blocks of 2^20, 2^15 and 2^10 ids.
    std::int64_t left = offset;
    std::int64_t key[5] = {};
    for (int step = 0; step < 5; ++step) {
        Statement s(c.db, c.statements, kSqliteLocateSteps[step]);
        s.bind(1, left);
        // Step 1 takes the band found by step 0, and later steps take the score found by step 1.
        // Step 0 has no ?2.
        if (step > 0) s.bind(2, key[step == 1 ? 0 : 1]);
        // Steps 3 and 4 take the block just found. Block 3 of 2^20 ids, for example, covers blocks
        // 96 to 127 of 2^15 ids.
        if (step > 2) s.bind(3, key[step - 1]);
        const int rc = s.step();
        if (rc == SQLITE_DONE) return Result::NotFound;  // past the end of the board
        if (rc != SQLITE_ROW) return Result::Error;
        key[step] = s.integer(0);
        left = s.integer(1);
    }
    // At most 2^10 index entries of one score are stepped over here.
    Statement s(c.db, c.statements,
                "SELECT id FROM accounts WHERE score = ? AND id >= ? ORDER BY id LIMIT 1 OFFSET ?");
    // Shifting the block by 10 gives its first id: block 5 starts at id 5120. `left` is what
    // remains to be skipped inside it.
    s.bind(1, key[1]).bind(2, key[4] << 10).bind(3, left);
    const int rc = s.step();
    if (rc == SQLITE_DONE) return Result::NotFound;
    if (rc != SQLITE_ROW) return Result::Error;
    *score = key[1];
    *id = s.integer(0);
    return Result::Ok;
}

// Appends one page of the board, highest score first and lower ids first among equals. *rows must
// arrive empty, because its size is used to work out how many rows are still wanted.
GameStore::Result SqliteStore::topScores(std::int64_t offset, std::int64_t limit,
                                         std::vector<BoardRow>* rows) {
    auto lease = borrow();
    if (!lease) return Result::Error;
    Connection& c = *lease;
    // The first page needs no locating, and as a single statement it has one snapshot without an
    // explicit transaction.
    if (offset == 0) {
        Statement s(c.db, c.statements,
                    "SELECT id, name, score, curpoints FROM accounts ORDER BY score DESC, id "
                    "LIMIT ?");
        s.bind(1, limit);
        return readRows(s, rows);
    }
    // One read transaction: the counts and the rows come from one snapshot.
    if (!exec(c.db, "BEGIN")) return Result::Error;
    std::int64_t score = 0, id = 0;
    Result result = locateRow(c, offset, &score, &id);
    if (result == Result::NotFound)
        result = Result::Ok;  // an empty page
    else if (result == Result::Ok) {
        // From the row found on: the rest of its score, then the lower scores (two ranges
        // of the score index).
        Statement same(
            c.db, c.statements,
            "SELECT id, name, score, curpoints FROM accounts WHERE score = ? AND id >= ? "
            "ORDER BY id LIMIT ?");
        same.bind(1, score).bind(2, id).bind(3, limit);
        result = readRows(same, rows);
        const auto left = limit - static_cast<std::int64_t>(rows->size());
        // If the page asks for 10 rows and 4 were left at this score, the second query fetches 6.
        // A page filled by one score skips it.
        if (result == Result::Ok && left > 0) {
            Statement lower(c.db, c.statements,
                            "SELECT id, name, score, curpoints FROM accounts WHERE score < ? "
                            "ORDER BY score DESC, id LIMIT ?");
            lower.bind(1, score).bind(2, left);
            result = readRows(lower, rows);
        }
    }
    // Runs whatever the outcome, because a connection with its transaction still open would keep
    // an old snapshot and fail at its next BEGIN. Nothing was written, so its result does not
    // matter.
    exec(c.db, "COMMIT");
    return result;
}

// An unknown id gives NotFound and leaves both outputs untouched. The fifth column of the shared
// query is the rank.
GameStore::Result SqliteStore::playerRank(std::int64_t id, BoardRow* row, std::int64_t* rank) {
    auto lease = borrow();
    if (!lease) return Result::Error;
    Connection& c = *lease;
    Statement s(c.db, c.statements, kPlayerRankQuery);
    s.bind(1, id);
    const int rc = s.step();
    if (rc == SQLITE_DONE) return Result::NotFound;
    if (rc != SQLITE_ROW) return Result::Error;
    *row = {s.integer(0), s.text(1), s.integer(2), s.integer(3)};
    *rank = s.integer(4);
    return Result::Ok;
}

GameStore::Result SqliteStore::logChange(const ChangeLogEntry& e, std::int64_t now) {
    return write([&](Connection& c) {
        Statement s(c.db, c.statements,
                    "INSERT INTO change_log(user_id, score, gold, curpoints, version, imei, "
                    "imsi, channel_id, channel_name, address, at) "
                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The numbers follow the INSERT's column list, so a column added there shifts the ones
        // after it here.
        s.bind(1, e.userId).bind(2, e.score).bind(3, e.gold).bind(4, e.curpoints);
        s.bind(5, e.version).bind(6, e.device.imei).bind(7, e.device.imsi);
        s.bind(8, e.device.channelId).bind(9, e.device.channelName).bind(10, e.address);
        s.bind(11, now);
        return s.step() == SQLITE_DONE ? Result::Ok : Result::Error;
    });
}

GameStore::Result SqliteStore::logLogin(std::int64_t userId, const DeviceInfo& device,
                                        const std::string& address, std::int64_t now) {
    return write([&](Connection& c) {
        Statement s(c.db, c.statements,
                    "INSERT INTO login_log(user_id, imei, imsi, channel_id, channel_name, "
                    "address, at) VALUES(?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, userId).bind(2, device.imei).bind(3, device.imsi).bind(4, device.channelId);
        s.bind(5, device.channelName).bind(6, address).bind(7, now);
        return s.step() == SQLITE_DONE ? Result::Ok : Result::Error;
    });
}

// Both logs are trimmed in one job, so a failure on the second also undoes the first. Rows dated
// exactly `before` are kept.
GameStore::Result SqliteStore::pruneLogs(std::int64_t before) {
    return write([&](Connection& c) {
        for (const char* sql :
             {"DELETE FROM change_log WHERE at < ?", "DELETE FROM login_log WHERE at < ?"}) {
            // Each literal has an address of its own, so this one line keeps two cached
            // statements.
            Statement s(c.db, c.statements, sql);
            s.bind(1, before);
            if (s.step() != SQLITE_DONE) return Result::Error;
        }
        return Result::Ok;
    });
}

// It queues behind the waiting jobs like any write, so it also shows that the writer thread
// answers, and it returns false once shutdown has begun.
bool SqliteStore::ping() {
    // An empty write batch: it needs the write lock, so a database that another process
    // holds locked fails here (after the busy time-out) as every write would.
    return write([](Connection&) { return Result::Ok; }) == Result::Ok;
}

}  // namespace hoofserver
