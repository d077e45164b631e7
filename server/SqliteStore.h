#pragma once
// The SQLite backend of the GameStore: one database file in WAL mode, for one server
// process. Each thread borrows a connection from a small pool for reads (SQLite
// connections are not shared between threads), which run in parallel under WAL. Writes go
// to one writer thread that owns its own connection: the caller queues its job and waits;
// the writer runs every waiting job in one transaction (group commit), each in its own
// savepoint, in arrival order. So writers never spin in SQLite's busy handler and one
// commit serves many uploads. WAL checkpoints never run inside a commit: a third thread
// copies the log passively every half second and truncates it to nothing once the writes
// stop; once the log passes 16 MB the writer, between two batches, waits for the readers to
// leave it (RESTART), so that it starts again from its beginning and stays bounded under
// endless reads and writes on a machine of any speed. Every statement is prepared once per
// connection with bound parameters.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "GameStore.h"
#include "PoolLease.h"

namespace hoofserver {

class SqliteStore final : public GameStore {
public:
    SqliteStore();
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Opens (creating if needed) the database in WAL mode with the given synchronous mode
    // ("normal" or "full") and migrates the schema to kSchemaVersion. Without
    // `groupCommit` every write is a transaction of its own.
    bool open(const std::string& path, const std::string& synchronous, bool groupCommit,
              std::string* error);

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
    // This process is the database's only writer, so it knows every change.
    std::optional<std::uint64_t> boardGeneration() const override {
        return m_boardGeneration.load();
    }
    Result logChange(const ChangeLogEntry& entry, std::int64_t now) override;
    Result logLogin(std::int64_t userId, const DeviceInfo& device, const std::string& address,
                    std::int64_t now) override;
    Result pruneLogs(std::int64_t before) override;
    bool ping() override;

private:
    struct Connection;
    using Lease = PoolLease<SqliteStore, Connection>;
    friend Lease;

    std::unique_ptr<Connection> openConnection(std::string* error);
    bool migrate(Connection& c, std::string* error);
    // The score and id of row `offset` of the board (NotFound past its end).
    Result locateRow(Connection& c, std::int64_t offset, std::int64_t* score, std::int64_t* id);
    // The parts of completeLogin: the daily gift and the login's time on the account
    // (*account holds its values after), and the new session (the expired ones go).
    static Result applyLoginGift(Connection& c, const LoginCompletion& login, Account* account,
                                 std::int64_t* given);
    static Result insertSession(Connection& c, const LoginCompletion& login);
    Lease borrow();
    void giveBack(std::unique_ptr<Connection> connection);
    struct WriteJob {
        const std::function<Result(Connection&)>& body;
        std::promise<Result> result;
    };
    // Runs `body` on the writer thread inside the current batch's transaction and returns
    // its result (Error when the batch could not commit). Blocks the caller meanwhile.
    Result write(const std::function<Result(Connection&)>& body);
    void writerLoop();
    // One job's body, its exceptions taken as an error.
    static Result runJob(const WriteJob& job, Connection& c);
    // Resets the log (RESTART) once it holds more than its bound; run by the writer
    // between batches.
    void restartLogIfPastBound(Connection& c, int pageBytes);
    void checkpointLoop();

    std::string m_path;
    std::string m_synchronous;
    bool m_groupCommit = true;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::atomic<std::uint64_t> m_boardGeneration{1};

    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::vector<WriteJob*> m_queue;  // jobs live on their callers' stacks until answered
    bool m_stopping = false;
    std::thread m_writer;

    std::atomic<std::uint64_t> m_commits{0};  // write batches done, for the checkpointer
    std::atomic<int> m_walFrames{0};          // frames in the log after the last commit
    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_checkpointStopping = false;
    std::thread m_checkpointer;
};

}  // namespace hoofserver
