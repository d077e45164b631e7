#pragma once
// The PostgreSQL backend of the GameStore (libpq), for any number of server instances over
// one database. A pool of at most `poolSize` connections, made on demand and shared by the
// worker threads (a thread waits up to 10 s for a free one); a connection that broke is
// dropped and made again on the next borrow. Every statement is prepared once per
// connection with bound parameters. A write that checks before it changes (score upload,
// prop upgrade, daily gift, login attempt) is one call of a function of the schema
// (SchemaSteps.cpp): one round trip and one transaction, which locks the account row (the
// login throttle: advisory locks of the phone number and the address) before it checks,
// so parallel requests on different instances are judged one after the other. A reply is
// only sent once that statement has committed.
//
// Group commit: with it on, every write goes to one of poolSize / 2 writer threads (by its
// account, so one player's writes go to one), each with a connection of its own beside the
// pool, so the database still works on several batches at once. A writer takes every
// write waiting for it (at most 128) and sends them in one pipelined transaction, BEGIN, the
// statements, COMMIT, in one round trip: one commit flush for all of them. No write waits for
// others to come: a lone one runs on its own exactly as without the batch, and a batch forms from
// what arrived while the previous commit flushed. A write that refuses by its checks (too few
// bones, a lowered score) returns that as its result without an error, so it fails alone; a
// statement the database refused (a taken phone number, a deadlock with another instance) undoes
// the whole pipeline, and then each write runs again alone, in order. So one player's writes keep
// their order, and every reply follows its own commit.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "GameStore.h"
#include "PoolLease.h"

namespace hoofserver {

class PostgresStore final : public GameStore {
public:
    PostgresStore();
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    // Connects to `options.db` and migrates the schema to kSchemaVersion (one instance at a
    // time).
    bool open(const StoreOptions& options, std::string* error);

    Result insertAccount(const std::string& phone, const std::string& name,
                         const std::string& passwordHash, std::int64_t gold,
                         const DeviceInfo& device, std::int64_t now, std::int64_t* id) override;
    std::optional<Account> findAccountByPhone(const std::string& phone) override;
    Result updatePasswordHash(std::int64_t id, const std::string& passwordHash) override;
    std::int64_t sessionUser(const std::string& tokenHash, std::int64_t now) override;
    bool knownAddress(std::int64_t userId, const std::string& address, std::int64_t now) override;
    std::string serverSecret(const std::string& name, const std::string& candidate) override;
    Result beginLogin(const std::string& phone, const std::string& address, std::int64_t now,
                      const ThrottleLimits& limits, bool trusted, std::int64_t* attempt) override;
    Result cancelLogin(std::int64_t attempt) override;
    Result completeLogin(const LoginCompletion& login, Account* account,
                         std::int64_t* given) override;
    Result applyScore(std::int64_t id, const std::string& sessionHash, const Progress& upload,
                      const std::string& signature, std::int64_t now, const ProgressBound& bound,
                      Progress* after) override;
    Result propLevels(std::int64_t id, std::map<std::string, std::int64_t>* levels) override;
    Result upgradeProp(std::int64_t id, const PropRule& rule, std::int64_t* newLevel,
                       std::int64_t* goldLeft) override;
    Result topScores(std::int64_t offset, std::int64_t limit, std::vector<BoardRow>* rows) override;
    Result playerRank(std::int64_t id, BoardRow* row, std::int64_t* rank) override;
    // Other instances write too: the board is read afresh every time.
    std::optional<std::uint64_t> boardGeneration() const override { return std::nullopt; }
    Result logChange(const ChangeLogEntry& entry, std::int64_t now) override;
    Result logLogin(std::int64_t userId, const DeviceInfo& device, const std::string& address,
                    std::int64_t now) override;
    Result pruneLogs(std::int64_t before) override;
    bool ping() override;
    std::string replicaState() override;

    struct Connection;

private:
    using Lease = PoolLease<PostgresStore, Connection>;
    friend Lease;

    std::unique_ptr<Connection> connect(std::string* error);
    std::unique_ptr<Connection> connectTo(const std::string& uri, std::string* error);
    // The score and id of row `offset` of the board (NotFound past its end), and the page
    // that starts there.
    Result locateRow(Connection& c, std::int64_t offset, std::int64_t* score, std::int64_t* id);
    Result pageFrom(Connection& c, std::int64_t offset, std::int64_t limit,
                    std::vector<BoardRow>* rows);
    Result boardPage(Connection& c, std::int64_t offset, std::int64_t limit,
                     std::vector<BoardRow>* rows);
    Result rankOf(Connection& c, std::int64_t id, BoardRow* row, std::int64_t* rank);
    bool migrate(Connection& c, std::string* error);
    Lease borrow();
    void giveBack(std::unique_ptr<Connection> connection);
    // Drops the login failures older than the window, at most once a minute (outside any
    // transaction: the counts only look inside the window anyway).
    void pruneLoginFailures(std::int64_t now, int windowSeconds);

    struct WriteJob;
    // One writer thread, its connection (made by the thread) and its queue.
    struct WriterLane {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<WriteJob*> queue;  // jobs live on their callers' stacks until answered
        bool stopping = false;
        std::thread writer;
    };
    // Runs a write in the batches of the writer lane of `key` (the account, or the phone
    // number or address where there is none yet, so that the writes of one player keep
    // their order), or alone on a pooled connection when group commit is off; blocks until
    // it committed or failed.
    Result write(WriteJob& job, std::size_t key);
    static std::size_t keyOf(const std::string& text);
    void writerLoop(WriterLane& lane);
    enum class Batched { Committed, Refused, Lost };
    // One transaction for the whole batch: Committed (its results judged into *results),
    // Refused (nothing committed; the connection is usable) or Lost (connection gone).
    Batched runPipelined(Connection& c, const std::vector<WriteJob*>& batch,
                         std::vector<Result>* results);

    std::string m_uri;
    int m_poolSize = 8;
    int m_replicaIdleMax = 8;  // idle connections kept per replica
    std::mutex m_poolMutex;
    std::condition_variable m_poolWake;
    std::vector<std::unique_ptr<Connection>> m_idle;
    int m_open = 0;  // connections made and not dropped, idle or lent
    std::mutex m_pruneMutex;
    std::int64_t m_lastPrune = 0;
    std::vector<std::unique_ptr<WriterLane>> m_lanes;  // none without group commit

    // A streaming replica: reads go to it while `usable`, over connections of its own.
    struct Replica {
        std::string uri;
        std::string name;  // "replica N", for the log (the URI may hold a password)
        std::atomic<bool> usable{false};
        std::mutex mutex;
        std::vector<std::unique_ptr<Connection>> idle;
    };
    static constexpr std::chrono::milliseconds kReplicaCheck{250};
    // Runs a read on a usable replica (in turn), else, or when it fails there, on the
    // primary.
    Result read(const std::function<Result(Connection&)>& body);
    Replica* pickReplica();
    // Every kReplicaCheck: each replica is usable while it has replayed what the primary
    // had flushed at most the lag bound ago.
    void watchReplicas();
    void setUsable(Replica& replica, bool usable, const char* why);
    static std::int64_t lsnOf(Connection& c, const char* sql);
    // Accounts that changed their board row here lately read it from the primary.
    void noteOwnWrite(std::int64_t id);
    bool wroteLately(std::int64_t id);

    std::vector<std::unique_ptr<Replica>> m_replicas;
    std::atomic<std::size_t> m_nextReplica{0};
    std::chrono::milliseconds m_replicaLag{2000};
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchStopping = false;
    std::thread m_replicaWatch;
    std::mutex m_recentMutex;
    std::unordered_map<std::int64_t, std::chrono::steady_clock::time_point> m_recentWriters;
};

}  // namespace hoofserver
