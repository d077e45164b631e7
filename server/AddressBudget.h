#pragma once
// A budget of requests per client address (a token bucket each): `perHour` requests an hour,
// of which the whole hour's worth may come at once. An IPv6 address counts by its /64
// network, the block one subscriber usually holds, so that one client cannot spend many
// budgets. Kept in this instance's memory: behind a load balancer each instance keeps its
// own, so the budgets add up over the instances (still a bound). Any thread at once.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace hoofserver {

class AddressBudget {
public:
    explicit AddressBudget(int perHour) : m_perHour(perHour) {}

    // Takes one request from the budget of `key` at `now` (seconds); false when it is spent.
    bool take(const std::string& key, std::int64_t now);
    // Returns one request taken from the budget of `key` that did nothing after all.
    void giveBack(const std::string& key);

    // The key an address counts under: IPv4 as it is, IPv6 by its first four groups.
    static std::string keyOf(const std::string& address);

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t at = 0;
    };
    void forgetFullBuckets(std::int64_t now);

    const int m_perHour;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace hoofserver
