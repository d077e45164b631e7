#pragma once
// The server's storage: accounts, sessions, prop levels, the login throttle's counts, the
// accepted score uploads and the change and login logs. One interface, two backends:
// SQLite (a file path; the embedded default, one server process) and PostgreSQL (a
// "postgresql://" URI; any number of server processes over one database). Everything an
// instance must share with the others lives here, never in an instance's memory. Owned by
// the GameService; every method is called from any HTTP worker thread at once. Each write
// is one transaction with the checks it needs, so parallel requests (on one instance or on
// many) can never spend the same bones twice.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hoofserver {

struct PropRule;

// The schema both backends create or migrate to at start-up (see each backend's steps).
constexpr int kSchemaVersion = 4;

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

// Failed logins allowed per window: for one phone number from one address (the lock), from
// one address over all phone numbers, and for one phone number over all addresses.
struct ThrottleLimits {
    int pair = 5;
    int address = 20;
    int accountTotal = 100;
    int windowSeconds = 900;
};

// What one score upload may add: play earns at most `bonesPerSecond` bones and
// `scorePerSecond` points a second since the player's last accepted upload or login (at
// most `maxSeconds` of it counted), plus the slack (one chest award, rounding, clocks).
struct ProgressBound {
    std::int64_t bonesPerSecond = 12;
    std::int64_t bonesSlack = 300;
    std::int64_t scorePerSecond = 20;
    std::int64_t scoreSlack = 1000;
    std::int64_t maxSeconds = 86400;
};

// What a good login writes (GameStore::completeLogin).
struct LoginCompletion {
    std::string phone, address;
    std::int64_t attempt = 0;  // beginLogin's
    std::int64_t id = 0;       // the account
    std::string day;           // the calendar day of the daily gift
    std::int64_t gift = 0;
    std::int64_t now = 0;
    std::string tokenHash;  // the new session's
    std::int64_t expires = 0;
};

struct StoreOptions {
    std::string db;                      // a file path (SQLite) or a postgresql:// URI
    std::string synchronous = "normal";  // SQLite only: "normal" or "full"
    int poolSize = 8;                    // PostgreSQL connections at most
    // The writes waiting at once share one transaction (each judged alone); false: one
    // transaction per write.
    bool groupCommit = true;
    std::vector<std::string> replicas;  // PostgreSQL only: streaming replicas for reads
    int replicaMaxLagMs = 2000;         // a replica further behind takes no reads
    // The threads that may read at once (the HTTP workers): each holds at most one replica
    // connection at a time, so that many idle ones per replica (at least poolSize) are kept.
    int readerThreads = 0;
};

class GameStore {
public:
    enum class Result {
        Ok,
        NotFound,
        Conflict,
        ScoreLowered,
        LevelJump,
        Replayed,
        TopLevel,
        TooFewBones,
        Throttled,
        BeyondPlay,
        NoSession,
        Error
    };

    virtual ~GameStore() = default;

    // The backend `options.db` names, opened and migrated to kSchemaVersion; null with a
    // reason in *error.
    static std::unique_ptr<GameStore> open(const StoreOptions& options, std::string* error);
    static bool isPostgresUri(const std::string& db);

    // Conflict when the phone number is taken.
    virtual Result insertAccount(const std::string& phone, const std::string& name,
                                 const std::string& passwordHash, std::int64_t gold,
                                 const DeviceInfo& device, std::int64_t now, std::int64_t* id) = 0;
    virtual std::optional<Account> findAccountByPhone(const std::string& phone) = 0;
    virtual Result updatePasswordHash(std::int64_t id, const std::string& passwordHash) = 0;
    // The account of an unexpired session, or 0.
    virtual std::int64_t sessionUser(const std::string& tokenHash, std::int64_t now) = 0;
    // True when the account has an unexpired session opened from `address`.
    virtual bool knownAddress(std::int64_t userId, const std::string& address,
                              std::int64_t now) = 0;
    // The server's secret under `name`, made from `candidate` by the first instance that
    // asks (so every instance over one database uses the same); empty on failure.
    virtual std::string serverSecret(const std::string& name, const std::string& candidate) = 0;

    // Lets one login attempt through at `now` (Throttled when a limit of the window is
    // reached). It counts as a failure at once, so that parallel guesses cannot all pass
    // before any has failed; *attempt names it for the two calls below. A `trusted`
    // attempt (a known device or address of the account) is not held by the account-wide
    // limit and does not count in it, so strangers cannot lock the owner out.
    virtual Result beginLogin(const std::string& phone, const std::string& address,
                              std::int64_t now, const ThrottleLimits& limits, bool trusted,
                              std::int64_t* attempt) = 0;
    // The attempt was not judged (the server was busy): it no longer counts.
    virtual Result cancelLogin(std::int64_t attempt) = 0;
    // The attempt had the right password. In one write: it and the earlier failures of this
    // phone number from this address no longer count (other addresses' failures still do);
    // the first login of `day` adds `gift` bones (*given says how many); the login starts
    // the time that the next upload's bound counts from (`now`); and the session is stored,
    // opened from `address` (which thereby becomes a known address of the account while the
    // session lasts). *account holds the account's values after it.
    virtual Result completeLogin(const LoginCompletion& login, Account* account,
                                 std::int64_t* given) = 0;

    // Stores an upload: Replayed when this player's upload with this signature was already
    // accepted, ScoreLowered when `score` is below the stored score, LevelJump when
    // `curpoints` is more than one above the stored level, BeyondPlay when it adds more
    // than `bound` allows since the last accepted upload or login. A lower level than the
    // stored one keeps the stored level (progress is never lost). *after holds the stored
    // values. It is taken only while `sessionHash` names an unexpired session of the
    // account (NoSession otherwise), checked inside the write itself: no read of its own
    // before it, and a session that ends meanwhile cannot let it through.
    virtual Result applyScore(std::int64_t id, const std::string& sessionHash,
                              const Progress& upload, const std::string& signature,
                              std::int64_t now, const ProgressBound& bound, Progress* after) = 0;

    // Levels by prop number of the props the player has upgraded (others: initial level).
    virtual Result propLevels(std::int64_t id, std::map<std::string, std::int64_t>* levels) = 0;
    // Takes the price of the next level of `rule` and raises the level, in one transaction.
    virtual Result upgradeProp(std::int64_t id, const PropRule& rule, std::int64_t* newLevel,
                               std::int64_t* goldLeft) = 0;

    // The leaderboard: score descending, ties in account order (the older account first).
    virtual Result topScores(std::int64_t offset, std::int64_t limit,
                             std::vector<BoardRow>* rows) = 0;
    // One player's row and rank (1-based, in the order of topScores); NotFound when absent.
    virtual Result playerRank(std::int64_t id, BoardRow* row, std::int64_t* rank) = 0;
    // Changes whenever the leaderboard may have changed (cache key); nullopt when no
    // instance can know that by itself (another instance may have written), so the board
    // must not be cached.
    virtual std::optional<std::uint64_t> boardGeneration() const = 0;

    virtual Result logChange(const ChangeLogEntry& entry, std::int64_t now) = 0;
    virtual Result logLogin(std::int64_t userId, const DeviceInfo& device,
                            const std::string& address, std::int64_t now) = 0;
    // Drops the change and login log rows older than `before` (their retention).
    virtual Result pruneLogs(std::int64_t before) = 0;

    // True when the database takes a write (the health check: a database that another
    // process holds locked is not healthy).
    virtual bool ping() = 0;
    // "N of M" replicas taking reads, for the health reply; empty when there are none.
    virtual std::string replicaState() { return {}; }
};

}  // namespace hoofserver
