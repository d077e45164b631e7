#pragma once
// The server's SQLite database: accounts, sessions, prop levels and the change and login
// logs. Owned by the GameService; used from every HTTP worker thread at once. Each thread
// borrows a connection from a small pool for reads (SQLite connections are not shared
// between threads), which run in parallel under WAL. Writes go to one writer thread that
// owns its own connection: the caller queues its job and waits; the writer runs every
// waiting job in one transaction (group commit), each in its own savepoint, in arrival
// order. So writers never spin in SQLite's busy handler and one commit serves many
// uploads. WAL checkpoints run on a third thread (every half second), never inside a
// commit. Every statement is prepared once per connection with bound parameters.

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hoofserver {

struct PropRule;

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string passwordHash;
    std::int64_t gold = 0;
    std::int64_t score = 0;
    std::int64_t curpoints = 1;
    std::int64_t resurrection = 0;
};

struct DeviceInfo {
    std::string imei, imsi, channelId, channelName;
};

struct Progress {
    std::int64_t gold = 0, score = 0, curpoints = 1;
};

// One leaderboard row: public values only (no phone number, device or session).
struct BoardRow {
    std::int64_t id = 0;
    std::string name;
    std::int64_t score = 0;
    std::int64_t curpoints = 1;
};

struct ChangeLogEntry {
    std::int64_t userId = 0;
    std::int64_t score = 0, gold = 0, curpoints = 0, version = 0;
    DeviceInfo device;
    std::string address;
};

class GameStore {
public:
    enum class Result {
        Ok,
        NotFound,
        Conflict,
        ScoreLowered,
        LevelJump,
        TopLevel,
        TooFewBones,
        Error
    };

    GameStore();
    ~GameStore();
    GameStore(const GameStore&) = delete;
    GameStore& operator=(const GameStore&) = delete;

    // Opens (creating if needed) the database in WAL mode with the given synchronous mode
    // ("normal" or "full") and makes the schema.
    bool open(const std::string& path, const std::string& synchronous, std::string* error);

    // Conflict when the phone number is taken.
    Result insertAccount(const std::string& phone, const std::string& name,
                         const std::string& passwordHash, std::int64_t gold,
                         const DeviceInfo& device, std::int64_t now, std::int64_t* id);
    std::optional<Account> findAccountByPhone(const std::string& phone);
    Result updatePasswordHash(std::int64_t id, const std::string& passwordHash);
    // The first login of `day` adds `gift` bones; *given says how many were added.
    Result applyLoginGift(std::int64_t id, const std::string& day, std::int64_t gift,
                          Account* account, std::int64_t* given);

    Result insertSession(const std::string& tokenHash, std::int64_t userId, std::int64_t now,
                         std::int64_t expires);
    // The account of an unexpired session, or 0.
    std::int64_t sessionUser(const std::string& tokenHash, std::int64_t now);

    // Stores an upload: ScoreLowered when `score` is below the stored score, LevelJump when
    // `curpoints` is more than one above the stored level. A lower level than the stored
    // one keeps the stored level (progress is never lost). *after holds the stored values.
    Result applyScore(std::int64_t id, const Progress& upload, Progress* after);

    // Levels by prop number of the props the player has upgraded (others: initial level).
    Result propLevels(std::int64_t id, std::map<std::string, std::int64_t>* levels);
    // Takes the price of the next level of `rule` and raises the level, in one transaction.
    Result upgradeProp(std::int64_t id, const PropRule& rule, std::int64_t* newLevel,
                       std::int64_t* goldLeft);

    // The leaderboard: score descending, ties in account order (the older account first).
    Result topScores(std::int64_t offset, std::int64_t limit, std::vector<BoardRow>* rows);
    // One player's row and rank (1-based, in the order of topScores); NotFound when absent.
    Result playerRank(std::int64_t id, BoardRow* row, std::int64_t* rank);
    // Changes whenever the leaderboard may have changed (cache key).
    std::uint64_t boardGeneration() const { return m_boardGeneration.load(); }

    Result logChange(const ChangeLogEntry& entry, std::int64_t now);
    Result logLogin(std::int64_t userId, const DeviceInfo& device, const std::string& address,
                    std::int64_t now);

private:
    struct Connection;
    class Lease;
    friend class Lease;

    std::unique_ptr<Connection> openConnection(std::string* error);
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
    void checkpointLoop();

    std::string m_path;
    std::string m_synchronous;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::atomic<std::uint64_t> m_boardGeneration{1};

    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::vector<WriteJob*> m_queue;  // jobs live on their callers' stacks until answered
    bool m_stopping = false;
    std::thread m_writer;

    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_checkpointStopping = false;
    std::thread m_checkpointer;
};

}  // namespace hoofserver
