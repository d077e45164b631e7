/*
 * Buckets are refilled lazily: take() first credits what the time since the last call has earned
 * and then charges one token, so no timer runs, and giveBack() undoes one charge. Both hold the
 * one mutex, and forgetFullBuckets() relies on its caller holding it.
 */
#include "AddressBudget.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

namespace hoofserver {
namespace {

// Beyond this many addresses the buckets that have filled up again are forgotten (a full
// bucket is what a new address starts with, so nothing is lost by that).
constexpr std::size_t kMaxBuckets = 100000;

}  // namespace

std::string AddressBudget::keyOf(const std::string& address) {
    unsigned char raw[16];
    // Whatever does not parse as IPv6, IPv4 included, is its own key.
    if (inet_pton(AF_INET6, address.c_str(), raw) != 1) return address;
    char text[40];
    std::snprintf(text, sizeof text, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", raw[0], raw[1],
                  raw[2], raw[3], raw[4], raw[5], raw[6], raw[7]);
    return text;
}

bool AddressBudget::take(const std::string& key, std::int64_t now) {
    const double perSecond = m_perHour / 3600.0;
    std::lock_guard lock(m_mutex);
    if (m_buckets.size() >= kMaxBuckets) forgetFullBuckets(now);
    auto [it, added] = m_buckets.try_emplace(key, Bucket{double(m_perHour), now});
    Bucket& b = it->second;
    if (!added && now > b.at) {
        // At 60 an hour, 120 seconds add 2 tokens, and the total stops at 60.
        b.tokens = std::min<double>(m_perHour, b.tokens + (now - b.at) * perSecond);
    }
    // When the clock steps back the stamp stays, so the same seconds are not credited twice.
    b.at = std::max(b.at, now);
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

void AddressBudget::giveBack(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto it = m_buckets.find(key);
    if (it != m_buckets.end())
        it->second.tokens = std::min<double>(m_perHour, it->second.tokens + 1);
}

void AddressBudget::forgetFullBuckets(std::int64_t now) {
    const double perSecond = m_perHour / 3600.0;
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        const Bucket& b = it->second;
        if (b.tokens + (now - b.at) * perSecond >= m_perHour)
            it = m_buckets.erase(it);
        else
            ++it;
    }
}

}  // namespace hoofserver
