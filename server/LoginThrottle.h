#pragma once
// Counts failed logins per account (phone number) and per client address over a sliding
// window, so that password guessing is slowed to a few tries per window. Owned by the
// GameService; called from any worker thread (one mutex). Kept in memory only: a restart
// forgets the counts, which costs an attacker one window at most.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace hoofserver {

class LoginThrottle {
public:
    LoginThrottle(int accountLimit, int addressLimit, int windowSeconds);

    // Lets one attempt for this account from this address through at `now` (seconds), or
    // refuses it when either limit is reached. An attempt let through counts as a failure
    // at once, so that parallel guesses cannot all pass before any of them has failed.
    bool begin(const std::string& account, const std::string& address, std::int64_t now);
    // The attempt begun at `now` was not judged (the server was busy): it no longer counts.
    void cancel(const std::string& account, const std::string& address, std::int64_t now);
    // The attempt begun at `now` had the right password: the account's count is cleared and
    // the attempt no longer counts for the address (which keeps its earlier failures, so
    // one valid account cannot be used to reset guessing at others).
    void succeed(const std::string& account, const std::string& address, std::int64_t now);

private:
    using Times = std::deque<std::int64_t>;
    int countRecent(std::unordered_map<std::string, Times>& map, const std::string& key,
                    std::int64_t now);
    void prune(std::int64_t now);
    static void forget(std::unordered_map<std::string, Times>& map, const std::string& key,
                       std::int64_t at);

    const int m_accountLimit;
    const int m_addressLimit;
    const int m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, Times> m_accounts;
    std::unordered_map<std::string, Times> m_addresses;
    std::int64_t m_lastPrune = 0;
};

}  // namespace hoofserver
