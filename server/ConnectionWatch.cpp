/*
 * Tracks each connection from the started notification to the closed one and shuts down sockets
 * that wait too long between requests. onNotify creates a Tracked record, hands it to
 * libmicrohttpd as the socket context and puts it in m_open; tracked() gets it back from there
 * without a lock. The request hooks change atomics in the record, while m_open, cut and the sleep
 * of watchLoop depend on m_mutex.
 */
#include "ConnectionWatch.h"

#include <microhttpd.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>

namespace hoofserver {
namespace {

std::int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

struct ConnectionWatch::Tracked {
    int fd = -1;
    std::atomic<std::int64_t> waitingSince{0};  // steady milliseconds
    std::atomic<bool> inRequest{false};
    std::atomic<int> requests{0};
    bool cut = false;  // guarded by m_mutex
};

ConnectionWatch::ConnectionWatch(int headSeconds)
    : m_headMillis(std::int64_t{headSeconds} * 1000) {}

ConnectionWatch::~ConnectionWatch() {
    // The thread must be joined before the records go, because watchLoop dereferences the pointers
    // in m_open.
    stop();
    for (Tracked* t : m_open)
        delete t;
}

void ConnectionWatch::start() {
    m_stopping = false;
    m_thread = std::thread([this] { watchLoop(); });
}

void ConnectionWatch::stop() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the change cannot fall between the loop's test and its wait,
        // where the wake-up would be lost.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void ConnectionWatch::onNotify(void* watch, MHD_Connection* connection, void** socketContext,
                               int code) {
    auto& self = *static_cast<ConnectionWatch*>(watch);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* t = new Tracked;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        t->fd = info ? info->connect_fd : -1;
        // Filled in before the record enters m_open: with the initial 0 the watch could take a new
        // connection for long overdue.
        t->waitingSince = nowMillis();
        *socketContext = t;
        std::lock_guard lock(self.m_mutex);
        self.m_open.insert(t);
        return;
    }
    // Closed: libmicrohttpd closes the socket only after this returns, so the watch never
    // shuts down a descriptor number that has been given to another connection.
    auto* t = static_cast<Tracked*>(*socketContext);
    *socketContext = nullptr;
    if (!t) return;
    {
        // Waits for a running pass of watchLoop to finish, so the record is not deleted while the
        // loop uses it.
        std::lock_guard lock(self.m_mutex);
        self.m_open.erase(t);
    }
    delete t;
}

ConnectionWatch::Tracked* ConnectionWatch::tracked(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Tracked*>(info->socket_context) : nullptr;
}

int ConnectionWatch::requestBegins(MHD_Connection* connection) {
    // Counted before the lookup, as in requestEnds, so the total balances even for a connection
    // without a record.
    ++m_inFlight;
    Tracked* t = tracked(connection);
    if (!t) return 1;
    t->inRequest = true;
    return ++t->requests;
}

void ConnectionWatch::requestEnds(MHD_Connection* connection) {
    --m_inFlight;
    if (Tracked* t = tracked(connection)) {
        // The time is renewed before inRequest is cleared. The other way round, the watch could
        // measure from before a long request and cut the connection just as it was answered.
        t->waitingSince = nowMillis();
        t->inRequest = false;
    }
}

void ConnectionWatch::watchLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Releases the mutex while asleep. An early or spurious wake-up merely brings the next
        // pass forward.
        m_wake.wait_for(lock, std::chrono::milliseconds(500));
        const std::int64_t now = nowMillis();
        int cut = 0;
        for (Tracked* t : m_open) {
            // With a limit of 10 s, 10000 ms of waiting is still allowed and 10001 ms is not.
            if (t->cut || t->inRequest || t->fd < 0 || now - t->waitingSince <= m_headMillis) {
                continue;
            }
            ::shutdown(t->fd, SHUT_RDWR);
            // The record stays in m_open until the closed notification, so this flag prevents a
            // second shutdown and a second count.
            t->cut = true;
            ++cut;
        }
        if (cut > 0) {
            std::fprintf(stderr,
                         "hoofcharge-server: closed %d connection(s) without a complete request "
                         "head within %lld s\n",
                         cut, static_cast<long long>(m_headMillis / 1000));
        }
    }
}

}  // namespace hoofserver
