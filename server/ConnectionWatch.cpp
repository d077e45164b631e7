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

// The state of one connection; its fields are guarded by ConnectionWatch::m_mutex.
struct ConnectionWatch::Tracked {
    int fd = -1;
    std::int64_t waitingSince = 0;  // steady milliseconds: opened or last answered
    std::int64_t requestSince = 0;  // the request line's arrival; 0: between requests
    bool answering = false;         // read whole, being answered
    int requests = 0;
    bool cut = false;
};

ConnectionWatch::ConnectionWatch(int requestSeconds, int idleSeconds)
    : m_requestMillis(std::int64_t{requestSeconds} * 1000),
      m_idleMillis(std::int64_t{idleSeconds} * 1000) {}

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
        t->waitingSince = nowMillis();
        *socketContext = t;
        std::lock_guard lock(self.m_mutex);
        self.m_open.insert(t);
        // Opened while a drain ends the idle ones (accepted just before the listener
        // closed): it ends too, before reading.
        if (self.m_draining && t->fd >= 0) {
            ::shutdown(t->fd, SHUT_RD);
            t->cut = true;
        }
        return;
    }
    // Closed: libmicrohttpd closes the socket only after this returns, so the watch never
    // shuts down a descriptor number that has been given to another connection.
    auto* t = static_cast<Tracked*>(*socketContext);
    *socketContext = nullptr;
    if (!t) return;
    {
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

void ConnectionWatch::requestStarts(MHD_Connection* connection) {
    ++m_inFlight;
    Tracked* t = tracked(connection);
    if (!t) return;
    std::lock_guard lock(m_mutex);
    t->requestSince = nowMillis();
    t->answering = false;
}

int ConnectionWatch::requestBegins(MHD_Connection* connection) {
    Tracked* t = tracked(connection);
    if (!t) return 1;
    std::lock_guard lock(m_mutex);
    return ++t->requests;
}

void ConnectionWatch::requestRead(MHD_Connection* connection) {
    if (Tracked* t = tracked(connection)) {
        std::lock_guard lock(m_mutex);
        t->answering = true;
    }
}

void ConnectionWatch::requestEnds(MHD_Connection* connection, bool byStop) {
    --m_inFlight;
    m_cutByStop += byStop;
    if (Tracked* t = tracked(connection)) {
        std::lock_guard lock(m_mutex);
        t->waitingSince = nowMillis();
        t->requestSince = 0;
        t->answering = false;
    }
}

void ConnectionWatch::endIdleConnections() {
    std::lock_guard lock(m_mutex);
    m_draining = true;
    for (Tracked* t : m_open) {
        if (t->cut || t->requestSince != 0 || t->fd < 0) continue;
        // Reading only: a request that libmicrohttpd has already taken in is still
        // answered, and the connection then ends at the end of the data.
        ::shutdown(t->fd, SHUT_RD);
        t->cut = true;
    }
}

int ConnectionWatch::openConnections() {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_open.size());
}

int ConnectionWatch::cutOverdue(std::int64_t now) {
    int slow = 0;
    for (Tracked* t : m_open) {
        if (t->cut || t->fd < 0 || t->answering) continue;
        const bool inRequest = t->requestSince != 0;
        const bool overdue = inRequest ? now - t->requestSince > m_requestMillis
                                       : now - t->waitingSince > m_idleMillis;
        if (!overdue) continue;
        // Counted before the cut, so that whoever sees the connection end sees the count.
        slow += inRequest;
        m_slowCut += inRequest;
        ::shutdown(t->fd, SHUT_RDWR);
        t->cut = true;
    }
    return slow;
}

void ConnectionWatch::watchLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, std::chrono::milliseconds(500));
        const int slow = cutOverdue(nowMillis());
        if (slow == 0) continue;
        // One line per look at most, however many were cut.
        std::fprintf(stderr,
                     "hoofcharge-server: closed %d connection(s) whose request was not complete "
                     "within %lld s of its first line\n",
                     slow, static_cast<long long>(m_requestMillis / 1000));
    }
}

}  // namespace hoofserver
