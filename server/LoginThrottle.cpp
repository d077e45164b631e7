/*
 * Keeps a queue of attempt times for each account and each address and refuses a login once either
 * queue holds its limit within the window. begin() records the time in both maps before the
 * password is judged; cancel() and succeed() take that entry back by its value, so they need the
 * same `now` that begin() got. The helpers take no lock and rely on the public methods holding
 * m_mutex.
 */
#include "LoginThrottle.h"

#include <iterator>

namespace hoofserver {

LoginThrottle::LoginThrottle(int accountLimit, int addressLimit, int windowSeconds)
    : m_accountLimit(accountLimit), m_addressLimit(addressLimit), m_window(windowSeconds) {}

int LoginThrottle::countRecent(std::unordered_map<std::string, Times>& map, const std::string& key,
                               std::int64_t now) {
    auto it = map.find(key);
    if (it == map.end()) return 0;
    Times& times = it->second;
    // Times are appended at the back, so the oldest are in front. An entry exactly one window old
    // is out: with a window of 60 and `now` 160, time 100 goes and 101 stays.
    while (!times.empty() && times.front() <= now - m_window)
        times.pop_front();
    const int count = static_cast<int>(times.size());
    if (times.empty()) map.erase(it);
    return count;
}

void LoginThrottle::prune(std::int64_t now) {
    // Drop stale keys once a window so the maps cannot grow without bound.
    if (now - m_lastPrune < m_window) return;
    m_lastPrune = now;
    for (auto* map : {&m_accounts, &m_addresses}) {
        for (auto it = map->begin(); it != map->end();) {
            if (it->second.empty() || it->second.back() <= now - m_window) {
                it = map->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void LoginThrottle::forget(std::unordered_map<std::string, Times>& map, const std::string& key,
                           std::int64_t at) {
    auto it = map.find(key);
    if (it == map.end()) return;
    Times& times = it->second;
    // The newest entry with that time is the attempt's own (entries of one time are alike).
    for (auto t = times.rbegin(); t != times.rend(); ++t) {
        if (*t == at) {
            // base() points one past a reverse iterator's element, so next(t).base() is the
            // forward iterator to *t itself.
            times.erase(std::next(t).base());
            break;
        }
    }
    if (times.empty()) map.erase(it);
}

bool LoginThrottle::begin(const std::string& account, const std::string& address,
                          std::int64_t now) {
    std::lock_guard lock(m_mutex);
    prune(now);
    // Both limits are checked before either map is written, so a refused attempt leaves no entry
    // and does not prolong the refusal.
    if (countRecent(m_accounts, account, now) >= m_accountLimit ||
        countRecent(m_addresses, address, now) >= m_addressLimit) {
        return false;
    }
    m_accounts[account].push_back(now);
    m_addresses[address].push_back(now);
    return true;
}

void LoginThrottle::cancel(const std::string& account, const std::string& address,
                           std::int64_t now) {
    std::lock_guard lock(m_mutex);
    forget(m_accounts, account, now);
    forget(m_addresses, address, now);
}

void LoginThrottle::succeed(const std::string& account, const std::string& address,
                            std::int64_t now) {
    std::lock_guard lock(m_mutex);
    m_accounts.erase(account);
    forget(m_addresses, address, now);
}

}  // namespace hoofserver
