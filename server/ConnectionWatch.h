#pragma once
// Keeps the list of the HTTP server's open connections and enforces what libmicrohttpd's
// idle time-out cannot: a deadline for a complete request head. A connection must deliver
// its request line and headers within `headSeconds` of opening or of its previous reply;
// one that trickles a header line every few seconds is cut (its socket shut down, which
// makes libmicrohttpd close it) by a watch thread that looks twice a second. So one
// address cannot hold connection slots open for ever, and an idle keep-alive connection
// ends after the same time. Also counts the requests of each connection (for the
// keep-alive bound) and the requests in flight (for the drain at shutdown). Owned by the
// HttpServer; the hooks run on libmicrohttpd's worker threads.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_set>

struct MHD_Connection;

namespace hoofserver {

class ConnectionWatch {
public:
    explicit ConnectionWatch(int headSeconds);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    void start();
    void stop();

    // libmicrohttpd's connection notification (MHD_OPTION_NOTIFY_CONNECTION), with this
    // watch as its closure.
    static void onNotify(void* watch, MHD_Connection* connection, void** socketContext, int code);

    // A request's head is complete; returns how many requests this connection has begun,
    // this one included.
    int requestBegins(MHD_Connection* connection);
    // The request begun on this connection has been answered (or abandoned).
    void requestEnds(MHD_Connection* connection);

    int requestsInFlight() const { return m_inFlight.load(); }

private:
    struct Tracked;
    static Tracked* tracked(MHD_Connection* connection);
    void watchLoop();

    const std::int64_t m_headMillis;
    std::atomic<int> m_inFlight{0};
    std::mutex m_mutex;
    std::unordered_set<Tracked*> m_open;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace hoofserver
