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

    // True when another attempt is allowed for this account from this address at `now`
    // (seconds).
    bool allowed(const std::string& account, const std::string& address, std::int64_t now);
    void recordFailure(const std::string& account, const std::string& address, std::int64_t now);
    // A good password clears the account's count (the address keeps its count, so one
    // valid account cannot be used to reset guessing at others).
    void recordSuccess(const std::string& account);

private:
    using Times = std::deque<std::int64_t>;
    int countRecent(std::unordered_map<std::string, Times>& map, const std::string& key,
                    std::int64_t now);
    void prune(std::int64_t now);

    const int m_accountLimit;
    const int m_addressLimit;
    const int m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, Times> m_accounts;
    std::unordered_map<std::string, Times> m_addresses;
    std::int64_t m_lastPrune = 0;
};

}  // namespace hoofserver
