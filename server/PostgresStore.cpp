/*
 * Stores accounts, sessions, scores, prop levels and logs in PostgreSQL through libpq, using
 * prepared statements with text parameters. Calls that read borrow a pooled connection to the
 * primary; board pages and ranks may go to a replica instead, and fall back to the primary when it
 * fails. Most writes are built as a job whose judge function turns the rows into a result. With
 * group commit on, a key assigns the job to a lane, whose writer thread commits waiting jobs
 * together on its own connection while the callers block. A watcher thread compares log positions
 * to decide which replicas are fresh enough to read. open() must succeed before other calls, since
 * it migrates the schema and starts these threads.
 */
#include "PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <unordered_map>

#include "BoardQueries.h"
#include "PropsTable.h"
#include "SchemaSteps.h"

namespace hoofserver {
namespace {

// Any advisory lock number of our own: held while one instance migrates.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(4111970)";

// A statement parameter as text (libpq's text format).
struct Param {
    // The constructors are implicit so that a brace list can mix strings and integers in one
    // parameter vector. The text is held by value, which keeps the pointers handed to libpq valid
    // for as long as the vector lives.
    Param(const std::string& value) : text(value) {}
    Param(const char* value) : text(value) {}
    Param(std::int64_t value) : text(std::to_string(value)) {}
    std::string text;
};

// One result, freed when it goes out of scope.
class Rows {
public:
    // Takes ownership of the result. A null pointer is accepted and reads as a failed statement
    // with no rows, which is how run() reports that it could not prepare.
    explicit Rows(PGresult* r) : m_r(r) {}
    ~Rows() { PQclear(m_r); }
    // The source is set to null so that the result is cleared once; PQclear on null does nothing.
    Rows(Rows&& other) noexcept : m_r(other.m_r) { other.m_r = nullptr; }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // Statements that return rows end in PGRES_TUPLES_OK and the others in PGRES_COMMAND_OK, so
    // both count as success. Zero rows are still a success: callers that need a row must check
    // count() too.
    bool ok() const {
        const auto status = m_r ? PQresultStatus(m_r) : PGRES_FATAL_ERROR;
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    }
    int count() const { return m_r ? PQntuples(m_r) : 0; }
    // The row and column must exist, so callers test ok() and count() first. An SQL null comes
    // back as an empty string.
    std::string text(int row, int column) const {
        return std::string(PQgetvalue(m_r, row, column), PQgetlength(m_r, row, column));
    }
    // Parses the decimal text of the column. An SQL null is empty text and gives 0, so a caller
    // that must tell null from 0 has to ask PQgetisnull, as lsnOf() does.
    std::int64_t integer(int row, int column) const {
        return std::strtoll(PQgetvalue(m_r, row, column), nullptr, 10);
    }
    // SQLSTATE 23505 is PostgreSQL's unique_violation. It is told apart from other errors because
    // insertAccount() reports it as a conflict and fail() does not log it.
    bool uniqueViolation() const {
        const char* state = m_r ? PQresultErrorField(m_r, PG_DIAG_SQLSTATE) : nullptr;
        return state && std::string(state) == "23505";
    }

    PGresult* get() const { return m_r; }

private:
    PGresult* m_r;
};

// The result text of the schema's functions.
GameStore::Result outcome(const std::string& text) {
    static const std::pair<const char*, GameStore::Result> kResults[] = {
        {"ok", GameStore::Result::Ok},
        {"not_found", GameStore::Result::NotFound},
        {"score_lowered", GameStore::Result::ScoreLowered},
        {"replayed", GameStore::Result::Replayed},
        {"level_jump", GameStore::Result::LevelJump},
        {"top_level", GameStore::Result::TopLevel},
        {"too_few_bones", GameStore::Result::TooFewBones},
        {"throttled", GameStore::Result::Throttled},
        {"beyond_play", GameStore::Result::BeyondPlay},
    };
    for (const auto& [name, result] : kResults) {
        if (text == name) return result;
    }
    return GameStore::Result::Error;
}

// A write whose statement succeeding is all there is to it.
GameStore::Result succeeded(const Rows& r) {
    return r.ok() ? GameStore::Result::Ok : GameStore::Result::Error;
}

}  // namespace

// One libpq connection with the statements prepared on it. Prepared names belong to the server
// session, so the map lives and dies with the connection and a reconnect starts with an empty one.
// Used by one thread at a time.
struct PostgresStore::Connection {
    PGconn* conn = nullptr;
    // Keyed by the address of the statement's SQL literal: each call site prepares once.
    std::unordered_map<const void*, std::string> prepared;

    ~Connection() {
        if (conn) PQfinish(conn);
    }
    bool broken() const { return PQstatus(conn) != CONNECTION_OK; }

    // The name `sql` is prepared under on this connection (null when it cannot be).
    const std::string* prepare(const char* sql, std::size_t paramCount) {
        // The lookup compares pointers, not text, so `sql` must be a string that stays at its
        // address for the life of the connection, such as a literal. A temporary buffer could
        // later reuse an address and run the wrong statement.
        auto it = prepared.find(sql);
        if (it == prepared.end()) {
            // Names follow the size of the map: s0, then s1, and so on. Entries are not erased, so
            // a name in use does not come up again; a failed prepare adds no entry and leaves its
            // number for the next.
            const std::string name = "s" + std::to_string(prepared.size());
            Rows made(PQprepare(conn, name.c_str(), sql, static_cast<int>(paramCount), nullptr));
            if (!made.ok()) {
                fail(std::move(made), "prepare");
                return nullptr;
            }
            it = prepared.emplace(sql, name).first;
        }
        // The pointer stays valid while later statements are added, because an unordered_map does
        // not move its elements on a rehash. runPipelined() collects several such pointers before
        // using them.
        return &it->second;
    }
    // The pointers refer into `params`, which must outlive the libpq call they are passed to.
    static std::vector<const char*> values(const std::vector<Param>& params) {
        std::vector<const char*> out;
        out.reserve(params.size());
        for (const Param& p : params)
            out.push_back(p.text.c_str());
        return out;
    }
    // Runs one statement with its parameters; failures are logged (without the values).
    Rows run(const char* sql, const std::vector<Param>& params) {
        const std::string* name = prepare(sql, params.size());
        if (!name) return Rows(nullptr);
        const auto texts = values(params);
        // The null arrays and the final 0 mean that the parameters are text, their lengths are not
        // given, and the result comes back as text, the form Rows parses.
        Rows rows(PQexecPrepared(conn, name->c_str(), static_cast<int>(texts.size()), texts.data(),
                                 nullptr, nullptr, 0));
        return rows.ok() ? std::move(rows) : fail(std::move(rows), "statement");
    }
    // Sends one statement into the pipeline (its result is read later).
    bool send(const std::string& name, const std::vector<Param>& params) {
        const auto texts = values(params);
        return PQsendQueryPrepared(conn, name.c_str(), static_cast<int>(texts.size()), texts.data(),
                                   nullptr, nullptr, 0) == 1;
    }
    // Runs fixed SQL without parameters (transaction control, the schema steps).
    bool plain(const char* sql) {
        Rows rows(PQexec(conn, sql));
        if (!rows.ok()) fail(std::move(rows), "statement");
        return !broken() && PQtransactionStatus(conn) != PQTRANS_INERROR;
    }
    // Logs the failure and passes the result through. A unique violation is left out of the log
    // because it is an expected answer, for example to a phone number already registered. The
    // format has no line end of its own, since libpq's message brings one.
    Rows fail(Rows rows, const char* what) {
        if (!rows.uniqueViolation()) {
            std::fprintf(stderr, "hoofcharge-server: database error (%s): %s", what,
                         PQerrorMessage(conn));
        }
        return rows;
    }
};

// One write: a statement, and what its rows mean. Lives on its caller's stack until
// answered.
struct PostgresStore::WriteJob {
    // Must be a literal, as prepare() finds the statement by this address.
    const char* sql;
    std::vector<Param> params;
    // Called at most once per job, on the lane's thread or, without lanes, on the caller's. It
    // writes the caller's output variables, which the caller may read once write() has returned.
    std::function<Result(const Rows&)> judge;
    std::promise<Result> done;
};

namespace {

// A batch holds at most this many writes, so that the pipeline's replies always fit in
// the socket buffers while it is being sent.
constexpr std::size_t kMaxBatch = 128;

}  // namespace

PostgresStore::PostgresStore() = default;

// The threads use this object's members, so they are joined before any member is destroyed. The
// replica watcher exists only when replicas were configured, hence the joinable() test.
PostgresStore::~PostgresStore() {
    {
        std::lock_guard lock(m_watchMutex);
        m_watchStopping = true;
    }
    m_watchWake.notify_all();
    if (m_replicaWatch.joinable()) m_replicaWatch.join();
    for (auto& lane : m_lanes) {
        {
            std::lock_guard lock(lane->mutex);
            // A writer leaves its loop only when it is stopping and its queue is empty, so jobs
            // queued before this point are still run and answered before the join returns. Later
            // ones are refused by write().
            lane->stopping = true;
        }
        lane->wake.notify_all();
        lane->writer.join();
    }
}

std::unique_ptr<PostgresStore::Connection> PostgresStore::connect(std::string* error) {
    return connectTo(m_uri, error);
}

// Returns null on failure, with the reason in `error` unless that is null. libpq hands out a
// connection object even when connecting failed; Connection's destructor releases it, after the
// message has been copied out.
std::unique_ptr<PostgresStore::Connection> PostgresStore::connectTo(const std::string& uri,
                                                                    std::string* error) {
    auto c = std::make_unique<Connection>();
    c->conn = PQconnectdb(uri.c_str());
    if (c->broken()) {
        // libpq's message names host and port, never the password.
        if (error) *error = std::string("PostgreSQL: ") + PQerrorMessage(c->conn);
        return nullptr;
    }
    // Notices ("relation already exists, skipping") are not errors: not logged.
    PQsetNoticeProcessor(
        c->conn, [](void*, const char*) {}, nullptr);
    return c;
}

// Brings the schema up to kSchemaVersion in one transaction, so a failing step leaves the old
// schema and version in place. The advisory lock lasts until that transaction ends: a second
// instance starting meanwhile waits on it, then reads the version the first one committed.
bool PostgresStore::migrate(Connection& c, std::string* error) {
    if (!c.plain("BEGIN") || !c.plain(kMigrationLock) ||
        !c.plain("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)")) {
        *error = "PostgreSQL: cannot read the schema version";
        c.plain("ROLLBACK");
        return false;
    }
    Rows v = c.run("SELECT coalesce(max(version), 0) FROM schema_version", {});
    // An empty version table counts as version 0, so all steps run; -1 stands for a failed read. A
    // version above kSchemaVersion is refused, since this code does not know that schema.
    const int version = v.ok() && v.count() == 1 ? static_cast<int>(v.integer(0, 0)) : -1;
    if (version < 0 || version > kSchemaVersion) {
        *error = version < 0
                     ? std::string("PostgreSQL: cannot read the schema version")
                     : "PostgreSQL: schema version " + std::to_string(version) +
                           " is newer than this server's (" + std::to_string(kSchemaVersion) + ")";
        c.plain("ROLLBACK");
        return false;
    }
    // Step n sits at index n - 1. With version 2 stored and kSchemaVersion at 4, steps 3 and 4 run
    // from indexes 2 and 3. Each step replaces the stored version, so the table keeps a single
    // row.
    for (int step = version + 1; step <= kSchemaVersion; ++step) {
        const std::string record =
            "DELETE FROM schema_version; INSERT INTO schema_version "
            "VALUES(" +
            std::to_string(step) + ")";
        if (!c.plain(kPostgresSchemaSteps[step - 1]) || !c.plain(record.c_str())) {
            *error = "PostgreSQL: schema step " + std::to_string(step) + " failed";
            c.plain("ROLLBACK");
            return false;
        }
    }
    if (!c.plain("COMMIT")) {
        *error = "PostgreSQL: the schema migration did not commit";
        return false;
    }
    return true;
}

// Call it once, before any other method. The first connection both proves that the database
// answers and migrates it; if either fails, no thread has been started.
bool PostgresStore::open(const StoreOptions& options, std::string* error) {
    m_uri = options.db;
    m_poolSize = options.poolSize;
    // Every reader thread finds an idle replica connection, so none is opened and closed
    // per read however few the primary's pool holds.
    m_replicaIdleMax = std::max(options.poolSize, options.readerThreads);
    auto c = connect(error);
    if (!c || !migrate(*c, error)) return false;
    // giveBack() either keeps the connection as idle or subtracts it from m_open, so it has to be
    // counted first.
    ++m_open;
    giveBack(std::move(c));
    m_replicaLag = std::chrono::milliseconds(options.replicaMaxLagMs);
    for (std::size_t i = 0; i < options.replicas.size(); ++i) {
        m_replicas.push_back(std::make_unique<Replica>());
        m_replicas.back()->uri = options.replicas[i];
        m_replicas.back()->name = "replica " + std::to_string(i + 1);
    }
    // Started after the list is complete: the watcher and the readers go through m_replicas
    // without a lock, so the list must not change from here on.
    if (!m_replicas.empty()) m_replicaWatch = std::thread([this] { watchReplicas(); });
    if (options.groupCommit) {
        // Half the pool size, but at least one lane: a pool of 10 gives 5 lanes, a pool of 1 gives
        // 1. The lanes open their own connections, which m_open does not count, so they come on
        // top of the pool's limit.
        for (int i = 0; i < std::max(1, m_poolSize / 2); ++i)
            m_lanes.push_back(std::make_unique<WriterLane>());
        for (auto& lane : m_lanes) {
            WriterLane& mine = *lane;
            mine.writer = std::thread([this, &mine] { writerLoop(mine); });
        }
    }
    return true;
}

// Runs the job and returns its result, directly on a pooled connection when there are no lanes.
// Equal keys reach the same lane and so run in the order they were queued: with 4 lanes, keys 7
// and 11 both go to lane 3. A missing connection or a stopping lane gives Error.
GameStore::Result PostgresStore::write(WriteJob& job, std::size_t key) {
    if (m_lanes.empty()) {
        auto lease = borrow();
        if (!lease) return Result::Error;
        return job.judge((*lease).run(job.sql, job.params));
    }
    WriterLane& lane = *m_lanes[key % m_lanes.size()];
    auto answer = job.done.get_future();
    {
        std::lock_guard lock(lane.mutex);
        if (lane.stopping) return Result::Error;
        lane.queue.push_back(&job);
    }
    lane.wake.notify_one();
    // Blocks until the writer has answered. This wait is what allows the queue to hold a bare
    // pointer to a job on the caller's stack, so there must be no way to return between queueing
    // and here.
    return answer.get();
}

// Serves only to choose a lane. Two texts with the same hash merely share a queue, and the value
// is not stored, so it may differ between runs.
std::size_t PostgresStore::keyOf(const std::string& text) {
    return std::hash<std::string>{}(text);
}

void PostgresStore::writerLoop(WriterLane& lane) {
    std::unique_ptr<Connection> c;
    std::vector<WriteJob*> batch;
    std::vector<Result> results;
    for (;;) {
        {
            std::unique_lock lock(lane.mutex);
            lane.wake.wait(lock, [&lane] { return lane.stopping || !lane.queue.empty(); });
            if (lane.queue.empty()) return;  // stopping with nothing left to do
            // Takes what has gathered while the previous batch ran. With 300 jobs waiting, the
            // rounds take 128, 128 and 44; a single job is taken at once, without waiting for
            // company.
            const auto taken = static_cast<std::ptrdiff_t>(std::min(lane.queue.size(), kMaxBatch));
            batch.assign(lane.queue.begin(), lane.queue.begin() + taken);
            lane.queue.erase(lane.queue.begin(), lane.queue.begin() + taken);
        }
        // Each lane keeps its connection between rounds and replaces it here once it is broken. If
        // connecting fails, this batch is answered with Error and the next batch tries again.
        if (!c || c->broken()) {
            std::string error;
            c = connect(&error);
            if (!c) std::fprintf(stderr, "hoofcharge-server: database error: %s", error.c_str());
        }
        // Error is the answer for jobs that get no further, so each promise is fulfilled even
        // without a connection and no caller is left waiting.
        results.assign(batch.size(), Result::Error);
        // A lone write runs as it would without the batch: one round trip, one commit.
        // Several share one pipelined transaction; when the database refused any of them
        // (a taken phone number, a deadlock with another instance) nothing of it
        // committed, and each runs again alone, in order, failing alone. A connection lost
        // meanwhile leaves the outcome unknown: those are answered as failed.
        const Batched outcome =
            c && batch.size() > 1 ? runPipelined(*c, batch, &results) : Batched::Refused;
        if (c && outcome == Batched::Refused && !c->broken()) {
            for (std::size_t i = 0; i < batch.size(); ++i)
                results[i] = batch[i]->judge(c->run(batch[i]->sql, batch[i]->params));
        }
        // A lost connection may be stuck in pipeline mode with unread results, even where libpq
        // still reports it as open, so it is closed and not reused.
        if (outcome == Batched::Lost) c.reset();
        // The last use of the job: once its value is set, the caller may return and the job is
        // gone.
        for (std::size_t i = 0; i < batch.size(); ++i)
            batch[i]->done.set_value(results[i]);
    }
}

// Sends BEGIN, the jobs and COMMIT in one go, then reads the replies. Committed means that the
// results are filled in; Refused means that nothing was kept and the jobs may be run again; Lost
// means that the outcome is unknown, so a repeat could apply a write twice.
PostgresStore::Batched PostgresStore::runPipelined(Connection& c,
                                                   const std::vector<WriteJob*>& batch,
                                                   std::vector<Result>* results) {
    std::vector<const std::string*> names;
    for (const WriteJob* job : batch) {
        // Preparing waits for its own reply, which libpq does not allow in pipeline mode, so it is
        // done for all jobs beforehand.
        names.push_back(c.prepare(job->sql, job->params.size()));
        if (!names.back()) return Batched::Refused;
    }
    if (PQenterPipelineMode(c.conn) != 1) return Batched::Refused;
    // PQexec is not allowed in pipeline mode, hence the asynchronous call, even for SQL without
    // parameters.
    auto plain = [&c](const char* sql) {
        return PQsendQueryParams(c.conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    };
    bool sent = plain("BEGIN");
    for (std::size_t i = 0; sent && i < batch.size(); ++i)
        sent = c.send(*names[i], batch[i]->params);
    sent = sent && plain("COMMIT") && PQpipelineSync(c.conn) == 1;
    if (!sent) return Batched::Lost;
    // Every statement's result, each followed by a null; then the sync.
    std::vector<Rows> rows;
    bool committed = true;
    // The two extra results belong to BEGIN and COMMIT: three jobs give five. After a failing
    // statement the server skips the rest up to the sync, and those results are not ok either.
    // Reading goes on regardless, because pipeline mode can be left only when its results have
    // been consumed.
    for (std::size_t k = 0; k < batch.size() + 2; ++k) {
        Rows r(PQgetResult(c.conn));
        while (PGresult* rest = PQgetResult(c.conn))
            PQclear(rest);
        committed = committed && r.ok();
        rows.push_back(std::move(r));
    }
    const Rows sync(PQgetResult(c.conn));
    // The sync reply shows that the server has worked through everything sent. Without it a commit
    // may or may not have happened, so this is tested before `committed` is trusted.
    if (PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || PQexitPipelineMode(c.conn) != 1 ||
        c.broken()) {
        return Batched::Lost;
    }
    if (!committed) {
        // An error inside the explicit BEGIN leaves the session in a failed transaction, which the
        // sync does not end. It has to be rolled back before the jobs can be run again one by one.
        if (PQtransactionStatus(c.conn) != PQTRANS_IDLE) c.plain("ROLLBACK");
        return Batched::Refused;
    }
    // rows[0] is BEGIN's reply, so job i has rows[i + 1]. Judging waits until the commit is known:
    // the judges write the callers' output variables, which must not show values that were rolled
    // back.
    for (std::size_t i = 0; i < batch.size(); ++i)
        (*results)[i] = batch[i]->judge(rows[i + 1]);
    return Batched::Committed;
}

// Hands out an idle connection, or opens one while fewer than m_poolSize exist. It can block for
// 10 seconds and may return an empty lease, so callers test the lease before using it.
PostgresStore::Lease PostgresStore::borrow() {
    std::unique_lock lock(m_poolMutex);
    const bool free = m_poolWake.wait_for(
        lock, std::chrono::seconds(10), [this] { return !m_idle.empty() || m_open < m_poolSize; });
    if (!free) {
        std::fprintf(stderr, "hoofcharge-server: database error: no free connection in 10 s\n");
        return Lease(*this, nullptr);
    }
    if (!m_idle.empty()) {
        auto c = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(*this, std::move(c));
    }
    // m_open counts connections that are idle, lent out or being opened. Counting before the lock
    // is released keeps others from passing the limit: with a limit of 4 and 3 open, this makes 4
    // and the next caller waits.
    ++m_open;  // reserve the slot, then connect without holding the lock
    lock.unlock();
    std::string error;
    auto c = connect(&error);
    if (!c) {
        std::fprintf(stderr, "hoofcharge-server: database error: %s", error.c_str());
        lock.lock();
        // The reserved slot is given up again, and one waiter is woken to try it.
        --m_open;
        m_poolWake.notify_one();
    }
    return Lease(*this, std::move(c));
}

void PostgresStore::giveBack(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(m_poolMutex);
        // A connection still inside a transaction would hand its locks, or its error state, to the
        // next borrower, so it is closed just like a broken one.
        if (connection->broken() || PQtransactionStatus(connection->conn) != PQTRANS_IDLE) {
            --m_open;  // dropped; the next borrow connects afresh
        } else {
            m_idle.push_back(std::move(connection));
        }
    }
    // Needed in both cases: a waiter can use either the idle connection or the slot that became
    // free.
    m_poolWake.notify_one();
}

GameStore::Result PostgresStore::insertAccount(const std::string& phone, const std::string& name,
                                               const std::string& passwordHash, std::int64_t gold,
                                               const DeviceInfo& device, std::int64_t now,
                                               std::int64_t* id) {
    WriteJob job{
        "INSERT INTO accounts(phone, name, password_hash, gold, imei, imsi, channel_id, "
        "channel_name, created) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
        {phone, name, passwordHash, gold, device.imei, device.imsi, device.channelId,
         device.channelName, now},
        [id](const Rows& r) {
            // The table's unique constraint decides whether the account is new, so two
            // simultaneous registrations cannot both succeed. In a batch the violation undoes the
            // whole transaction; the repeat by itself then yields Conflict for this job.
            if (r.uniqueViolation()) return Result::Conflict;
            if (!r.ok() || r.count() != 1) return Result::Error;
            *id = r.integer(0, 0);
            return Result::Ok;
        },
        {}};
    return write(job, keyOf(phone));
}

// No account and a failed query both give nullopt.
std::optional<Account> PostgresStore::findAccountByPhone(const std::string& phone) {
    auto lease = borrow();
    if (!lease) return std::nullopt;
    Rows r = (*lease).run(
        "SELECT id, name, password_hash, gold, score, curpoints, resurrection "
        "FROM accounts WHERE phone = $1",
        {phone});
    if (!r.ok() || r.count() != 1) return std::nullopt;
    Account a;
    a.id = r.integer(0, 0);
    a.name = r.text(0, 1);
    a.passwordHash = r.text(0, 2);
    a.gold = r.integer(0, 3);
    a.score = r.integer(0, 4);
    a.curpoints = r.integer(0, 5);
    a.resurrection = r.integer(0, 6);
    return a;
}

GameStore::Result PostgresStore::updatePasswordHash(std::int64_t id,
                                                    const std::string& passwordHash) {
    WriteJob job{
        "UPDATE accounts SET password_hash = $1 WHERE id = $2", {passwordHash, id}, succeeded, {}};
    return write(job, static_cast<std::size_t>(id));
}

// Returns 0 both for an unknown or expired session and for a database failure. A session ends at
// its `expires` second: with expires 1000 it is valid at 999 and over at 1000, matching the
// `expires <= $7` with which completeLogin() deletes.
std::int64_t PostgresStore::sessionUser(const std::string& tokenHash, std::int64_t now) {
    auto lease = borrow();
    if (!lease) return 0;
    Rows r = (*lease).run("SELECT user_id FROM sessions WHERE token_hash = $1 AND expires > $2",
                          {tokenHash, now});
    return r.ok() && r.count() == 1 ? r.integer(0, 0) : 0;
}

// A failure reads as an unknown address. LIMIT 1 makes one row the answer however many sessions
// match.
bool PostgresStore::knownAddress(std::int64_t userId, const std::string& address,
                                 std::int64_t now) {
    auto lease = borrow();
    if (!lease) return false;
    Rows r = (*lease).run(
        "SELECT 1 FROM sessions WHERE user_id = $1 AND address = $2 AND expires > $3 LIMIT 1",
        {userId, address, now});
    return r.ok() && r.count() == 1;
}

// The first candidate stored under a name wins. The value is read back instead of returning the
// candidate, so instances starting together agree on one secret. Empty on failure, which the
// caller has to check.
std::string PostgresStore::serverSecret(const std::string& name, const std::string& candidate) {
    auto lease = borrow();
    if (!lease) return {};
    Connection& c = *lease;
    if (!c.run("INSERT INTO server_secrets(name, value) VALUES($1, $2) ON CONFLICT DO NOTHING",
               {name, candidate})
             .ok()) {
        return {};
    }
    Rows r = c.run("SELECT value FROM server_secrets WHERE name = $1", {name});
    return r.ok() && r.count() == 1 ? r.text(0, 0) : std::string();
}

void PostgresStore::pruneLoginFailures(std::int64_t now, int windowSeconds) {
    {
        std::lock_guard lock(m_pruneMutex);
        // At most one cleanup a minute per store: after one at 1000, a call at 1059 returns and
        // one at 1060 deletes. The second condition lets the cleanup go on when the clock was set
        // back, instead of pausing until it catches up.
        if (now - m_lastPrune < 60 && now >= m_lastPrune) return;
        m_lastPrune = now;
    }
    auto lease = borrow();
    // Runs outside m_pruneMutex, so other logins do not wait for the delete. With a window of 900
    // at time 10000, failures from 9100 or earlier go.
    if (lease) (*lease).run("DELETE FROM login_failures WHERE at <= $1", {now - windowSeconds});
}

// Keyed by address, so attempts from one address pass through one lane in turn. `attempt` is set
// only on Ok; it is the id by which cancelLogin() or completeLogin() later removes this attempt.
GameStore::Result PostgresStore::beginLogin(const std::string& phone, const std::string& address,
                                            std::int64_t now, const ThrottleLimits& limits,
                                            bool trusted, std::int64_t* attempt) {
    pruneLoginFailures(now, limits.windowSeconds);
    WriteJob job{"SELECT * FROM hoof_begin_login($1, $2, $3, $4, $5, $6, $7, $8)",
                 {phone, address, now, std::int64_t{limits.pair}, std::int64_t{limits.address},
                  std::int64_t{limits.accountTotal}, std::int64_t{limits.windowSeconds},
                  trusted ? "true" : "false"},
                 [attempt](const Rows& r) {
                     if (!r.ok() || r.count() != 1) return Result::Error;
                     const Result result = outcome(r.text(0, 0));
                     if (result == Result::Ok) *attempt = r.integer(0, 1);
                     return result;
                 },
                 {}};
    return write(job, keyOf(address));
}

GameStore::Result PostgresStore::cancelLogin(std::int64_t attempt) {
    WriteJob job{"DELETE FROM login_failures WHERE id = $1", {attempt}, succeeded, {}};
    return write(job, static_cast<std::size_t>(attempt));
}

GameStore::Result PostgresStore::completeLogin(const LoginCompletion& login, Account* account,
                                               std::int64_t* given) {
    // One statement, so one transaction: the failures cleared, the expired sessions gone,
    // the new session and the daily gift, or (on any error) none of them.
    WriteJob job{
        "WITH cleared AS (DELETE FROM login_failures "
        "WHERE id = $1 OR (phone = $2 AND address = $3)), "
        "expired AS (DELETE FROM sessions WHERE expires <= $7), "
        "opened AS (INSERT INTO sessions(token_hash, user_id, created, expires, address) "
        "VALUES($8, $4, $7, $9, $3)) "
        "SELECT * FROM hoof_login_gift($4, $5, $6, $7)",
        {login.attempt, login.phone, login.address, login.id, login.day, login.gift, login.now,
         login.tokenHash, login.expires},
        [id = login.id, account, given](const Rows& r) {
            if (!r.ok() || r.count() != 1) return Result::Error;
            const Result result = outcome(r.text(0, 0));
            // On any result but Ok, `account` and `given` are left untouched. On Ok the password
            // hash in `account` is still not filled in.
            if (result != Result::Ok) return result;
            account->id = id;
            account->name = r.text(0, 1);
            account->gold = r.integer(0, 2);
            account->score = r.integer(0, 3);
            account->curpoints = r.integer(0, 4);
            account->resurrection = r.integer(0, 5);
            *given = r.integer(0, 6);
            return Result::Ok;
        },
        {}};
    return write(job, static_cast<std::size_t>(login.id));
}

GameStore::Result PostgresStore::applyScore(std::int64_t id, const std::string& sessionHash,
                                            const Progress& upload, const std::string& signature,
                                            std::int64_t now, const ProgressBound& bound,
                                            Progress* after) {
    // Noted before the write, so that a rank request arriving right after the upload is already
    // sent to the primary. It is noted whatever the outcome.
    if (!m_replicas.empty()) noteOwnWrite(id);
    // The session check and the upload in one statement (one round trip): the function
    // takes the account from the session's row, so without an unexpired session of the
    // account no row comes back and it never runs.
    WriteJob job{
        "SELECT a.* FROM (SELECT user_id FROM sessions WHERE token_hash = $12 AND user_id = $1 "
        "AND expires > $6) s, LATERAL hoof_apply_score(s.user_id, $2, $3, $4, $5, $6, $7, $8, "
        "$9, $10, $11) a",
        {id, upload.gold, upload.score, upload.curpoints, signature, now, bound.bonesPerSecond,
         bound.bonesSlack, bound.scorePerSecond, bound.scoreSlack, bound.maxSeconds, sessionHash},
        [after](const Rows& r) {
            // A statement that ran but gave no row means that the session did not match. This is
            // an answer and not an error, so it does not undo a shared batch.
            if (r.ok() && r.count() == 0) return Result::NoSession;
            if (!r.ok() || r.count() != 1) return Result::Error;
            const Result result = outcome(r.text(0, 0));
            // Refused uploads also return the progress columns, so `after` is filled for them too;
            // with NotFound it is left alone.
            if (result != Result::NotFound)
                *after = {r.integer(0, 1), r.integer(0, 2), r.integer(0, 3)};
            return result;
        },
        {}};
    return write(job, static_cast<std::size_t>(id));
}

// Adds to `levels` without clearing it. Props with no row for this account do not appear, so the
// caller has to supply their starting level.
GameStore::Result PostgresStore::propLevels(std::int64_t id,
                                            std::map<std::string, std::int64_t>* levels) {
    auto lease = borrow();
    if (!lease) return Result::Error;
    Rows r = (*lease).run("SELECT number, level FROM prop_levels WHERE user_id = $1", {id});
    if (!r.ok()) return Result::Error;
    for (int i = 0; i < r.count(); ++i)
        (*levels)[r.text(i, 0)] = r.integer(i, 1);
    return Result::Ok;
}

GameStore::Result PostgresStore::upgradeProp(std::int64_t id, const PropRule& rule,
                                             std::int64_t* newLevel, std::int64_t* goldLeft) {
    WriteJob job{
        "SELECT * FROM hoof_upgrade_prop($1, $2, $3, $4, $5, $6)",
        {id, rule.number, rule.initLevel, rule.maxLevel, rule.upgradeBase, rule.upgradeStep},
        [newLevel, goldLeft](const Rows& r) {
            if (!r.ok() || r.count() != 1) return Result::Error;
            const Result result = outcome(r.text(0, 0));
            // The level and gold columns are passed on for refusals such as TooFewBones as well,
            // and skipped only for NotFound.
            if (result != Result::NotFound) {
                *newLevel = r.integer(0, 1);
                *goldLeft = r.integer(0, 2);
            }
            return result;
        },
        {}};
    return write(job, static_cast<std::size_t>(id));
}

namespace {

// As SqliteStore's steps: where row `offset` of the board stands, through board_counts
// ($1: the offset left, $2: the band or the score, $3: the block above).
constexpr const char* kPostgresLocateSteps[] = {
    "SELECT score, $1::bigint - before FROM (SELECT score, players, "
    "(sum(players) OVER (ORDER BY score DESC))::bigint - players AS before FROM board_counts "
    "WHERE span = 64 AND players > 0) AS c WHERE before + players > $1::bigint "
    "ORDER BY score DESC LIMIT 1",
    "SELECT score, $1::bigint - before FROM (SELECT score, players, "
    "(sum(players) OVER (ORDER BY score DESC))::bigint - players AS before FROM board_counts "
    "WHERE span = 63 AND score >= ($2::bigint << 8) AND score < (($2::bigint + 1) << 8) AND "
    "players > 0) AS c WHERE before + players > $1::bigint "
    "ORDER BY score DESC LIMIT 1",
    "SELECT block, $1::bigint - before FROM (SELECT block, players, "
    "(sum(players) OVER (ORDER BY block))::bigint - players AS before FROM board_counts "
    "WHERE span = 20 AND score = $2::bigint AND players > 0) AS c WHERE before + players > "
    "$1::bigint "
    "ORDER BY block LIMIT 1",
    "SELECT block, $1::bigint - before FROM (SELECT block, players, "
    "(sum(players) OVER (ORDER BY block))::bigint - players AS before FROM board_counts "
    "WHERE span = 15 AND score = $2::bigint AND block >= ($3::bigint << 5) AND block < "
    "(($3::bigint + 1) << 5) AND players > 0) AS c WHERE before + players > $1::bigint "
    "ORDER BY block LIMIT 1",
    "SELECT block, $1::bigint - before FROM (SELECT block, players, "
    "(sum(players) OVER (ORDER BY block))::bigint - players AS before FROM board_counts "
    "WHERE span = 10 AND score = $2::bigint AND block >= ($3::bigint << 5) AND block < "
    "(($3::bigint + 1) << 5) AND players > 0) AS c WHERE before + players > $1::bigint "
    "ORDER BY block LIMIT 1",
};

// Appends to `rows`, and expects the columns in the order id, name, score, curpoints.
void readRows(const Rows& r, std::vector<BoardRow>* rows) {
    for (int i = 0; i < r.count(); ++i)
        rows->push_back({r.integer(i, 0), r.text(i, 1), r.integer(i, 2), r.integer(i, 3)});
}

}  // namespace

// Finds row `offset`, counted from 0, without stepping over all rows before it. Each step sums
// players in board order and picks the first key whose running total exceeds the offset. With
// offset 300 and bands of 200 and 150 players, the second band is picked and 300 - 200 = 100 is
// left. Bands span 256 scores; blocks narrow down the ids within one score.
GameStore::Result PostgresStore::locateRow(Connection& c, std::int64_t offset, std::int64_t* score,
                                           std::int64_t* id) {
    // The keys found: the band, the score, then its blocks of 2^20, 2^15 and 2^10 ids.
    std::int64_t left = offset;
    std::int64_t key[5] = {};
    for (int step = 0; step < 5; ++step) {
        const char* sql = kPostgresLocateSteps[step];
        // The number of parameters has to match each statement: none but the offset for the bands,
        // the band for the scores, the score for the largest blocks, then the score and the block
        // found one step before.
        Rows r = step == 0   ? c.run(sql, {left})
                 : step == 1 ? c.run(sql, {left, key[0]})
                 : step == 2 ? c.run(sql, {left, key[1]})
                             : c.run(sql, {left, key[1], key[step - 1]});
        if (!r.ok()) return Result::Error;
        if (r.count() == 0) return Result::NotFound;  // past the end of the board
        key[step] = r.integer(0, 0);
        // What remains is the position inside the chosen key, always below its number of players,
        // so the next step can count from 0 again.
        left = r.integer(0, 1);
    }
    // At most 2^10 index entries of one score are stepped over here.
    Rows r =
        c.run("SELECT id FROM accounts WHERE score = $1 AND id >= $2 ORDER BY id LIMIT 1 OFFSET $3",
              {key[1], key[4] << 10, left});
    if (!r.ok()) return Result::Error;
    if (r.count() == 0) return Result::NotFound;
    *score = key[1];
    *id = r.integer(0, 0);
    return Result::Ok;
}

// Needs `rows` to be empty on entry, as its size is used to work out how many are still wanted. It
// also needs one snapshot around all its queries, or the counts could disagree with the rows;
// boardPage() opens it.
GameStore::Result PostgresStore::pageFrom(Connection& c, std::int64_t offset, std::int64_t limit,
                                          std::vector<BoardRow>* rows) {
    std::int64_t score = 0, id = 0;
    const Result found = locateRow(c, offset, &score, &id);
    // An offset past the end is an empty page, not an error.
    if (found != Result::Ok) return found == Result::NotFound ? Result::Ok : found;
    // From the row found on: the rest of its score, then the lower scores (two ranges of
    // the score index).
    Rows same = c.run(
        "SELECT id, name, score, curpoints FROM accounts WHERE score = $1 AND id >= $2 "
        "ORDER BY id LIMIT $3",
        {score, id, limit});
    if (!same.ok()) return Result::Error;
    readRows(same, rows);
    // With a limit of 50 and 20 rows left at this score, the second query asks for 30 lower ones.
    const auto left = limit - static_cast<std::int64_t>(rows->size());
    if (left <= 0) return Result::Ok;
    Rows lower = c.run(
        "SELECT id, name, score, curpoints FROM accounts WHERE score < $1 "
        "ORDER BY score DESC, id LIMIT $2",
        {score, left});
    if (!lower.ok()) return Result::Error;
    readRows(lower, rows);
    return Result::Ok;
}

GameStore::Result PostgresStore::topScores(std::int64_t offset, std::int64_t limit,
                                           std::vector<BoardRow>* rows) {
    return read([&](Connection& c) {
        // read() may call this a second time on the primary after a replica failed midway, so rows
        // from the first try must be dropped.
        rows->clear();
        return boardPage(c, offset, limit, rows);
    });
}

GameStore::Result PostgresStore::boardPage(Connection& c, std::int64_t offset, std::int64_t limit,
                                           std::vector<BoardRow>* rows) {
    // The first page needs no counts, and a single statement has its own snapshot, so it does
    // without the transaction.
    if (offset == 0) {
        Rows r = c.run(
            "SELECT id, name, score, curpoints FROM accounts ORDER BY score DESC, id LIMIT $1",
            {limit});
        if (!r.ok()) return Result::Error;
        readRows(r, rows);
        return Result::Ok;
    }
    // One snapshot for the counts and the rows.
    if (!c.plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return Result::Error;
    const Result result = pageFrom(c, offset, limit, rows);
    // Also reached after a failed query: COMMIT then acts as a rollback and leaves the connection
    // idle, so that it can go back to its pool.
    if (!c.plain("COMMIT")) return Result::Error;
    return result;
}

GameStore::Result PostgresStore::playerRank(std::int64_t id, BoardRow* row, std::int64_t* rank) {
    // A player who has just uploaded here reads their own row from the primary.
    if (!m_replicas.empty() && !wroteLately(id)) {
        return read([&](Connection& c) { return rankOf(c, id, row, rank); });
    }
    auto lease = borrow();
    if (!lease) return Result::Error;
    return rankOf(*lease, id, row, rank);
}

// `row` and `rank` are written only on Ok. NotFound means that the server asked has no row for
// this id.
GameStore::Result PostgresStore::rankOf(Connection& c, std::int64_t id, BoardRow* row,
                                        std::int64_t* rank) {
    // One statement, so the row and its rank come from one snapshot.
    Rows r = c.run(kPlayerRankQuery, {id});
    if (!r.ok()) return Result::Error;
    if (r.count() == 0) return Result::NotFound;
    *row = {r.integer(0, 0), r.text(0, 1), r.integer(0, 2), r.integer(0, 3)};
    *rank = r.integer(0, 4);
    return Result::Ok;
}

GameStore::Result PostgresStore::logChange(const ChangeLogEntry& e, std::int64_t now) {
    WriteJob job{
        "INSERT INTO change_log(user_id, score, gold, curpoints, version, imei, imsi, "
        "channel_id, channel_name, address, at) "
        "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
        {e.userId, e.score, e.gold, e.curpoints, e.version, e.device.imei, e.device.imsi,
         e.device.channelId, e.device.channelName, e.address, now},
        succeeded,
        {}};
    // Entries without an account would otherwise share key 0 and crowd into one lane; the address
    // spreads them.
    return write(job, e.userId != 0 ? static_cast<std::size_t>(e.userId) : keyOf(e.address));
}

GameStore::Result PostgresStore::logLogin(std::int64_t userId, const DeviceInfo& device,
                                          const std::string& address, std::int64_t now) {
    WriteJob job{
        "INSERT INTO login_log(user_id, imei, imsi, channel_id, channel_name, address, at) "
        "VALUES($1, $2, $3, $4, $5, $6, $7)",
        {userId, device.imei, device.imsi, device.channelId, device.channelName, address, now},
        succeeded,
        {}};
    return write(job, static_cast<std::size_t>(userId));
}

// Entries exactly at `before` are kept. The deletes are separate transactions: if the second
// fails, the first stays done, and calling again completes the work.
GameStore::Result PostgresStore::pruneLogs(std::int64_t before) {
    auto lease = borrow();
    if (!lease) return Result::Error;
    Connection& c = *lease;
    const bool ok = c.run("DELETE FROM change_log WHERE at < $1", {before}).ok() &&
                    c.run("DELETE FROM login_log WHERE at < $1", {before}).ok();
    return ok ? Result::Ok : Result::Error;
}

// Goes past run(), so a server that does not answer is not logged on each check. A failure or an
// SQL null gives -1, which lies below any real position.
std::int64_t PostgresStore::lsnOf(Connection& c, const char* sql) {
    Rows r(PQexec(c.conn, sql));
    if (!r.ok() || r.count() != 1 || PQgetisnull(r.get(), 0, 0)) return -1;
    return r.integer(0, 0);
}

// Repeats one round per kReplicaCheck until the destructor stops it. It holds its own connections
// to the primary and to each replica, so checks do not take from the pools. m_watchMutex covers
// only the stop flag and the wait, and is released while the servers are asked.
void PostgresStore::watchReplicas() {
    std::unique_ptr<Connection> primary;
    std::vector<std::unique_ptr<Connection>> probes(m_replicas.size());
    // (when, the primary's flushed log position then): a replica that has replayed up to
    // a sample's position holds every commit acknowledged before that sample.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::int64_t>> samples;
    std::unique_lock lock(m_watchMutex);
    while (!m_watchStopping) {
        lock.unlock();
        if (!primary || primary->broken()) primary = connect(nullptr);
        // Taken before the position is asked for. The other way round, a commit acknowledged
        // between the two could lie beyond the sample's position yet before its time, and a
        // replica lacking it would pass as fresh.
        const auto now = std::chrono::steady_clock::now();
        const std::int64_t flushed =
            primary ? lsnOf(*primary, "SELECT (pg_current_wal_flush_lsn() - '0/0')::bigint") : -1;
        // When the primary gives no position no sample is added, the newest one ages, and the
        // replicas drop out once it is older than m_replicaLag.
        if (flushed >= 0) samples.emplace_back(now, flushed);
        while (!samples.empty() && now - samples.front().first > 4 * m_replicaLag)
            samples.pop_front();
        for (std::size_t i = 0; i < m_replicas.size(); ++i) {
            Replica& replica = *m_replicas[i];
            if (!probes[i] || probes[i]->broken()) probes[i] = connectTo(replica.uri, nullptr);
            // The CASE has no ELSE, so a server that is not in recovery, and thus not acting as a
            // replica, returns null and counts as -1.
            const std::int64_t replayed =
                probes[i] ? lsnOf(*probes[i],
                                  "SELECT CASE WHEN pg_is_in_recovery() THEN "
                                  "(pg_last_wal_replay_lsn() - '0/0')::bigint END")
                          : -1;
            // Its staleness: how long ago the primary had flushed no more than it replayed.
            bool fresh = false;
            // From the newest sample back, so the first match gives the smallest age. With
            // positions 500, 800 and 900 sampled at 0, 200 and 400 ms, a replica at 850 matches
            // 800 and is 200 ms behind at 400 ms: fresh if m_replicaLag is 300 ms.
            for (auto it = samples.rbegin(); replayed >= 0 && it != samples.rend(); ++it) {
                if (it->second <= replayed) {
                    fresh = now - it->first <= m_replicaLag;
                    break;
                }
            }
            setUsable(replica, fresh, replayed < 0 ? "not answering" : "behind");
        }
        lock.lock();
        m_watchWake.wait_for(lock, kReplicaCheck);
    }
}

void PostgresStore::setUsable(Replica& replica, bool usable, const char* why) {
    // The exchange returns the old state in one atomic step, so a change is logged once even when
    // the watcher and several readers report it together.
    if (replica.usable.exchange(usable) == usable) return;
    std::fprintf(stderr, "hoofcharge-server: %s %s\n", replica.name.c_str(),
                 usable ? "takes reads" : (std::string("left out: ") + why).c_str());
}

// Takes turns among the replicas and skips those left out: with three replicas and a start of 7,
// the order is 1, 2, 0. Null when none is usable; without replicas the loop body, and so the
// modulo by zero, is not reached.
PostgresStore::Replica* PostgresStore::pickReplica() {
    const std::size_t count = m_replicas.size();
    const std::size_t start = m_nextReplica++;
    for (std::size_t k = 0; k < count; ++k) {
        Replica& r = *m_replicas[(start + k) % count];
        if (r.usable) return &r;
    }
    return nullptr;
}

// Runs `body` on a replica if one is usable, otherwise on the primary. After a failure on the
// replica it runs again, so `body` must only read and must reset whatever it has partly filled in.
GameStore::Result PostgresStore::read(const std::function<Result(Connection&)>& body) {
    if (Replica* replica = pickReplica()) {
        std::unique_ptr<Connection> c;
        {
            std::lock_guard lock(replica->mutex);
            if (!replica->idle.empty()) {
                c = std::move(replica->idle.back());
                replica->idle.pop_back();
            }
        }
        // Connecting happens outside the replica's lock, so other readers can go on taking idle
        // connections.
        if (!c) c = connectTo(replica->uri, nullptr);
        const Result result = c ? body(*c) : Result::Error;
        // Anything but Error, NotFound included, is taken as the answer. After an Error the
        // connection is closed and not put back.
        if (result != Result::Error) {
            if (PQtransactionStatus(c->conn) == PQTRANS_IDLE) {
                std::lock_guard lock(replica->mutex);
                // Connections beyond the limit are closed when `c` goes out of scope.
                if (replica->idle.size() < static_cast<std::size_t>(m_replicaIdleMax))
                    replica->idle.push_back(std::move(c));
            }
            return result;
        }
        // Left out until the watcher sees it answer again; this read goes to the primary.
        setUsable(*replica, false, "a read failed");
    }
    auto lease = borrow();
    if (!lease) return Result::Error;
    return body(*lease);
}

void PostgresStore::noteOwnWrite(std::int64_t id) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_recentMutex);
    // Keeps the map from growing without end. Only entries too old for wroteLately() are removed,
    // so clearing does not change its answer.
    if (m_recentWriters.size() > 100000) {
        std::erase_if(m_recentWriters,
                      [&](const auto& entry) { return now - entry.second > 2 * m_replicaLag; });
    }
    m_recentWriters[id] = now;
}

// The period is twice the lag allowed to a usable replica: with 1000 ms allowed, the account reads
// from the primary for 2 seconds after its last upload.
bool PostgresStore::wroteLately(std::int64_t id) {
    std::lock_guard lock(m_recentMutex);
    auto it = m_recentWriters.find(id);
    return it != m_recentWriters.end() &&
           std::chrono::steady_clock::now() - it->second <= 2 * m_replicaLag;
}

// For example "2 of 3" usable; empty when no replicas are configured.
std::string PostgresStore::replicaState() {
    if (m_replicas.empty()) return {};
    const auto usable = std::count_if(m_replicas.begin(), m_replicas.end(),
                                      [](const auto& r) { return r->usable.load(); });
    return std::to_string(usable) + " of " + std::to_string(m_replicas.size());
}

// Asks the primary only. With the pool exhausted it can take the 10 seconds of borrow() before it
// returns false.
bool PostgresStore::ping() {
    auto lease = borrow();
    return lease && (*lease).run("SELECT 1", {}).ok();
}

}  // namespace hoofserver
