#pragma once
// A database connection borrowed from a store's pool for the length of one call, shared by
// the SQLite and PostgreSQL stores: it holds the connection (none when the pool could not
// give one) and hands it back to the pool (`Pool::giveBack`) when it goes out of scope.
// Owned by the call that borrowed it; neither copied nor moved.

#include <memory>
#include <utility>

namespace hoofserver {

template <typename Pool, typename Connection>
class PoolLease {
public:
    PoolLease(Pool& pool, std::unique_ptr<Connection> c) : m_pool(pool), m_c(std::move(c)) {}
    ~PoolLease() {
        if (m_c) m_pool.giveBack(std::move(m_c));
    }
    PoolLease(const PoolLease&) = delete;
    PoolLease& operator=(const PoolLease&) = delete;
    explicit operator bool() const { return m_c != nullptr; }
    Connection& operator*() { return *m_c; }

private:
    Pool& m_pool;
    std::unique_ptr<Connection> m_c;
};

}  // namespace hoofserver
