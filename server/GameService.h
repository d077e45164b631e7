#pragma once
// The game server's endpoints, independent of HTTP: it takes one decoded request (path,
// method, form fields, session token, client address) and gives back the status and the
// JSON reply the game reads ("code" "1" with "results", or a failure whose
// "results"."message" the game shows as it stands; every value a JSON string). Owned by
// the HttpServer; handle() runs on any worker thread at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AddressBudget.h"
#include "FormCodec.h"
#include "GameStore.h"
#include "HashSlots.h"
#include "PropsTable.h"
#include "ServerSettings.h"

namespace hoofserver {

struct ApiRequest {
    std::string method;  // "GET" or "POST"
    std::string path;
    FormFields fields;         // query (GET) or body (POST), decoded
    std::string sessionToken;  // the session cookie's value, empty when none
    std::string deviceToken;   // the device cookie's value, empty when none
    std::string address;       // the client's address, for throttling and the logs
};

struct ApiReply {
    int status = 200;
    std::string body;
    std::string setCookie;     // a Set-Cookie header value, empty when none
    std::string logReason;     // why the request was refused (never holds a secret)
    std::string deviceCookie;  // a second Set-Cookie value (the device token), or empty
};

class GameService {
public:
    static constexpr const char* kSessionCookie = "hc_session";
    // The local calendar day ("YYYY-MM-DD") of a Unix time: the day the daily gift counts.
    static std::string calendarDay(std::int64_t now);
    // Set at every good login, sent back with the next logins: the device it names is
    // known to the account, and strangers' failures cannot lock it out.
    static constexpr const char* kDeviceCookie = "hc_device";

    using Clock = std::function<std::int64_t()>;  // seconds since the epoch

    explicit GameService(ServerSettings settings);
    ~GameService();

    // Opens the database and reads the props table. False with a reason in *error.
    bool start(std::string* error);

    // While draining (the server is stopping), /health answers 503 so that a load
    // balancer sends the next requests elsewhere.
    void setDraining(bool draining) { m_draining = draining; }

    // The method a path answers to, or nullptr for an unknown path.
    static const char* methodOf(const std::string& path);
    // Whether `path` takes `method` (a GET path may take HEAD where its route says so).
    static bool takes(const std::string& path, const std::string& method);
    // The Allow header of a path's 405.
    static const char* allowOf(const std::string& path);

    ApiReply handle(const ApiRequest& request);

    // Tests move time forward (daily gift, throttle windows, session expiry).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The leaderboard of the game's request (same query, same order) for the web pages:
    // rows [offset, offset + limit), one player's row with its rank, and the generation
    // that changes whenever the board may have changed (nullopt when other instances write
    // to the same database, so that no instance knows every change).
    GameStore::Result boardRows(std::int64_t offset, std::int64_t limit,
                                std::vector<BoardRow>* rows) {
        return m_store->topScores(offset, limit, rows);
    }
    GameStore::Result boardPlayer(std::int64_t id, BoardRow* row, std::int64_t* rank) {
        return m_store->playerRank(id, row, rank);
    }
    std::optional<std::uint64_t> boardGeneration() const { return m_store->boardGeneration(); }
    // How far behind the board the pages read may be (a replica's lag bound, else 0 s).
    std::int64_t boardLagSeconds() const {
        return m_settings.dbReplicas.empty() ? 0 : (m_settings.replicaMaxLagMs + 999) / 1000;
    }
    // Drops the leaderboard replies kept for later requests: for a caller that changed the
    // database behind the service's back (the fuzz target resetting it between inputs).
    void forgetBoardCopies();
    // The service's clock, seconds since the epoch.
    std::int64_t now() const { return m_clock(); }

    // A failure envelope: {"code":"0","results":{"message":text}}.
    static std::string failureBody(const std::string& message);

private:
    ApiReply registerAccount(const ApiRequest& r);
    ApiReply login(const ApiRequest& r);
    ApiReply changeLog(const ApiRequest& r);
    ApiReply loginLog(const ApiRequest& r);
    ApiReply scoreTop(const ApiRequest& r);
    ApiReply propList(const ApiRequest& r);
    ApiReply propUpgrade(const ApiRequest& r);
    ApiReply score(const ApiRequest& r);
    // An upload's fields, signature and values: a refusal, or an empty reply with the
    // upload and its signature.
    ApiReply checkUpload(const ApiRequest& r, Progress* upload, std::string* signature) const;
    ApiReply health(const ApiRequest& r);

    struct Route {
        const char* path;
        const char* method;
        bool headToo;
        ApiReply (GameService::*handler)(const ApiRequest&);
    };
    static const Route* routeOf(const std::string& path);

    // The account the request names in "userid" when its session belongs to it; else a
    // refusal in *refusal. Guests ("0") pass only where `guestAllowed`.
    bool authorize(const ApiRequest& r, bool guestAllowed, std::int64_t* userId, ApiReply* refusal);
    // Hashes under `slot` (false when no slot was had or hashing failed).
    bool hashPassword(const std::string& password, std::string* hash, HashSlots::Slot slot);
    bool verifyPassword(const std::string& hash, const std::string& password, bool* busy);
    // The cookie of a new session opened at `now`, with the hash of its token and when it
    // expires.
    std::string newSession(std::int64_t now, std::string* tokenHash, std::int64_t* expires) const;
    // The device token of an account (userid.issued.mac) and whether `token` is a valid one
    // of `userId`.
    std::string deviceToken(std::int64_t userId, std::int64_t issued) const;
    bool trustedDevice(const std::string& token, std::int64_t userId) const;
    // A log write taken from the budget of the guest's address or of the account.
    bool logWriteAllowed(const ApiRequest& r, std::int64_t userId);
    void pruneLogsNow();

    ServerSettings m_settings;
    std::unique_ptr<GameStore> m_store;
    PropsTable m_props;
    ThrottleLimits m_throttle;
    std::atomic<bool> m_draining{false};
    Clock m_clock;
    // Registrations hash in half the slots, behind waiting logins, and hold at most half
    // the worker threads (hashing or waiting): logins find free threads and slots.
    HashSlots m_hashSlots;
    AddressBudget m_registrations;
    AddressBudget m_logWrites;
    ProgressBound m_progressBound;
    std::string m_deviceKey;  // the device tokens' HMAC key (the database's secret)
    std::atomic<std::int64_t> m_lastLogPrune{0};
    std::string m_dummyHash;  // verified for unknown accounts so that they cost the same

    // Leaderboard replies by (page, page size), made under m_boardGeneration.
    struct BoardCopy {
        std::shared_ptr<const std::string> body;
        std::chrono::steady_clock::time_point made;
    };
    std::mutex m_boardMutex;
    std::uint64_t m_boardGeneration = 0;
    std::map<std::pair<std::int64_t, std::int64_t>, BoardCopy> m_boardCache;
    std::atomic<std::uint64_t> m_ownBoardWrites{0};  // uploads and registrations taken here
};

}  // namespace hoofserver
